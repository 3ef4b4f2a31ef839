/*
 * Turns SVG path text and point lists into drawing calls on a sink, and in TSVGPathDataString
 * turns drawing calls back into path text. The parse methods of the path classes clear their
 * target, hand the text to a parser and let ParsePath or ParsePolygon drive the sink. ParsePath
 * runs once per subpath, ReadDrawTo works through the commands after the moveto, and the Send
 * methods map points through the matrix on the way out. The read position, the current sink and
 * FPrevClosed are shared between these steps. Calls made before a parse error are not taken back,
 * so the sink keeps what was read.
 */
#include "Common/Render/PathString.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

// Holds the sink for one reading and lets go of it however the reading ends.
class TSVGPathStringParser::TSinkScope {
 public:
  // The earlier sink is remembered before the new one is set. Scopes nest, because the whole-path
  // ParsePath opens one and each subpath opens another, and the inner one must give the outer sink
  // back.
  TSinkScope(TSVGPathStringParser& aParser, ISVGPathDataSink& aSink)
      : FParser(aParser), FPrevious(aParser.FSink) {
    aParser.FSink = &aSink;
  }
  ~TSinkScope() { FParser.FSink = FPrevious; }
  TSinkScope(const TSinkScope&) = delete;
  TSinkScope& operator=(const TSinkScope&) = delete;

 private:
  TSVGPathStringParser& FParser;
  ISVGPathDataSink* FPrevious;
};

TSVGPathStringParser::TSVGPathStringParser(std::string_view aValue) : TSVGStringParser(aValue, true, false) {}

// An identity matrix leaves FTransform false, so arcs still reach the sink as arcs.
TSVGPathStringParser::TSVGPathStringParser(std::string_view aValue, const TSVGMatrix& aMatrix)
    : TSVGStringParser(aValue, true, false), FMatrix(aMatrix), FTransform(!aMatrix.IsIdentity()) {}

// Leaves by throwing in every case; the text also stays in FExceptionMsg.
void TSVGPathStringParser::RaiseError(const std::string& aErrorText) {
  // The context runs from the first character up to and including the
  // character at the position (the whole text at or past the end).
  const std::string_view text = View();
  size_t contextEnd = text.size();
  if (FPos < 0) {
    contextEnd = 0;
  } else if (FPos < FLength) {
    // The full UTF-8 sequence is taken so that the context does not end inside a character. The
    // minimum guards against a sequence cut off by the end of the text.
    const size_t len = platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(text[static_cast<size_t>(FPos)]));
    contextEnd = std::min(static_cast<size_t>(FPos) + len, text.size());
  }
  FExceptionMsg = platform::rtl::Format("Error parsing pathstring, %s at %d (%s)",
                                        {aErrorText, CharIndex(FPos), text.substr(0, contextEnd)});
  throw ESvgParserException(FExceptionMsg);
}

TSVGPoint TSVGPathStringParser::ReadPoint() {
  const double x = ReadFloat(0);
  const double y = ReadFloat(0);
  return {x, y};
}

// Takes exactly one digit, so flags may be written without separators: in "0110,10" two calls give
// false and true and leave "10,10" for the end point. Whatever precedes the digit is skipped, any
// digit but 0 means true, and so does the end of the text.
bool TSVGPathStringParser::ReadArcFlag() {
  const char* data = Text();
  if (FPos < 0) FPos = 0;
  while (FPos < FLength && !IsDigit(data[FPos])) ++FPos;
  if (FPos >= FLength) return true;
  return data[FPos++] != '0';
}

void TSVGPathStringParser::SendMoveTo(const TSVGPoint& aP) { FSink->MoveTo(Map(aP)); }

void TSVGPathStringParser::SendLineTo(const TSVGPoint& aP) { FSink->LineTo(Map(aP)); }

void TSVGPathStringParser::SendCurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) {
  FSink->CurveTo(Map(aCP1), Map(aCP2), Map(aP2));
}

