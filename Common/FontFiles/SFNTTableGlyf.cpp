/*
 * Decodes glyph descriptions and sends simple outlines to a renderer. For a simple glyph, Read
 * turns packed flags and coordinate deltas into absolute points, and Render walks them as lines
 * and quadratic curves; Read must come first, because Render draws from the vectors it fills. For
 * a composite glyph, Read collects the components with their transforms and placement, and nothing
 * here draws them. Both readers start after the 10-byte glyph header.
 */
#include "Common/FontFiles/SFNTTableGlyf.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace {

// Flag bits of simple-glyph points.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// Flag bits of composite-glyph components.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kArgsAreXY = 0x0002;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;
constexpr uint16_t kHaveInstructions = 0x0100;

struct TPointXY {
  int32_t X;
  int32_t Y;
};

TPointXY XY(const TSFNTPoint& point) { return {point.Axis[0], point.Axis[1]}; }

// The 32-bit coordinates keep the sum from overflowing. Division truncates toward zero, so 3 and 4
// give 3.
TPointXY Midpoint(TPointXY a, TPointXY b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

}  // namespace

void TSFNTGlyphSimple::Read() {
  FContourEnds.clear();
  FPoints.clear();
  int contours = GetNumberOfContours();
  uint64_t pos = 10;
  int maxEnd = -1;
  for (int i = 0; i < contours; ++i, pos += 2) {
    FContourEnds.push_back(GetU16(pos));
    maxEnd = std::max<int>(maxEnd, FContourEnds.back());
  }
  // The flags begin after the instructions, which are preceded by their 2-byte length.
  pos += 2 + uint64_t{GetU16(pos)};
  if (contours <= 0) return;

  // Contour ends are inclusive indices, so ends 3 and 7 mean 8 points.
  auto count = static_cast<size_t>(maxEnd + 1);
  std::vector<uint8_t> flags(count);
  for (size_t i = 0; i < count;) {
    uint8_t flag = GetU8(pos++);
    flags[i++] = flag;
    if ((flag & kRepeat) == 0) continue;
    uint8_t repeat = GetU8(pos++);
    // A throw here leaves FPoints empty, so a later Render draws nothing.
    if (repeat == 0) throw platform::rtl::Exception(platform::rtl::Format("Invalid repeat count %d.", {0}));
    // A repeat that runs past the last point stops there.
    for (int r = 0; r < repeat && i < count; ++r) flags[i++] = flag;
  }

  FPoints.resize(count);
  // All X deltas are stored before the Y deltas, hence one pass per axis with pos running on.
  for (int axis = 0; axis < 2; ++axis) {
    uint8_t shortBit = axis == 0 ? kXShort : kYShort;
    uint8_t sameBit = axis == 0 ? kXSameOrPositive : kYSameOrPositive;
    int32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
      uint8_t flag = flags[i];
      // The same bit has two meanings: with a one-byte delta it is the sign, otherwise it says the
      // coordinate repeats. For X, byte 5 moves by +5 under flag 0x12 and by -5 under 0x02.
      if (flag & shortBit) {
        int32_t delta = GetU8(pos++);
        value += (flag & sameBit) ? delta : -delta;
      } else if ((flag & sameBit) == 0) {
        value += GetI16(pos);
        pos += 2;
      }
      FPoints[i].OnCurve = (flag & kOnCurve) != 0;
      FPoints[i].Axis[axis] = static_cast<int16_t>(value);
    }
  }
}

void TSFNTGlyphSimple::Render(ISFNTRenderer& aRenderer) {
  size_t first = 0;
  for (uint16_t last : FContourEnds) {
    // Contour ends out of order describe no points of their own.
    if (last >= first && last < FPoints.size()) {
      // Ends 3, 2 and 7 draw points 0 to 3 and 4 to 7; the 2 is skipped.
      RenderContour(aRenderer, first, last);
      first = size_t{last} + 1;
    }
  }
}

