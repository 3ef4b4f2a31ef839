/*
 * Plain data and constants that drawing code passes around by value: result codes, colours, float
 * and integer rectangles, path point kinds, pixel formats and identifiers. Nothing here owns
 * memory or keeps state between calls; the few methods pack or unpack a colour, add up a
 * rectangle's edges or compare members. The enumerations are unscoped with a fixed underlying
 * type, so their names land directly in the namespace and their values convert to integers without
 * a cast.
 */
#pragma once
// The value types, enumerations and result codes of the GDI+ stand-in, with
// the platform's names and values so calling code reads as it would on the
// platform. Only what the render context calls is declared.

#include <cstdint>

namespace vekt::platform::gdi::gdiplus {

// Success is zero, so a bare test of a Status is true on failure. The value 9 has no name here, so
// the codes are not a dense range to index a table by.
enum Status : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
};

using ARGB = uint32_t;
using REAL = float;

// A straight-alpha colour, 0xAARRGGBB.
struct Color {
  // Opaque black unless set.
  ARGB Argb = 0xFF000000u;
  constexpr Color() = default;
  constexpr explicit Color(ARGB aArgb) : Argb(aArgb) {}
  // Each byte is widened to 32 unsigned bits before its shift, so an alpha of 0x80 or more does
  // not reach the sign bit of an int. Color(0x80, 0xFF, 0, 0) gives 0x80FF0000.
  constexpr Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
      : Argb((ARGB{a} << 24) | (ARGB{r} << 16) | (ARGB{g} << 8) | b) {}
  constexpr uint8_t GetA() const { return static_cast<uint8_t>(Argb >> 24); }
  constexpr uint8_t GetR() const { return static_cast<uint8_t>(Argb >> 16); }
  constexpr uint8_t GetG() const { return static_cast<uint8_t>(Argb >> 8); }
  constexpr uint8_t GetB() const { return static_cast<uint8_t>(Argb); }
  constexpr ARGB GetValue() const { return Argb; }
};

struct PointF {
  REAL X = 0, Y = 0;
  // Exact float comparison, with no tolerance: points that differ by rounding are unequal, and a
  // NaN coordinate makes a point unequal even to itself.
  friend constexpr bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  constexpr REAL GetRight() const { return X + Width; }
  constexpr REAL GetBottom() const { return Y + Height; }
  friend constexpr bool operator==(const RectF&, const RectF&) = default;
};

struct Rect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

enum WrapMode : int32_t {
  WrapModeTile = 0,
  WrapModeTileFlipX = 1,
  WrapModeTileFlipY = 2,
  WrapModeTileFlipXY = 3,
  WrapModeClamp = 4,
};

enum FillMode : int32_t { FillModeAlternate = 0, FillModeWinding = 1 };

enum LineCap : int32_t { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2 };
enum DashCap : int32_t { DashCapFlat = 0, DashCapRound = 2 };
enum LineJoin : int32_t { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };
enum DashStyle : int32_t { DashStyleSolid = 0, DashStyleCustom = 5 };

enum SmoothingMode : int32_t {
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};
enum PixelOffsetMode : int32_t { PixelOffsetModeDefault = 0, PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4 };
enum InterpolationMode : int32_t {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeNearestNeighbor = 5,
};
enum TextRenderingHint : int32_t { TextRenderingHintSystemDefault = 0, TextRenderingHintAntiAlias = 4 };

enum Unit : int32_t { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
enum CombineMode : int32_t { CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2 };
enum MatrixOrder : int32_t { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

using PixelFormat = int32_t;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

enum ImageLockMode : uint32_t { ImageLockModeRead = 1, ImageLockModeWrite = 2 };

struct BitmapData {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int32_t Stride = 0;
  // The type is qualified because the member of the same name hides it inside this struct.
  gdiplus::PixelFormat PixelFormat = 0;
  void* Scan0 = nullptr;
  uintptr_t Reserved = 0;
};

// Point types of path data: the low three bits give the kind, the high bit
// closes the figure after the point.
enum PathPointType : uint8_t {
  PathPointTypeStart = 0,
  PathPointTypeLine = 1,
  PathPointTypeBezier = 3,
  // Mask before comparing kinds, as a closing point carries both parts: 0x83 & 0x07 is 3, a Bezier
  // point, and 0x83 & 0x80 says the figure closes there.
  PathPointTypePathTypeMask = 0x07,
  PathPointTypeCloseSubpath = 0x80,
};

enum ImageType : int32_t { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };

enum BrushType : int32_t {
  BrushTypeSolidColor = 0,
  BrushTypeTextureFill = 2,
  BrushTypePathGradient = 3,
  BrushTypeLinearGradient = 4,
};

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0, Data3 = 0;
  uint8_t Data4[8] = {};
  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;

}  // namespace vekt::platform::gdi::gdiplus