void TSVGPathStringParser::SendQuadCurve(const TSVGPoint& aP1, const TSVGPoint& aCP, const TSVGPoint& aP2) {
  // Mapping the three points is enough, since an affine map of a quadratic is the quadratic of the
  // mapped points.
  FSink->AddQuadCurve(Map(aP1), Map(aCP), Map(aP2));
}

void TSVGPathStringParser::SendArc(const TSVGPoint& aP1, const TSVGPoint& aRadius, double aAngle, bool aLargeFlag,
                                   bool aSweepFlag, const TSVGPoint& aP2) {
  if (!FTransform) {
    FSink->AddArc(aP1, aRadius, aAngle, aLargeFlag, aSweepFlag, aP2);
    return;
  }
  // Radii, rotation and sweep direction do not survive a general matrix
  // (a flip reverses the sweep, a skew changes the ellipse); cubics do.
  TSVGArcCubics arc;
  // The conversion works in the coordinates of the text; the matrix is applied afterwards, once,
  // by SendLineTo and SendCurveTo.
  SVGArcToCubics(aP1, aRadius, aAngle, aLargeFlag, aSweepFlag, aP2, arc);
  if (arc.Kind == TSVGArcCubics::akLine) {
    SendLineTo(aP2);
    return;
  }
  // With a Count of 0 nothing is sent.
  for (int i = 0; i < arc.Count; ++i) SendCurveTo(arc.Points[i][0], arc.Points[i][1], arc.Points[i][2]);
}

// Reads subpath after subpath and returns whether the last one was closed: "M0 0h5z M9 9h5" gives
// false. BeginFigure is paired with EndFigure on the error path too.
bool TSVGPathStringParser::ParsePath(ISVGPathDataSink& aSink) {
  TSinkScope scope(*this, aSink);
  bool closed = false;
  aSink.BeginFigure();
  try {
    // Kept across subpaths, because a relative moveto counts from the point where the previous
    // subpath ended.
    TSVGPoint lastPoint;
    // Reset so that a text starting with a draw command is not taken for the continuation of a
    // closed subpath.
    FPrevClosed = false;
    SkipWhiteSpace();
    while (!AtEnd()) {
      // Each call consumes at least one character, which is what ends this loop on unreadable
      // text.
      closed = ParsePath(aSink, lastPoint);
      SkipWhiteSpace();
    }
  } catch (...) {
    aSink.EndFigure();
    throw;
  }
  aSink.EndFigure();
  return closed;
}

bool TSVGPathStringParser::ParsePath(ISVGPathDataSink& aSink, TSVGPoint& aLastPoint) {
  TSinkScope scope(*this, aSink);
  SkipWhiteSpace();
  if (AtEnd() || FPos < 0) return false;
  TSVGPoint start;
  // Put-back returns to this position: stepping back over text that is not
  // valid UTF-8 could land before it.
  const int32_t charStart = FPos;
  const char32_t c = ReadChar();
  if (c == U'M' || c == U'm') {
    const bool relative = c == U'm';
    TSVGPoint p = ReadPoint();
    if (relative) p = p + aLastPoint;
    // The moveto point is both the current point and the place a close returns to. "m10 10 5 0"
    // moves to (10,10) and then draws a line to (15,10).
    start = aLastPoint = p;
    SendMoveTo(p);
    // Further coordinate pairs are implicit lines.
    while (NextCharIsNumber()) {
      TSVGPoint q = ReadPoint();
      if (relative) q = q + aLastPoint;
      aLastPoint = q;
      SendLineTo(q);
    }
  } else if (FPrevClosed) {
    // After a close, drawing may go on without a moveto, from the start of the closed subpath. In
    // "M1 1h4v4z l2 0" the new subpath starts at (1,1) and its line ends at (3,1). The command
    // letter is put back for ReadDrawTo to read.
    start = aLastPoint;
    SendMoveTo(start);
    FPos = charStart;
  } else {
    // Text outside a subpath is skipped up to the next moveto.
    return false;
  }
  const bool closed = ReadDrawTo(aLastPoint);
  // Closing moves the current point back to the start, which the next subpath relies on.
  if (closed) aLastPoint = start;
  FPrevClosed = closed;
  return closed;
}

