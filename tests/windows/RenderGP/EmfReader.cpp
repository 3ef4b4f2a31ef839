/*
 * Loads an enhanced metafile and replays it with cairo into a 32-bit image. The constructor splits
 * the bytes into records, keeping the type, offset and size of each, and leaves a message in
 * FError when the structure is broken. Play refuses such a file; otherwise it walks the records in
 * file order, with the mapping, selected pen and brush, and current path held in locals. A record
 * type it does not know ends the replay with an error instead of being skipped, so a picture is
 * never silently incomplete for that reason.
 */
#include "EmfReader.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

namespace vekt::testing_support {

namespace {

// Record types the player draws or keeps state from.
constexpr uint32_t kSetWindowExtEx = 9, kSetViewportExtEx = 11, kMoveToEx = 27, kSetMapMode = 17,
                   kSetPolyFillMode = 19, kSelectObject = 37, kCreateBrushIndirect = 39, kDeleteObject = 40,
                   kLineTo = 54, kSetMiterLimit = 58, kEndPath = 60, kCloseFigure = 61, kExtCreatePen = 95;
// The high bit marks a handle as a built-in GDI object, which no create record in the file
// defines.
constexpr uint32_t kStockObject = 0x80000000u;
constexpr uint32_t kNullBrush = kStockObject | 5, kNullPen = kStockObject | 8;

// One entry of the handle table, for a pen or a brush; Width has a meaning for pens only.
struct TObject {
  bool IsPen = false;
  uint32_t Color = 0;  // COLORREF: 0x00BBGGRR
  uint32_t Style = 0;
  uint32_t Width = 0;
};

// Red is the low byte: 0x000080FF gives red 1, green about 0.5 and blue 0.
void SetSource(cairo_t* aCairo, uint32_t aColorRef) {
  cairo_set_source_rgb(aCairo, (aColorRef & 0xFF) / 255.0, ((aColorRef >> 8) & 0xFF) / 255.0,
                       ((aColorRef >> 16) & 0xFF) / 255.0);
}

}  // namespace

// Problems are reported through FError, not by an exception. Records read before the problem stay
// in FRecords.
TEmfFile::TEmfFile(const std::string& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) {
    FError = "cannot open " + aFileName;
    return;
  }
  FBytes.assign(std::istreambuf_iterator<char>(in), {});
  for (size_t at = 0; at + 8 <= FBytes.size();) {
    const uint32_t type = U32(at), size = U32(at + 4);
    // A size below 8 would not even cover the type and size fields, and 0 would keep the loop in
    // place for ever. Comparing with the bytes left avoids adding an unchecked size to the offset.
    if (size < 8 || size % 4 != 0 || size > FBytes.size() - at) {
      FError = "record at " + std::to_string(at) + " leaves the file";
      return;
    }
    if (FRecords.empty() && type != kEmrHeader) {
      FError = "no header";
      return;
    }
    FRecords.push_back({type, at, size});
    at += size;
    if (type == kEmrEof) {
      if (at != FBytes.size()) FError = "bytes after the end record";
      return;
    }
  }
  // Reached when fewer than 8 bytes remain and no end record was met, which includes an empty
  // file.
  FError = "no end record";
}

// Copies the bytes because a cast pointer could be misaligned. A read past the end gives 0, so
// callers need no check of their own to stay in the buffer.
uint32_t TEmfFile::U32(size_t aAt) const {
  uint32_t value = 0;
  if (aAt + 4 <= FBytes.size()) std::memcpy(&value, FBytes.data() + aAt, 4);
  return value;
}

size_t TEmfFile::Count(uint32_t aType) const {
  return static_cast<size_t>(
      std::count_if(FRecords.begin(), FRecords.end(), [&](const TEmfRecord& aRecord) { return aRecord.Type == aType; }));
}

