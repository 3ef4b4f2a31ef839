#pragma once
// Enhanced metafile files, written through libEMF. Only this unit sees
// libEMF's headers: they declare GDI types of their own.

#include <cstdint>
#include <string>
#include <vector>

namespace vekt::platform::gdi {

// A box in device pixels (right and bottom exclusive).
struct TEmfBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(const TEmfBox& aBox) const {
    return aBox.Left >= Left && aBox.Top >= Top && aBox.Right <= Right && aBox.Bottom <= Bottom;
  }
  TEmfBox Intersect(const TEmfBox& aBox) const {
    return {aBox.Left > Left ? aBox.Left : Left, aBox.Top > Top ? aBox.Top : Top,
            aBox.Right < Right ? aBox.Right : Right, aBox.Bottom < Bottom ? aBox.Bottom : Bottom};
  }
};

enum class TEmfCap : uint8_t { Flat, Square, Round };
enum class TEmfJoin : uint8_t { Miter, Bevel, Round };

struct TEmfPoint {
  float X = 0, Y = 0;
  bool operator==(const TEmfPoint&) const = default;
};

// One drawing of a metafile file. A path is in device pixels with GDI+
// point types (start, line, Bézier, close flag), filled or stroked in
// opaque colours (0xRRGGBB). A picture is an area of the finished picture,
// cut from it when the file is written.
struct TEmfItem {
  bool IsPicture = false;
  // Where the drawing leaves ink; a picture's area.
  TEmfBox Bounds;
  std::vector<TEmfPoint> Points;
  std::vector<uint8_t> Types;
  bool Stroke = false;
  bool Winding = true;
  uint32_t Color = 0;
  float StrokeWidth = 1;
  TEmfCap Cap = TEmfCap::Flat;
  TEmfJoin Join = TEmfJoin::Miter;
  float MiterLimit = 10;
};

// The finished picture: premultiplied BGRA rows, top down.
struct TEmfPixels {
  const uint8_t* Data = nullptr;
  uint32_t Width = 0;
  uint32_t Height = 0;
  int Stride = 0;
};

// Writes an EMF file whose frame is the picture's size (pixels at 96 dpi)
// holding the items in order: paths as path records, pictures as bitmaps
// of their areas of aPicture on white paper (EMF bitmaps carry no alpha).
// When the pictures would hold more pixels than twice the frame, the file
// holds the whole picture as one bitmap instead. False with aError set
// when the file cannot be written; an earlier file then stays as it was.
bool WriteEmfFile(const std::string& aFileName, const std::vector<TEmfItem>& aItems, const TEmfPixels& aPicture,
                  std::string& aError);

}  // namespace vekt::platform::gdi