// Handles commands until the subpath ends and tells the sink how it ended: ClosePath(true) for z,
// ClosePath(false) otherwise. p refers to the caller's point, so progress is visible there even if
// a read throws.
bool TSVGPathStringParser::ReadDrawTo(TSVGPoint& aLastPoint) {
  TSVGPoint& p = aLastPoint;
  TSVGPoint control = p;  // the last second control point, for reflection
  // Starting from M means that a leading S or T has no control point to reflect.
  char32_t previous = U'M';
  for (;;) {
    SkipWhiteSpace();
    if (AtEnd()) {
      FSink->ClosePath(false);
      return false;
    }
    const int32_t charStart = FPos;
    const char32_t c = ReadChar();
    const bool relative = c >= U'a' && c <= U'z';
    switch (c) {
      case U'M':
      case U'm':
        // The moveto belongs to the next subpath, so it is put back before this one ends open.
        FPos = charStart;
        FSink->ClosePath(false);
        return false;
      case U'Z':
      case U'z':
        FSink->ClosePath(true);
        return true;
      case U'L':
      case U'l':
        // The first set of arguments is read unconditionally; further sets may follow without
        // repeating the letter. The other commands use the same loop.
        do {
          const TSVGPoint q = ReadPoint() + (relative ? p : TSVGPoint{});
          SendLineTo(q);
          p = q;
        } while (NextCharIsNumber());
        break;
      case U'H':
      case U'h':
        do {
          const double x = ReadFloat(0) + (relative ? p.X : 0);
          p = {x, p.Y};
          SendLineTo(p);
        } while (NextCharIsNumber());
        break;
      case U'V':
      case U'v':
        do {
          const double y = ReadFloat(0) + (relative ? p.Y : 0);
          p = {p.X, y};
          SendLineTo(p);
        } while (NextCharIsNumber());
        break;
      case U'C':
      case U'c':
        do {
          // All three points count from the start of the segment, not from each other. From
          // (10,10), "c1 0 2 0 3 0" gives (11,10), (12,10) and (13,10).
          const TSVGPoint base = relative ? p : TSVGPoint{};
          const TSVGPoint c1 = ReadPoint() + base;
          const TSVGPoint c2 = ReadPoint() + base;
          const TSVGPoint end = ReadPoint() + base;
          SendCurveTo(c1, c2, end);
          control = c2;
          p = end;
        } while (NextCharIsNumber());
        break;
      case U'S':
      case U's': {
        // Only a cubic directly before makes control usable here; after other commands it is
        // outdated or belongs to a quadratic.
        bool reflect = previous == U'C' || previous == U'c' || previous == U'S' || previous == U's';
        do {
          const TSVGPoint base = relative ? p : TSVGPoint{};
          const TSVGPoint c2 = ReadPoint() + base;
          const TSVGPoint end = ReadPoint() + base;
          // p is still the start of the segment. With p (10,0) and control (8,3) the reflected
          // point is (12,-3).
          const TSVGPoint c1 = reflect ? p * 2 - control : p;
          SendCurveTo(c1, c2, end);
          control = c2;
          p = end;
          reflect = true;
        } while (NextCharIsNumber());
        break;
      }
      case U'Q':
      case U'q':
        do {
          const TSVGPoint base = relative ? p : TSVGPoint{};
          const TSVGPoint cp = ReadPoint() + base;
          const TSVGPoint end = ReadPoint() + base;
          SendQuadCurve(p, cp, end);
          control = cp;
          p = end;
        } while (NextCharIsNumber());
        break;
      case U'T':
      case U't': {
        bool reflect = previous == U'Q' || previous == U'q' || previous == U'T' || previous == U't';
        do {
          const TSVGPoint end = ReadPoint() + (relative ? p : TSVGPoint{});
          // Without a quadratic before it, the control point falls on the start. "M0 0T10 0 20 0"
          // uses (0,0) for the first curve and, by reflection, (20,0) for the second.
          const TSVGPoint cp = reflect ? p * 2 - control : p;
          SendQuadCurve(p, cp, end);
          control = cp;
          p = end;
          reflect = true;
        } while (NextCharIsNumber());
        break;
      }
      case U'A':
      case U'a':
        do {
          const TSVGPoint radius = ReadPoint();
          const double angle = ReadFloat(0);
          const bool large = ReadArcFlag();
          const bool sweep = ReadArcFlag();
          const TSVGPoint end = ReadPoint() + (relative ? p : TSVGPoint{});
          SendArc(p, radius, angle, large, sweep, end);
          p = end;
        } while (NextCharIsNumber());
        break;
      default:
        // An unknown character ends the subpath as open. It is already consumed, and ParsePath
        // then skips the text after it up to the next moveto.
        FSink->ClosePath(false);
        return false;
    }
    previous = c;
  }
}