// Fills aImage only on success. Pass aError empty: a text already in it would hide the general
// message set at the end.
bool TEmfFile::Play(platform::codecs::TRawImage& aImage, std::string& aError) const {
  if (!FError.empty() || FRecords.empty()) {
    aError = FError;
    return false;
  }
  // The frame in hundredths of a millimetre, the device in pixels per
  // millimetre: both give pixels at 96 dpi.
  const double pixelsPerFrameUnit = 96 / 2540.0;
  // Bytes 32 and 36 are the right and bottom of the frame, taken as its size, so the frame is
  // expected to start at 0, 0. A right edge of 2540 gives 96 pixels.
  const int width = static_cast<int>(std::lround(I32(32) * pixelsPerFrameUnit));
  const int height = static_cast<int>(std::lround(I32(36) * pixelsPerFrameUnit));
  // Device size in millimetres over its size in pixels: 508 mm for 1920 pixels gives exactly 1
  // image pixel per device pixel.
  const double pixelsPerDevice = (U32(80) / double(U32(72))) * 96 / 25.4;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
  // Starts from identity so that successive extents replace each other instead of multiplying.
  // Cairo transforms points as they join the path, so a new mapping leaves earlier points alone.
  const auto applyMapping = [&] {
    cairo_identity_matrix(cr);
    cairo_scale(cr, pixelsPerDevice * viewportX / windowX, pixelsPerDevice * viewportY / windowY);
  };
  applyMapping();
  std::map<uint32_t, TObject> objects;
  // The state of a fresh device context: white brush and black pen one unit wide, used until a
  // record selects others.
  TObject brush{false, 0xFFFFFF, 0, 0}, pen{true, 0, 0, 1};
  bool noBrush = false, noPen = false;
  double miterLimit = 10;
  cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_EVEN_ODD;
  // Strokes and then clears the path, so a fill of the same path has to come first.
  const auto strokeWithPen = [&] {
    SetSource(cr, pen.Color);
    // A pen of width 0 still draws a line, one unit wide.
    cairo_set_line_width(cr, std::max(1u, pen.Width));
    // Cap and join are separate bit fields of the pen style, and zero means round in both.
    const uint32_t cap = pen.Style & 0xF00, join = pen.Style & 0xF000;
    cairo_set_line_cap(cr, cap == 0x100 ? CAIRO_LINE_CAP_SQUARE : cap == 0x200 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, join == 0x1000 ? CAIRO_LINE_JOIN_BEVEL
                            : join == 0x2000 ? CAIRO_LINE_JOIN_MITER
                                             : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, miterLimit);
    cairo_stroke(cr);
  };
  // Hands each point of a poly record to aUse. The count is at byte 24 and the points follow at
  // 28, as two 16-bit or two 32-bit values each. Returns false before any call if they would pass
  // the end of the record.
  const auto points = [&](const TEmfRecord& aRecord, bool aShort, auto&& aUse) {
    const uint32_t count = U32(aRecord.Offset + 24);
    const size_t step = aShort ? 4 : 8;
    if (28 + count * step > aRecord.Size) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = aRecord.Offset + 28 + i * step;
      const double x = aShort ? int16_t(U32(at) & 0xFFFF) : I32(at);
      const double y = aShort ? int16_t(U32(at + 2) & 0xFFFF) : I32(at + 4);
      aUse(i, x, y);
    }
    return true;
  };
  std::vector<double> curve;
  bool ok = true;
  for (const TEmfRecord& r : FRecords) {
    const size_t at = r.Offset;
    switch (r.Type) {
      case kEmrHeader:
      case kEmrBeginPath:
      case kEndPath:
      case kEmrEof:
      case kSetMapMode:
        // Only the start of a path acts here. The header was read above, and the extents are
        // applied whatever the map mode.
        if (r.Type == kEmrBeginPath) cairo_new_path(cr);
        break;
      case kSetWindowExtEx:
        windowX = I32(at + 8), windowY = I32(at + 12);
        applyMapping();
        break;
      case kSetViewportExtEx:
        viewportX = I32(at + 8), viewportY = I32(at + 12);
        applyMapping();
        break;
      case kSetPolyFillMode:
        // Mode 2 is the nonzero winding rule.
        fillRule = U32(at + 8) == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
        break;
      case kSetMiterLimit:
        miterLimit = U32(at + 8);
        break;
      case kCreateBrushIndirect:
        // The values go in the order of TObject: kind, colour, style, width. The record itself
        // stores style before colour.
        objects[U32(at + 8)] = {false, U32(at + 16), U32(at + 12), 0};
        break;
      case kExtCreatePen:
        objects[U32(at + 8)] = {true, U32(at + 40), U32(at + 28), U32(at + 32)};
        break;
      case kDeleteObject:
        // The selected pen and brush are copies, so deleting their table entry does not change
        // what is drawn.
        objects.erase(U32(at + 8));
        break;
      case kSelectObject: {
        const uint32_t handle = U32(at + 8);
        if (handle == kNullBrush) {
          // Only switches filling off; selecting a real brush switches it on again.
          noBrush = true;
        } else if (handle == kNullPen) {
          noPen = true;
        } else if (auto found = objects.find(handle); found != objects.end()) {
          (found->second.IsPen ? pen : brush) = found->second;
          (found->second.IsPen ? noPen : noBrush) = false;
        } else if (!(handle & kStockObject)) {
          // Other built-in handles are passed over and leave the selection as it was; a plain
          // handle must have been created and not yet deleted.
          aError = "selects an unknown object";
          ok = false;
        }
        break;
      }
      case kMoveToEx:
        cairo_move_to(cr, I32(at + 8), I32(at + 12));
        break;
      case kLineTo:
        cairo_line_to(cr, I32(at + 8), I32(at + 12));
        break;
      case kEmrPolylineTo:
      case kEmrPolylineTo16:
        ok = points(r, r.Type == kEmrPolylineTo16, [&](uint32_t, double x, double y) { cairo_line_to(cr, x, y); });
        break;
      case kEmrPolyBezierTo:
      case kEmrPolyBezierTo16:
        curve.clear();
        ok = points(r, r.Type == kEmrPolyBezierTo16, [&](uint32_t, double x, double y) {
          curve.push_back(x), curve.push_back(y);
          // Three points, six numbers, complete one curve from the current point.
          if (curve.size() == 6) {
            cairo_curve_to(cr, curve[0], curve[1], curve[2], curve[3], curve[4], curve[5]);
            curve.clear();
          }
        });
        // Leftover numbers mean the point count was not a multiple of three.
        ok = ok && curve.empty();
        break;
      case kCloseFigure:
        cairo_close_path(cr);
        break;
      case kEmrFillPath:
      case kEmrStrokeAndFillPath:
        if (!noBrush) {
          SetSource(cr, brush.Color);
          cairo_set_fill_rule(cr, fillRule);
          // Keeps the path, since the outline may still have to be stroked.
          cairo_fill_preserve(cr);
        }
        if (r.Type == kEmrStrokeAndFillPath && !noPen) strokeWithPen();
        // Needed even with a null brush or pen; otherwise the next figure would include this one.
        cairo_new_path(cr);
        break;
      case kEmrStrokePath:
        if (!noPen) strokeWithPen();
        cairo_new_path(cr);
        break;
      case kEmrStretchDIBits: {
        const int32_t x = I32(at + 24), y = I32(at + 28), sourceWidth = I32(at + 40), sourceHeight = I32(at + 44);
        const uint32_t bitsAt = U32(at + 56), bitsSize = U32(at + 60), header = U32(at + 48);
        const int32_t destWidth = I32(at + 72), destHeight = I32(at + 76);
        // Takes only 32-bit bitmaps drawn whole, with a positive height, meaning bottom row first.
        // The 64-bit products keep large sizes from wrapping round the check.
        if (sourceWidth <= 0 || sourceHeight <= 0 || I32(at + header + 4) != sourceWidth ||
            I32(at + header + 8) != sourceHeight || U32(at + header + 14) % 65536 != 32 ||
            bitsSize < uint64_t(sourceWidth) * sourceHeight * 4 || bitsAt + uint64_t(bitsSize) > r.Size) {
          aError = "a bitmap record this reader does not take";
          ok = false;
          break;
        }
        cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sourceWidth, sourceHeight);
        uint8_t* rows = cairo_image_surface_get_data(bitmap);
        const int stride = cairo_image_surface_get_stride(bitmap);
        // Turns the rows over, as cairo stores the top one first: with a height of 3, row 0 comes
        // from source row 2. The fourth byte of each pixel is ignored by the RGB24 format.
        for (int row = 0; row < sourceHeight; ++row)
          std::memcpy(rows + size_t(row) * stride, FBytes.data() + at + bitsAt + size_t(sourceHeight - 1 - row) * sourceWidth * 4,
                      size_t(sourceWidth) * 4);
        // Cairo must be told that the pixels were written behind its back.
        cairo_surface_mark_dirty(bitmap);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, destWidth / double(sourceWidth), destHeight / double(sourceHeight));
        cairo_set_source_surface(cr, bitmap, 0, 0);
        // Enlarged pixels keep hard edges instead of being blended.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, sourceWidth, sourceHeight);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_destroy(bitmap);
        break;
      }
      default:
        aError = "record type " + std::to_string(r.Type) + " is not played";
        ok = false;
    }
    // The breaks above leave only the switch, so a failure has to end the loop here.
    if (!ok) break;
  }
  cairo_destroy(cr);
  // Finishes pending drawing before the pixels are read directly.
  cairo_surface_flush(surface);
  if (ok) {
    aImage.Width = static_cast<uint32_t>(width);
    aImage.Height = static_cast<uint32_t>(height);
    aImage.Pixels.resize(size_t(width) * height * 4);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copies row by row because the surface may pad its rows, while the image has none.
    for (int y = 0; y < height; ++y)
      std::memcpy(aImage.Pixels.data() + size_t(y) * width * 4, data + size_t(y) * stride, size_t(width) * 4);
  }
  cairo_surface_destroy(surface);
  // Failed point records set no text of their own, so they get this one.
  if (!ok && aError.empty()) aError = "a record leaves its bounds";
  return ok;
}

}  // namespace vekt::testing_support
