#include "platform/gdi/EmfFile.h"

#include <cstdio>
#include <vector>

#include <libEMF/emf.h>

namespace vekt::platform::gdi {

namespace {

// EMF frames are in hundredths of a millimetre; pixels are 1/96 inch.
LONG ToFrameUnits(uint32_t aPixels) { return static_cast<LONG>(aPixels * 2540.0 / 96.0 + 0.5); }

}  // namespace

bool WriteEmfPicture(const std::string& aFileName, uint32_t aWidth, uint32_t aHeight, const uint8_t* aPixels,
                     int aStride, std::string& aError) {
  if (!aPixels || aWidth == 0 || aHeight == 0 || aStride < static_cast<int>(aWidth) * 4) {
    aError = "no picture";
    return false;
  }
  // Written beside the target and renamed, so a failed write leaves an
  // earlier file whole.
  const std::string part = aFileName + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) {
    aError = "cannot create " + aFileName;
    return false;
  }
  const RECT frame{0, 0, ToFrameUnits(aWidth), ToFrameUnits(aHeight)};
  HDC dc = CreateEnhMetaFileWithFILEA(0, file, &frame, "Vekt\0picture\0");
  if (!dc) {
    std::fclose(file);
    std::remove(part.c_str());
    aError = "cannot start the metafile";
    return false;
  }
  // EMF bitmaps carry no alpha: the picture is laid on white paper, rows
  // bottom up as the bitmap format keeps them.
  std::vector<uint8_t> rows(static_cast<size_t>(aWidth) * aHeight * 4);
  for (uint32_t y = 0; y < aHeight; ++y) {
    const uint8_t* from = aPixels + static_cast<size_t>(y) * aStride;
    uint8_t* to = rows.data() + static_cast<size_t>(aHeight - 1 - y) * aWidth * 4;
    for (uint32_t x = 0; x < aWidth; ++x, from += 4, to += 4) {
      const unsigned white = 255u - from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(from[c] + white);
      to[3] = 255;
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(aWidth);
  info.bmiHeader.biHeight = static_cast<LONG>(aHeight);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int drawn = StretchDIBits(dc, 0, 0, static_cast<INT>(aWidth), static_cast<INT>(aHeight), 0, 0,
                                  static_cast<INT>(aWidth), static_cast<INT>(aHeight), rows.data(), &info,
                                  DIB_RGB_COLORS, SRCCOPY);
  HENHMETAFILE metafile = CloseEnhMetaFileWithFILE(dc);
  const bool closed = metafile != 0;
  if (metafile) DeleteEnhMetaFile(metafile);
  const bool written = std::fclose(file) == 0 && closed && drawn != 0;
  if (!written || std::rename(part.c_str(), aFileName.c_str()) != 0) {
    std::remove(part.c_str());
    aError = "cannot write " + aFileName;
    return false;
  }
  return true;
}

}  // namespace vekt::platform::gdi
