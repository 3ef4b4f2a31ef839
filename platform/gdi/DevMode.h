#pragma once
// The device mode record a printer's settings travel in: paper, orientation,
// copies and resolution are the settings the print stand-ins read. dmSize and
// dmDriverExtra give the record's size, as the platform's record does.

#include <cstdint>

namespace vekt::platform::gdi {

inline constexpr int CCHDEVICENAME = 32;

inline constexpr uint32_t DM_ORIENTATION = 0x1;
inline constexpr uint32_t DM_PAPERSIZE = 0x2;
inline constexpr uint32_t DM_PAPERLENGTH = 0x4;
inline constexpr uint32_t DM_PAPERWIDTH = 0x8;
inline constexpr uint32_t DM_COPIES = 0x100;
inline constexpr uint32_t DM_PRINTQUALITY = 0x400;
inline constexpr uint32_t DM_YRESOLUTION = 0x2000;

inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;

inline constexpr int16_t DMPAPER_LETTER = 1;
inline constexpr int16_t DMPAPER_LEGAL = 5;
inline constexpr int16_t DMPAPER_A3 = 8;
inline constexpr int16_t DMPAPER_A4 = 9;
inline constexpr int16_t DMPAPER_A5 = 11;

struct DEVMODEW {
  char16_t dmDeviceName[CCHDEVICENAME] = {};
  uint16_t dmSpecVersion = 0x0401;
  uint16_t dmDriverVersion = 0;
  uint16_t dmSize = sizeof(DEVMODEW);
  uint16_t dmDriverExtra = 0;
  uint32_t dmFields = 0;
  int16_t dmOrientation = DMORIENT_PORTRAIT;
  int16_t dmPaperSize = DMPAPER_A4;
  // Tenths of a millimetre; used when dmFields has DM_PAPERLENGTH or
  // DM_PAPERWIDTH.
  int16_t dmPaperLength = 0;
  int16_t dmPaperWidth = 0;
  int16_t dmScale = 100;
  int16_t dmCopies = 1;
  int16_t dmDefaultSource = 0;
  // Dots per inch across (and, with DM_YRESOLUTION, down) when dmFields
  // has DM_PRINTQUALITY and the value is positive.
  int16_t dmPrintQuality = 0;
  int16_t dmColor = 0;
  int16_t dmDuplex = 0;
  int16_t dmYResolution = 0;
};
using DEVMODE = DEVMODEW;

}  // namespace vekt::platform::gdi