void TSFNTGlyphSimple::RenderContour(ISFNTRenderer& aRenderer, size_t aFirst, size_t aLast) const {
  size_t n = aLast - aFirst + 1;
  size_t startIndex = aFirst;
  while (startIndex <= aLast && !FPoints[startIndex].OnCurve) ++startIndex;

  TPointXY start;
  size_t visitFrom;  // index (from aFirst) of the first point after the start
  size_t visits;
  if (startIndex <= aLast) {
    start = XY(FPoints[startIndex]);
    visitFrom = startIndex - aFirst + 1;
    visits = n - 1;
  } else {
    // Without an on-curve point all n points are visited from the second on, so the first comes
    // last and serves as control of the curve back to this midpoint. A lone point starts at
    // itself.
    start = n > 1 ? Midpoint(XY(FPoints[aFirst]), XY(FPoints[aFirst + 1])) : XY(FPoints[aFirst]);
    visitFrom = n > 1 ? 1 : 0;
    visits = n;
  }

  aRenderer.MoveTo(start.X, start.Y);
  TPointXY last = start;
  bool haveControl = false;
  TPointXY control{};
  for (size_t k = 0; k < visits; ++k) {
    // The modulo wraps around the contour: with 3 points and a start at index 1, it visits 2 and
    // then 0.
    const TSFNTPoint& point = FPoints[aFirst + (visitFrom + k) % n];
    TPointXY p = XY(point);
    if (point.OnCurve) {
      if (haveControl) {
        aRenderer.QuadTo(last.X, last.Y, control.X, control.Y, p.X, p.Y);
      } else {
        aRenderer.LineTo(last.X, last.Y, p.X, p.Y);
      }
      last = p;
      haveControl = false;
    } else {
      if (haveControl) {
        // Two off-curve points in a row imply an on-curve point halfway between them.
        TPointXY middle = Midpoint(control, p);
        aRenderer.QuadTo(last.X, last.Y, control.X, control.Y, middle.X, middle.Y);
        last = middle;
      }
      control = p;
      haveControl = true;
    }
  }
  // With no control point pending, the last straight edge is left to ClosePath.
  if (haveControl) aRenderer.QuadTo(last.X, last.Y, control.X, control.Y, start.X, start.Y);
  aRenderer.ClosePath();
}

void TSFNTGlyphCompound::Read() {
  FComponents.clear();
  uint64_t pos = 10;
  uint16_t flags;
  do {
    flags = GetU16(pos);
    TSFNTComponent component;
    component.GlyphIndex = GetU16(pos + 2);
    pos += 4;
    int32_t argument1;
    int32_t argument2;
    if (flags & kArgsAreWords) {
      argument1 = GetI16(pos);
      argument2 = GetI16(pos + 2);
      pos += 4;
    } else {
      argument1 = GetU8(pos);
      argument2 = GetU8(pos + 1);
      // Offsets are signed but point indices are not: byte 0xFE is offset -2 or point 254.
      if (flags & kArgsAreXY) {
        argument1 = static_cast<int8_t>(argument1);
        argument2 = static_cast<int8_t>(argument2);
      }
      pos += 2;
    }
    if (flags & kArgsAreXY) {
      component.Matrix.FE = argument1;
      component.Matrix.FF = argument2;
    } else {
      component.DestPointIndex = static_cast<int16_t>(argument1);
      component.SrcePointIndex = static_cast<int16_t>(argument2);
    }
    TSFNTMatrix& m = component.Matrix;
    // At most one transform form is read, and pos must advance by its exact size or the next
    // component is misread.
    if (flags & kHaveScale) {
      m.FA = m.FD = Get2Dot14(pos);
      pos += 2;
    } else if (flags & kHaveXYScale) {
      m.FA = Get2Dot14(pos);
      m.FD = Get2Dot14(pos + 2);
      pos += 4;
    } else if (flags & kHaveTwoByTwo) {
      m.FA = Get2Dot14(pos);
      m.FB = Get2Dot14(pos + 2);
      m.FC = Get2Dot14(pos + 4);
      m.FD = Get2Dot14(pos + 6);
      pos += 8;
    }
    FComponents.push_back(component);
  } while (flags & kMoreComponents);
  if (flags & kHaveInstructions) GetU16(pos);
}

}  // namespace vekt