// Sends one move, lines and a close, but no BeginFigure or EndFigure; those are left to the
// caller. Blank text sends nothing.
void TSVGPathStringParser::ParsePolygon(ISVGPathDataSink& aSink, bool aClose) {
  TSinkScope scope(*this, aSink);
  SkipWhiteSpace();
  if (AtEnd()) return;
  // Outside the try block, so an error in the first point leaves the sink without a close for a
  // figure that never began.
  SendMoveTo(ReadPoint());
  try {
    while (NextCharIsNumber()) SendLineTo(ReadPoint());
  } catch (...) {
    // A dangling coordinate ends the list but keeps the points before it,
    // and a polygon of those points is still closed.
    aSink.ClosePath(aClose);
    throw;
  }
  aSink.ClosePath(aClose);
}

// ---- Entry points on the path classes ----

void TSVGPathData::ParseSVGPathString(std::string_view aPathString) {
  // Cleared before reading, so after an error the path holds the new text's beginning and nothing
  // of its old content.
  Clear();
  TSVGPathStringParser parser{std::string_view()};
  parser.Borrow(aPathString);
  parser.ParsePath(*this);
}

void TSVGPathDataList::ParseSVGPathString(std::string_view aValue) {
  Clear();
  RefPtr<ISVGPathData> path = CreatePathData();
  auto* sink = dynamic_cast<ISVGPathDataSink*>(path.get());
  // The list stays empty when the created path cannot take drawing calls.
  if (!sink) return;
  TSVGPathStringParser parser{std::string_view()};
  parser.Borrow(aValue);
  try {
    parser.ParsePath(*sink);
  } catch (...) {
    // Keep what was read before the error.
    if (path->GetCount() != 0) Add(path.get());
    throw;
  }
  // All subpaths of the text share this one path; a text that produced no entries adds none.
  if (path->GetCount() != 0) Add(path.get());
}

void TSVGPathDataList::ParseSVGPolygonString(std::string_view aValue, bool aClose) {
  Clear();
  RefPtr<ISVGPathData> path = CreatePathData();
  auto* sink = dynamic_cast<ISVGPathDataSink*>(path.get());
  if (!sink) return;
  TSVGPathStringParser parser{std::string_view()};
  parser.Borrow(aValue);
  sink->BeginFigure();
  try {
    parser.ParsePolygon(*sink, aClose);
  } catch (...) {
    sink->EndFigure();
    Add(path.get());
    throw;
  }
  sink->EndFigure();
  // Added without looking at the count, so blank text still yields one path.
  Add(path.get());
}

// ---- TSVGPathDataString ----

TSVGPathDataString::TSVGPathDataString() : FData(true, false) {}

TSVGPathDataString::~TSVGPathDataString() = default;

// Coordinates are written with three decimals, so the text is coarser than the points the base
// class receives.
void TSVGPathDataString::WritePoint(const TSVGPoint& aP) {
  FData.Append(platform::rtl::FloatToStrFixed(aP.X, 3));
  FData.AppendByte(',');
  FData.Append(platform::rtl::FloatToStrFixed(aP.Y, 3));
}

void TSVGPathDataString::MoveTo(const TSVGPoint& aP) {
  TSVGPathData::MoveTo(aP);
  // The letter is written even after another M, because a bare pair there would read as a line.
  FData.AppendByte('M');
  WritePoint(aP);
  FLastCmd = 'M';
  ++FCount;
}

