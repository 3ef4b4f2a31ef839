#include "platform/gdi/EmfFile.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include <libEMF/emf.h>

namespace vekt::platform::gdi {

namespace {

// EMF frames are in hundredths of a millimetre; pixels are 1/96 inch.
LONG ToFrameUnits(uint32_t aPixels) { return static_cast<LONG>(aPixels * 2540.0 / 96.0 + 0.5); }

// EMR_STRETCHDIBITS: the fixed part, then the bitmap header, then the rows.
constexpr uint32_t kStretchDIBitsType = 81;
constexpr uint32_t kStretchDIBitsFixed = 80;
constexpr uint32_t kBitmapHeaderSize = 40;
constexpr uint32_t kEndOfFileType = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;

void PutU32(std::vector<uint8_t>& aTo, size_t aAt, uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aTo[aAt + i] = static_cast<uint8_t>(aValue >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& aFrom, size_t aAt) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{aFrom[aAt + i]} << (8 * i);
  return value;
}

// The picture as one EMR_STRETCHDIBITS record: rows bottom up, on white
// paper (EMF bitmaps carry no alpha).
std::vector<uint8_t> PictureRecord(uint32_t aWidth, uint32_t aHeight, const uint8_t* aPixels, int aStride) {
  const size_t bits = static_cast<size_t>(aWidth) * aHeight * 4;
  std::vector<uint8_t> record(kStretchDIBitsFixed + kBitmapHeaderSize + bits, 0);
  PutU32(record, 0, kStretchDIBitsType);
  PutU32(record, 4, static_cast<uint32_t>(record.size()));
  PutU32(record, 16, aWidth - 1);   // bounds: left, top 0; right, bottom inclusive
  PutU32(record, 20, aHeight - 1);
  PutU32(record, 40, aWidth);       // source width and height (x, y dest and source are 0)
  PutU32(record, 44, aHeight);
  PutU32(record, 48, kStretchDIBitsFixed);
  PutU32(record, 52, kBitmapHeaderSize);
  PutU32(record, 56, kStretchDIBitsFixed + kBitmapHeaderSize);
  PutU32(record, 60, static_cast<uint32_t>(bits));
  PutU32(record, 64, 0);            // DIB_RGB_COLORS
  PutU32(record, 68, kSrcCopy);
  PutU32(record, 72, aWidth);       // destination width and height
  PutU32(record, 76, aHeight);
  const size_t header = kStretchDIBitsFixed;
  PutU32(record, header, kBitmapHeaderSize);
  PutU32(record, header + 4, aWidth);
  PutU32(record, header + 8, aHeight);
  record[header + 12] = 1;          // planes
  record[header + 14] = 32;         // bits per pixel; BI_RGB is 0
  PutU32(record, header + 20, static_cast<uint32_t>(bits));
  uint8_t* rows = record.data() + kStretchDIBitsFixed + kBitmapHeaderSize;
  for (uint32_t y = 0; y < aHeight; ++y) {
    const uint8_t* from = aPixels + static_cast<size_t>(y) * aStride;
    uint8_t* to = rows + static_cast<size_t>(aHeight - 1 - y) * aWidth * 4;
    for (uint32_t x = 0; x < aWidth; ++x, from += 4, to += 4) {
      const unsigned white = 255u - from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(from[c] + white);
      to[3] = 255;
    }
  }
  return record;
}

// Puts the picture record before the end record of the file libEMF wrote
// and counts it in the header (bytes, records, bounds).
bool AddPictureRecord(const std::string& aPart, uint32_t aWidth, uint32_t aHeight, const uint8_t* aPixels,
                      int aStride) {
  std::vector<uint8_t> emf;
  {
    std::FILE* in = std::fopen(aPart.c_str(), "rb");
    if (!in) return false;
    uint8_t chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) emf.insert(emf.end(), chunk, chunk + got);
    std::fclose(in);
  }
  if (static_cast<uint64_t>(aWidth) * aHeight * 4 > 0x7FFFFFFFu - kStretchDIBitsFixed - kBitmapHeaderSize)
    return false;
  if (emf.size() < 88 + 20) return false;
  const uint32_t headerSize = GetU32(emf, 4);
  if (headerSize < 88 || headerSize > emf.size()) return false;
  // The end record is the last one; find it by walking the records.
  size_t at = 0;
  while (at + 8 <= emf.size() && GetU32(emf, at) != kEndOfFileType) {
    const uint32_t size = GetU32(emf, at + 4);
    if (size < 8 || size > emf.size() - at) return false;
    at += size;
  }
  if (at + 8 > emf.size()) return false;
  const std::vector<uint8_t> record = PictureRecord(aWidth, aHeight, aPixels, aStride);
  emf.insert(emf.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
  PutU32(emf, 8, 0);
  PutU32(emf, 12, 0);
  PutU32(emf, 16, aWidth - 1);
  PutU32(emf, 20, aHeight - 1);
  PutU32(emf, 48, static_cast<uint32_t>(emf.size()));
  PutU32(emf, 52, GetU32(emf, 52) + 1);
  std::FILE* out = std::fopen(aPart.c_str(), "wb");
  if (!out) return false;
  const bool wrote = std::fwrite(emf.data(), 1, emf.size(), out) == emf.size();
  return std::fclose(out) == 0 && wrote;
}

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
  HENHMETAFILE metafile = CloseEnhMetaFileWithFILE(dc);
  const bool closed = metafile != 0;
  if (metafile) DeleteEnhMetaFile(metafile);
  bool written = std::fclose(file) == 0 && closed;
  // libEMF writes the header and end records but keeps no bitmap records
  // (its StretchDIBits draws nothing), so the picture's record is added to
  // what it wrote here.
  if (written) written = AddPictureRecord(part, aWidth, aHeight, aPixels, aStride);
  if (!written || std::rename(part.c_str(), aFileName.c_str()) != 0) {
    std::remove(part.c_str());
    aError = "cannot write " + aFileName;
    return false;
  }
  return true;
}

}  // namespace vekt::platform::gdi
