#pragma once
// A reader of the EMF files the GDI+ context writes: the records walked by
// their sizes, and a player for the records those files use (path records,
// pens, brushes, stretched bitmaps, the logical-unit mapping).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/ImageCodecs.h"

namespace vekt::testing_support {

struct TEmfRecord {
  uint32_t Type = 0;
  size_t Offset = 0;
  uint32_t Size = 0;
};

struct TEmfBounds {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TEmfBounds&, const TEmfBounds&) = default;
};

class TEmfFile {
 public:
  // Reads the file; Error() tells why it is not a whole EMF file (a header
  // first, records of at least 8 bytes in steps of 4, the end record last).
  explicit TEmfFile(const std::string& aFileName);

  const std::string& Error() const { return FError; }
  const std::vector<TEmfRecord>& Records() const { return FRecords; }
  size_t Count(uint32_t aType) const;
  size_t FileSize() const { return FBytes.size(); }
  uint32_t U32(size_t aAt) const;
  int32_t I32(size_t aAt) const { return static_cast<int32_t>(U32(aAt)); }

  // Header fields.
  TEmfBounds Bounds() const { return {I32(8), I32(12), I32(16), I32(20)}; }
  uint32_t HeaderBytes() const { return U32(48); }
  uint32_t HeaderRecords() const { return U32(52); }

  // Plays the records onto white paper the size of the frame (pixels at 96
  // dpi); false with aError for a record it does not know or cannot use.
  bool Play(platform::codecs::TRawImage& aImage, std::string& aError) const;

 private:
  std::string FBytes;
  std::vector<TEmfRecord> FRecords;
  std::string FError;
};

// EMR_ record types the tests look for.
constexpr uint32_t kEmrHeader = 1, kEmrPolyBezierTo = 5, kEmrPolylineTo = 6, kEmrEof = 14, kEmrSetPixelV = 15,
                   kEmrBeginPath = 59, kEmrFillPath = 62, kEmrStrokeAndFillPath = 63, kEmrStrokePath = 64,
                   kEmrStretchDIBits = 81, kEmrPolyBezierTo16 = 88, kEmrPolylineTo16 = 89;

}  // namespace vekt::testing_support