void TSVGPathDataString::LineTo(const TSVGPoint& aP) {
  TSVGPathData::LineTo(aP);
  // A repeated command needs only a separator: a move and two lines have the form "M0,0L1,0 2,0",
  // decimals left out.
  FData.AppendByte(FLastCmd == 'L' ? ' ' : 'L');
  WritePoint(aP);
  FLastCmd = 'L';
  ++FCount;
}

void TSVGPathDataString::CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) {
  TSVGPathData::CurveTo(aCP1, aCP2, aP2);
  FData.AppendByte(FLastCmd == 'C' ? ' ' : 'C');
  WritePoint(aCP1);
  FData.AppendByte(' ');
  WritePoint(aCP2);
  FData.AppendByte(' ');
  WritePoint(aP2);
  FLastCmd = 'C';
  // Counts commands, so a cubic adds one here but three in TSVGPathDataUtil.
  ++FCount;
}

void TSVGPathDataString::ClosePath(bool aClosed) {
  TSVGPathData::ClosePath(aClosed);
  FClosed = aClosed;
  if (!aClosed) return;
  FData.AppendByte('Z');
  // Makes the next command write its letter again.
  FLastCmd = 'Z';
  ++FCount;
}

uint32_t TSVGPathDataString::GetCount() { return FCount; }

bool TSVGPathDataString::GetIsClosed() { return FClosed; }

TSVGStringParser& TSVGPathDataString::GetData() { return FData; }

std::string TSVGPathDataString::GetSVGPathString() { return FData.ToString(); }

void TSVGPathDataString::Clear() {
  FData.Clear();
  // With no last command, the next one is sure to write its letter.
  FLastCmd = 0;
  FCount = 0;
  FClosed = false;
  FPointCount = 0;
  FFirstPoint = TSVGPoint{};
  FLastPoint = TSVGPoint{};
  InvalidateCaches();
}

void TSVGPathDataString::Assign(IInterface* Source) {
  auto* source = dynamic_cast<TSVGPathDataString*>(Source);
  // Sources of other classes are ignored. Assigning to itself must stop here, since the text is
  // cleared before it is copied.
  if (!source || source == this) return;
  FData.Clear();
  FData.Append(source->FData.View());
  // Carried over so that a line or cubic added later continues the copied text correctly.
  FLastCmd = source->FLastCmd;
  FCount = source->FCount;
  FClosed = source->FClosed;
  FFirstPoint = source->FFirstPoint;
  FLastPoint = source->FLastPoint;
}

void TSVGPathDataString::AssignTransform(IInterface* /*Source*/, const TSVGMatrix& /*aMatrix*/) {}

RefPtr<ISVGPathData> TSVGPathDataString::CreateCopy() {
  RefPtr<TSVGPathDataString> copy = MakeRef<TSVGPathDataString>();
  copy->Assign(static_cast<ISVGPathDataSink*>(this));
  return RefPtr<ISVGPathData>(copy.get());
}

RefPtr<TSVGPathData> TSVGPathDataString::CreatePathData() { return MakeRef<TSVGPathDataString>(); }

RefPtr<TSVGPathData> TSVGPathDataString::CreatePathData(const TSVGMatrix& /*aMatrix*/) {
  return MakeRef<TSVGPathDataString>();
}

// Only text is stored, so there are no entries to walk, and callers must expect null.
RefPtr<ISVGPathDataIterator> TSVGPathDataString::CreateIterator() { return nullptr; }

void TSVGPathDataString::AddPathData(ISVGPathData* /*aPathData*/) {}

void TSVGPathDataString::AddPathData(ISVGPathData* /*aPathData*/, const TSVGMatrix& /*aMatrix*/) {}

void TSVGPathDataString::ApplyMatrix(const TSVGMatrix& /*aMatrix*/) {}

TSVGRect TSVGPathDataString::GetBounds() { return TSVGRect::CreateUndefined(); }

TSVGRect TSVGPathDataString::GetBounds(const TSVGMatrix& /*aMatrix*/) { return TSVGRect::CreateUndefined(); }

}  // namespace vekt
