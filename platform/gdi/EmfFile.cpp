/*
 * Saves a list of fills, strokes and pictures as an enhanced metafile. WriteEmfFile checks the
 * input, then DrawThroughLibEmf plays the items through libEMF into memory, leaving one SetPixel
 * record as a marker for each picture. AddPictures copies that result record by record, puts
 * bitmap records in place of the markers and corrects the header. Markers are matched to pictures
 * by order alone, so both steps must get the same item list. The file is written only once the
 * whole metafile is ready in memory.
 */
#include "platform/gdi/EmfFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libEMF's GDI headers would otherwise define min and max as macros.
#define NOMINMAX
#include <libEMF/emf.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFile.h"

namespace vekt::platform::gdi {

namespace {

// Logical units per device pixel: paths keep a sixteenth of a pixel.
constexpr LONG kSubPixels = 16;

// The reference device written in the header: 96 pixels per inch, so a
// device unit is a pixel of the picture (1920 pixels are exactly 508 mm).
constexpr uint32_t kDeviceWidth = 1920, kDeviceHeight = 1440;
// The height agrees with the same density: 1440 pixels at 96 per inch are 15 inches, or 381 mm.
constexpr uint32_t kDeviceWidthMM = 508, kDeviceHeightMM = 381;

// EMF frames are in hundredths of a millimetre.
LONG ToFrameUnits(uint32_t aPixels) { return static_cast<LONG>(aPixels * 2540.0 / 96.0 + 0.5); }

constexpr uint32_t kHeaderType = 1;
constexpr uint32_t kEndOfFileType = 14;
constexpr uint32_t kSetPixelType = 15;
// Reaches to the end of the device size in millimetres (bytes 80 to 87), the last fields
// AddPictures sets in every header.
constexpr uint32_t kMinHeaderSize = 88;
// Headers this long also hold the device size in micrometres, at bytes 100 and 104.
constexpr uint32_t kHeaderSizeWithMicrometers = 108;
// EMR_STRETCHDIBITS: the fixed part, then the bitmap header, then the rows.
constexpr uint32_t kStretchDIBitsType = 81;
// The bitmap header therefore starts at byte 80 of the record and the pixels at byte 120.
constexpr uint32_t kStretchDIBitsFixed = 80;
constexpr uint32_t kBitmapHeaderSize = 40;
constexpr uint32_t kSrcCopy = 0x00CC0020;

// GDI+ point types.
constexpr uint8_t kTypeMask = 0x07;
constexpr uint8_t kStart = 0;
constexpr uint8_t kLine = 1;
constexpr uint8_t kBezier = 3;
// A flag on top of the type: 0x81 is a line point that also closes its figure.
constexpr uint8_t kClose = 0x80;

// Stores the value low byte first, as metafiles need, whatever the host's byte order. The four
// bytes at aAt must already exist, as nothing is checked or grown here.
void PutU32(std::vector<uint8_t>& aTo, size_t aAt, uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aTo[aAt + i] = static_cast<uint8_t>(aValue >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& aFrom, size_t aAt) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{aFrom[aAt + i]} << (8 * i);
  return value;
}

// The area as one EMR_STRETCHDIBITS record: rows bottom up, on white paper.
std::vector<uint8_t> PictureRecord(const TEmfBox& aArea, const TEmfPixels& aPicture) {
  // The area must be non-empty and lie inside the picture, as the rows are read without further
  // checks. AddPictures ensures this by intersecting it with the frame.
  const auto width = static_cast<uint32_t>(aArea.Right - aArea.Left);
  const auto height = static_cast<uint32_t>(aArea.Bottom - aArea.Top);
  const size_t bits = static_cast<size_t>(width) * height * 4;
  std::vector<uint8_t> record(kStretchDIBitsFixed + kBitmapHeaderSize + bits, 0);
  PutU32(record, 0, kStretchDIBitsType);
  PutU32(record, 4, static_cast<uint32_t>(record.size()));
  PutU32(record, 8, static_cast<uint32_t>(aArea.Left));  // bounds, inclusive, in device pixels
  PutU32(record, 12, static_cast<uint32_t>(aArea.Top));
  PutU32(record, 16, static_cast<uint32_t>(aArea.Right - 1));
  PutU32(record, 20, static_cast<uint32_t>(aArea.Bottom - 1));
  PutU32(record, 24, static_cast<uint32_t>(aArea.Left * kSubPixels));  // destination corner, logical
  PutU32(record, 28, static_cast<uint32_t>(aArea.Top * kSubPixels));
  PutU32(record, 40, width);  // source size (the source corner is 0, 0)
  PutU32(record, 44, height);
  // From here come offset and size pairs, counted from the start of the record: first the bitmap
  // header, then the pixels.
  PutU32(record, 48, kStretchDIBitsFixed);
  PutU32(record, 52, kBitmapHeaderSize);
  PutU32(record, 56, kStretchDIBitsFixed + kBitmapHeaderSize);
  PutU32(record, 60, static_cast<uint32_t>(bits));
  PutU32(record, 64, 0);  // DIB_RGB_COLORS
  PutU32(record, 68, kSrcCopy);
  PutU32(record, 72, width * kSubPixels);  // destination size, logical
  PutU32(record, 76, height * kSubPixels);
  const size_t header = kStretchDIBitsFixed;
  PutU32(record, header, kBitmapHeaderSize);
  PutU32(record, header + 4, width);
  // A positive height declares the rows as bottom up, which the copy below has to match.
  PutU32(record, header + 8, height);
  record[header + 12] = 1;   // planes
  record[header + 14] = 32;  // bits per pixel; BI_RGB is 0
  PutU32(record, header + 20, static_cast<uint32_t>(bits));
  uint8_t* rows = record.data() + kStretchDIBitsFixed + kBitmapHeaderSize;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = aPicture.Data + static_cast<size_t>(aArea.Top + y) * aPicture.Stride +
                          static_cast<size_t>(aArea.Left) * 4;
    // In a picture 3 rows high, row 0 goes to row 2 of the record and row 2 to row 0.
    uint8_t* to = rows + static_cast<size_t>(height - 1 - y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
      // Colours are premultiplied by alpha, so laying them on white means adding what alpha leaves
      // of 255. A half-covered pixel with alpha 128 and red 64 becomes 64 + 127 = 191.
      const unsigned white = 255u - from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(from[c] + white);
      to[3] = 255;
    }
  }
  return record;
}

COLORREF ToColorRef(uint32_t aRgb) { return RGB((aRgb >> 16) & 0xFF, (aRgb >> 8) & 0xFF, aRgb & 0xFF); }

POINT ToLogical(const TEmfPoint& aPoint) {
  // Rounds to the nearest sixteenth of a pixel: 2.53 becomes 40.48, then 40, which is 2.5 pixels.
  return {static_cast<LONG>(std::lround(aPoint.X * kSubPixels)), static_cast<LONG>(std::lround(aPoint.Y * kSubPixels))};
}

// Lines and Béziers in runs of one kind, each run one record.
void AddFigures(HDC aDC, const TEmfItem& aItem) {
  // Between BeginPath and EndPath the calls draw nothing; they build the path that the caller then
  // fills or strokes.
  BeginPath(aDC);
  std::vector<POINT> run;
  uint8_t runKind = kLine;
  const auto flush = [&] {
    if (runKind == kBezier) {
      // Each curve takes three points, two controls and an end, and starts at the current
      // position. Of 5 points, 3 make a curve and 2 are left for the lines below.
      const size_t whole = run.size() - run.size() % 3;
      if (whole > 0) PolyBezierTo(aDC, run.data(), static_cast<DWORD>(whole));
      run.erase(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    // Lines, and what is left of a cut-off Bézier, as lines.
    if (!run.empty()) PolylineTo(aDC, run.data(), static_cast<DWORD>(run.size()));
    run.clear();
  };
  // Points without a type, or types without a point, are ignored.
  const size_t count = std::min(aItem.Points.size(), aItem.Types.size());
  for (size_t i = 0; i < count; ++i) {
    const uint8_t kind = aItem.Types[i] & kTypeMask;
    const POINT p = ToLogical(aItem.Points[i]);
    if (kind == kStart) {
      // Waiting points belong to the figure before, so they must go out before the position moves.
      flush();
      MoveToEx(aDC, p.x, p.y, nullptr);
    } else {
      // Any type other than a start or a Bézier is taken as a line.
      const uint8_t wanted = kind == kBezier ? kBezier : kLine;
      if (wanted != runKind) flush();
      runKind = wanted;
      run.push_back(p);
    }
    if (aItem.Types[i] & kClose) {
      // CloseFigure joins the current position to the figure's start, so the last points must be
      // drawn first.
      flush();
      CloseFigure(aDC);
    }
  }
  flush();
  EndPath(aDC);
}

// The pen and brush selected into the metafile, made again only when a
// drawing needs others.
class TObjects {
 public:
  explicit TObjects(HDC aDC) : FDC(aDC) {}
  ~TObjects() {
    // The stock objects are selected first because a pen or brush must not be deleted while a
    // device context still uses it.
    SelectObject(FDC, GetStockObject(NULL_BRUSH));
    SelectObject(FDC, GetStockObject(NULL_PEN));
    if (FBrush) DeleteObject(FBrush);
    if (FPen) DeleteObject(FPen);
  }
  TObjects(const TObjects&) = delete;
  TObjects& operator=(const TObjects&) = delete;

  void Brush(uint32_t aColor) {
    // The handle is tested as well, because FBrushColor starts as 0: a first black brush would
    // otherwise count as already made.
    if (FBrush && aColor == FBrushColor) return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(aColor));
    SelectObject(FDC, brush);
    // The old brush goes only now that the new one has taken its place in the context.
    if (FBrush) DeleteObject(FBrush);
    FBrush = brush;
    FBrushColor = aColor;
  }

  void Pen(const TEmfItem& aStroke) {
    const DWORD cap = aStroke.Cap == TEmfCap::Round    ? PS_ENDCAP_ROUND
                      : aStroke.Cap == TEmfCap::Square ? PS_ENDCAP_SQUARE
                                                       : PS_ENDCAP_FLAT;
    const DWORD join = aStroke.Join == TEmfJoin::Round   ? PS_JOIN_ROUND
                       : aStroke.Join == TEmfJoin::Bevel ? PS_JOIN_BEVEL
                                                         : PS_JOIN_MITER;
    const DWORD style = PS_GEOMETRIC | PS_SOLID | cap | join;
    // A width of 1.5 pixels becomes 24 units. Hairlines that would round to 0 get 1 unit, a
    // sixteenth of a pixel.
    const auto width = static_cast<DWORD>(std::max(1L, std::lround(aStroke.StrokeWidth * kSubPixels)));
    // The miter limit belongs to the device context and not to the pen, so it is handled before
    // the early return: two strokes may share a pen and differ in the limit. Other joins do not
    // use it.
    if (aStroke.Join == TEmfJoin::Miter && aStroke.MiterLimit != FMiterLimit) {
      SetMiterLimit(FDC, aStroke.MiterLimit, nullptr);
      FMiterLimit = aStroke.MiterLimit;
    }
    if (FPen && style == FPenStyle && width == FPenWidth && aStroke.Color == FPenColor) return;
    const LOGBRUSH brush{BS_SOLID, ToColorRef(aStroke.Color), 0};
    HPEN pen = ExtCreatePen(style, width, &brush, 0, nullptr);
    SelectObject(FDC, pen);
    if (FPen) DeleteObject(FPen);
    FPen = pen;
    FPenStyle = style;
    FPenWidth = width;
    FPenColor = aStroke.Color;
  }

  void FillMode(bool aWinding) {
    const INT mode = aWinding ? WINDING : ALTERNATE;
    if (mode == FFillMode) return;
    SetPolyFillMode(FDC, mode);
    FFillMode = mode;
  }

 private:
  HDC FDC;
  HBRUSH FBrush = 0;
  uint32_t FBrushColor = 0;
  HPEN FPen = 0;
  DWORD FPenStyle = 0, FPenWidth = 0;
  uint32_t FPenColor = 0;
  // This and the fill mode start at the GDI defaults of a new context, so no record is written
  // until an item needs something else.
  FLOAT FMiterLimit = 10;
  INT FFillMode = ALTERNATE;
};

// Compares exactly, with no tolerance: paths that differ in any point or type stay two separate
// records.
bool SamePath(const TEmfItem& aA, const TEmfItem& aB) { return aA.Points == aB.Points && aA.Types == aB.Types; }

// Draws the items through libEMF into memory. Pictures are left as
// SetPixel records, which nothing else writes: libEMF keeps no bitmap
// records (its StretchDIBits draws nothing), so they are put in afterwards.
bool DrawThroughLibEmf(const TEmfPixels& aPicture, const std::vector<TEmfItem>& aItems, std::vector<uint8_t>& aEmf) {
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* file = open_memstream(&buffer, &length);
  if (!file) return false;
  const RECT frame{0, 0, ToFrameUnits(aPicture.Width), ToFrameUnits(aPicture.Height)};
  HDC dc = CreateEnhMetaFileWithFILEA(0, file, &frame, "Vekt\0picture\0");
  if (!dc) {
    std::fclose(file);
    std::free(buffer);
    return false;
  }
  // Window and viewport extents take effect only in a mode that allows free scaling. 16 logical
  // units then map to one device pixel, as ToLogical assumes.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kSubPixels, kSubPixels, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  {
    // Lives in its own block, so that its destructor can select the stock objects while the
    // context is still open.
    TObjects objects(dc);
    for (size_t i = 0; i < aItems.size(); ++i) {
      const TEmfItem& item = aItems[i];
      if (item.IsPicture) {
        // The position and colour mean nothing here. A marker is written even for a picture wholly
        // outside the frame, or the later ones would be matched to the wrong pictures.
        SetPixel(dc, 0, 0, 0);
        continue;
      }
      AddFigures(dc, item);
      if (item.Stroke) {
        objects.Pen(item);
        StrokePath(dc);
        continue;
      }
      objects.Brush(item.Color);
      objects.FillMode(item.Winding);
      // A fill followed by a stroke of the same path is one record.
      if (i + 1 < aItems.size() && !aItems[i + 1].IsPicture && aItems[i + 1].Stroke && SamePath(item, aItems[i + 1])) {
        // Steps past the stroke as well, since it is drawn together with this fill.
        objects.Pen(aItems[++i]);
        StrokeAndFillPath(dc);
      } else {
        FillPath(dc);
      }
    }
  }
  HENHMETAFILE metafile = CloseEnhMetaFileWithFILE(dc);
  const bool closed = metafile != 0;
  if (metafile) DeleteEnhMetaFile(metafile);
  // The memory stream sets buffer and length for good only when it is closed, so they are read
  // after this. The buffer comes from malloc and is freed here in every case.
  const bool flushed = std::fclose(file) == 0;
  if (closed && flushed && buffer) aEmf.assign(buffer, buffer + length);
  std::free(buffer);
  return closed && flushed && !aEmf.empty();
}

// Replaces the picture markers by the pictures' records and sets the
// header: the device (96 pixels per inch), the bounds of what was drawn,
// the size and the record count.
bool AddPictures(std::vector<uint8_t>& aEmf, const std::vector<TEmfItem>& aItems, const TEmfPixels& aPicture) {
  // The header must be the first record and long enough for the fields set below.
  if (aEmf.size() < kMinHeaderSize || GetU32(aEmf, 0) != kHeaderType) return false;
  const uint32_t headerSize = GetU32(aEmf, 4);
  if (headerSize < kMinHeaderSize || headerSize > aEmf.size()) return false;
  const TEmfBox frame{0, 0, static_cast<int32_t>(aPicture.Width), static_cast<int32_t>(aPicture.Height)};
  std::vector<uint8_t> out(aEmf.begin(), aEmf.begin() + headerSize);
  // The header counts as a record and has already been copied.
  uint32_t records = 1;
  auto picture = aItems.begin();
  bool ended = false;
  for (size_t at = headerSize; !ended;) {
    if (at + 8 > aEmf.size()) return false;
    const uint32_t type = GetU32(aEmf, at), size = GetU32(aEmf, at + 4);
    // Each record gives its own length, type and size fields included. A size below 8 is refused,
    // as 0 would keep the loop in place forever, and so is one that runs past the data.
    if (size < 8 || size > aEmf.size() - at) return false;
    if (type == kSetPixelType) {
      // The search goes on from the last match, so the second marker gets the second picture, with
      // fills and strokes skipped.
      picture = std::find_if(picture, aItems.end(), [](const TEmfItem& aItem) { return aItem.IsPicture; });
      if (picture == aItems.end()) return false;
      const TEmfBox area = picture->Bounds.Intersect(frame);
      ++picture;
      // A picture outside the frame has nothing to show: its marker is dropped and not counted.
      if (area.IsEmpty()) {
        at += size;
        continue;
      }
      const std::vector<uint8_t> record = PictureRecord(area, aPicture);
      out.insert(out.end(), record.begin(), record.end());
    } else {
      out.insert(out.end(), aEmf.begin() + static_cast<std::ptrdiff_t>(at),
                 aEmf.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    ++records;
    ended = type == kEndOfFileType;
    at += size;
  }
  if (out.size() > 0xFFFFFFFFu) return false;
  // Starts inside out, so the first visible box replaces all four sides. If none is visible it
  // stays empty.
  TEmfBox bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const TEmfItem& item : aItems) {
    const TEmfBox box = item.Bounds.Intersect(frame);
    if (box.IsEmpty()) continue;
    bounds = {std::min(bounds.Left, box.Left), std::min(bounds.Top, box.Top), std::max(bounds.Right, box.Right),
              std::max(bounds.Bottom, box.Bottom)};
  }
  if (bounds.IsEmpty()) bounds = {0, 0, 0, 0};  // written as the empty box (0, 0, -1, -1)
  PutU32(out, 8, static_cast<uint32_t>(bounds.Left));
  PutU32(out, 12, static_cast<uint32_t>(bounds.Top));
  // Boxes exclude their right and bottom edges but the header includes them: a box from 0 to 100
  // is written as 0 to 99.
  PutU32(out, 16, static_cast<uint32_t>(bounds.Right - 1));
  PutU32(out, 20, static_cast<uint32_t>(bounds.Bottom - 1));
  // Size and count are set only now, as the inserted pictures have changed what libEMF wrote.
  PutU32(out, 48, static_cast<uint32_t>(out.size()));
  PutU32(out, 52, records);
  PutU32(out, 72, kDeviceWidth);
  PutU32(out, 76, kDeviceHeight);
  PutU32(out, 80, kDeviceWidthMM);
  PutU32(out, 84, kDeviceHeightMM);
  if (headerSize >= kHeaderSizeWithMicrometers) {
    PutU32(out, 100, kDeviceWidthMM * 1000);
    PutU32(out, 104, kDeviceHeightMM * 1000);
  }
  aEmf = std::move(out);
  return true;
}

// Multiplies in 64 bits, since a large box has more pixels than 32 bits can count: 70000 by 70000
// is 4.9 billion.
uint64_t Area(const TEmfBox& aBox) {
  return aBox.IsEmpty() ? 0 : uint64_t(aBox.Right - aBox.Left) * uint64_t(aBox.Bottom - aBox.Top);
}

}  // namespace

bool WriteEmfFile(const std::string& aFileName, const std::vector<TEmfItem>& aItems, const TEmfPixels& aPicture,
                  std::string& aError) {
  if (!aPicture.Data || aPicture.Width == 0 || aPicture.Height == 0 ||
      aPicture.Stride < static_cast<int64_t>(aPicture.Width) * 4) {
    aError = "no picture";
    return false;
  }
  const TEmfBox frame{0, 0, static_cast<int32_t>(aPicture.Width), static_cast<int32_t>(aPicture.Height)};
  uint64_t picturePixels = 0;
  for (const TEmfItem& item : aItems)
    if (item.IsPicture) picturePixels += Area(item.Bounds.Intersect(frame));
  // Pictures that overlap a lot would hold the picture many times over.
  std::vector<TEmfItem> whole;
  // For a picture of 100 by 100 the limit is 20000 pixels: three pictures that each fill it come
  // to 30000. The entire list, fills and strokes included, then gives way to one picture of the
  // whole frame.
  if (picturePixels > 2 * Area(frame)) {
    whole.push_back({});
    whole.back().IsPicture = true;
    whole.back().Bounds = frame;
  }
  const std::vector<TEmfItem>& items = whole.empty() ? aItems : whole;
  std::vector<uint8_t> emf;
  for (const TEmfItem& item : items) {
    // Keeps the whole record, 120 bytes ahead of the pixels included, below 2 GB, so that its
    // 32-bit size fields hold. This allows about 536 million pixels for each picture.
    if (item.IsPicture && Area(item.Bounds.Intersect(frame)) * 4 > 0x7FFFFFFFu - kStretchDIBitsFixed - kBitmapHeaderSize) {
      aError = "picture too large for a metafile";
      return false;
    }
  }
  // The order matters: the markers have to be in the metafile before AddPictures can replace them.
  if (!DrawThroughLibEmf(aPicture, items, emf) || !AddPictures(emf, items, aPicture)) {
    aError = "cannot make the metafile";
    return false;
  }
  try {
    rtl::SaveFileReplacing(aFileName, [&](rtl::TStream& aStream) {
      aStream.WriteBuffer(emf.data(), static_cast<int64_t>(emf.size()));
    });
  } catch (const rtl::Exception& e) {
    // File errors end here as a message and a false result, like the failures above.
    aError = e.Message();
    return false;
  }
  return true;
}

}  // namespace vekt::platform::gdi
