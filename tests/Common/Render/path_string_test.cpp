/*
 * Checks how SVG path and point-list text turns into drawing calls, and how paths are written back
 * as text. Text runs through TSVGPathStringParser into a sink: TRecordingSink logs the raw calls,
 * TSVGPathDataUtil builds geometry that Dump prints, and TSVGPathDataString writes compact text.
 * The raw log shows arcs and quadratics as calls of their own, while a Dump shows them already
 * reduced to cubics. Malformed numbers raise ESvgParserException, and the tests then look at what
 * had reached the sink before the throw.
 */
#include "Common/Render/PathString.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Common/Render/PathTestUtil.h"

namespace vekt {
namespace {

using testing::Dump;
using testing::ParsePath;
using testing::Pt;

// Records the sink calls it receives as text.
class TRecordingSink : public TInterfacedObject, public virtual ISVGPathDataSink {
 public:
  // One token per call, separated by spaces. Nothing resets it, so a sink used for several texts
  // collects all their calls.
  std::string Log;

  void BeginFigure() override { Add("B"); }
  void EndFigure() override { Add("E"); }
  void MoveTo(const TSVGPoint& aP) override { Add("M" + Pt(aP)); }
  void LineTo(const TSVGPoint& aP) override { Add("L" + Pt(aP)); }
  void CurveTo(const TSVGPoint& a, const TSVGPoint& b, const TSVGPoint& c) override {
    Add("C" + Pt(a) + " " + Pt(b) + " " + Pt(c));
  }
  // The parser also reports the end of an open subpath here, so the flag decides between "Z" for
  // closed and "O" for open.
  void ClosePath(bool aClosed) override { Add(aClosed ? "Z" : "O"); }
  void AddQuadCurve(const TSVGPoint& a, const TSVGPoint& b, const TSVGPoint& c) override {
    Add("Q" + Pt(a) + " " + Pt(b) + " " + Pt(c));
  }
  // The two flags are written without a space: "A1,1 5,6 30 10 11,1" is start 1,1, radii 5,6,
  // angle 30, large set, sweep clear, end 11,1.
  void AddArc(const TSVGPoint& a, const TSVGPoint& r, double angle, bool large, bool sweep,
              const TSVGPoint& b) override {
    Add("A" + Pt(a) + " " + Pt(r) + " " + testing::Num(angle) + " " + (large ? "1" : "0") + (sweep ? "1" : "0") +
        " " + Pt(b));
  }

 private:
  void Add(const std::string& aText) { Log += (Log.empty() ? "" : " ") + aText; }
};

// Uses a fresh sink for each text. A parser exception passes through and the log is lost with it,
// so failing texts need a sink held by the test itself.
std::string Record(const std::string& aText) {
  RefPtr<TRecordingSink> sink = MakeRef<TRecordingSink>();
  TSVGPathStringParser parser(aText);
  parser.ParsePath(*sink);
  return sink->Log;
}

// Checks the exact call sequence, including calls the text doesn't spell out: the start point
// handed to curves, the MoveTo after a closepath and the final ClosePath(false) of an open
// subpath.
TEST(PathReader, CommandsReachTheSink) {
  struct Case {
    const char* text;
    const char* calls;
  };
  // In the first case the extra pair after M becomes a line, and l after z first moves back to
  // 10,20, so it ends at 15,25. S mirrors the previous second control point about the current
  // point: 10,0 about 10,10 gives 10,20. Drawing before the first moveto is dropped, and after the
  // unknown letter x everything up to the next moveto is skipped.
  const Case cases[] = {
      {"M10,20 30,40 z l5,5", "B M10,20 L30,40 Z M10,20 L15,25 O E"},
      {"m1,1 m2,2", "B M1,1 O M3,3 O E"},
      {"M0,0 C0,0 10,0 10,10 S20,20 20,10", "B M0,0 C0,0 10,0 10,10 C10,20 20,20 20,10 O E"},
      {"M0,0 Q10,0 10,10 T10,30", "B M0,0 Q0,0 10,0 10,10 Q10,10 10,20 10,30 O E"},
      // Smooth commands without a curve before them use the current point.
      {"M0,0 S1,1 2,2 1,1 2,2", "B M0,0 C0,0 1,1 2,2 C3,3 1,1 2,2 O E"},
      {"M0,0 s1,1 2,2 1,1 2,2", "B M0,0 C0,0 1,1 2,2 C3,3 3,3 4,4 O E"},
      {"M0,0 T4,0 8,0", "B M0,0 Q0,0 0,0 4,0 Q4,0 8,0 8,0 O E"},
      // Radii are never relative; the end point is.
      {"M1,1 a5,6 30 1 0 10,0", "B M1,1 A1,1 5,6 30 10 11,1 O E"},
      {"L10,10 M0,0 L5,5", "B M0,0 L5,5 O E"},
      {"M0,0 L1,1 x L2,2 M3,3", "B M0,0 L1,1 O M3,3 O E"},
      // A broken UTF-8 byte after a closepath is stepped over, not re-read.
      {"M0,0 L1,1 z\x86 L2,2", "B M0,0 L1,1 Z M0,0 O E"},
      {"  ", "B E"},
      {"", "B E"},
  };
  for (const Case& c : cases) EXPECT_EQ(Record(c.text), c.calls) << c.text;
}

// Parses both spellings and compares the resulting geometry, so a case passes when the two agree;
// the absolute coordinates are pinned down by the other tests.
TEST(PathReader, EquivalentSpellings) {
  struct Case {
    const char* text;
    const char* same;
  };
  // In the first case the pen goes 10,10 to 15,10, 20,10, 20,15, 15,20, 10,15, 15,10, 20,10 and
  // 30,10, each relative pair being added to the end of the command before. In ".5.5" the second
  // dot starts a new number, as the minus does in "-1-1". A flag is one character, so "10" after
  // the angle reads as 1 and 0. Radii of 1 cannot span a distance of 10 and grow to 5.
  const Case cases[] = {
      {"m10,10 l5,0 h5 v5 c0,5 -5,5 -5,5 s-5,0 -5,-5 q0,-5 5,-5 t5,0 a5,5 0 0 1 10,0 z",
       "M10,10 L15,10 H20 V15 C20,20 15,20 15,20 S10,20 10,15 Q10,10 15,10 T20,10 A5,5 0 0 1 30,10 Z"},
      {"M0,0 1,1 2,2", "M0,0 L1,1 L2,2"},
      {"m1,1 1,1 1,1", "M1,1 L2,2 L3,3"},
      {"M0,0 H1 2 3 V1 2", "M0,0 L1,0 L2,0 L3,0 L3,1 L3,2"},
      {"M0,0 h1 1 v1 1", "M0,0 L1,0 L2,0 L2,1 L2,2"},
      {"M0,0 c1,1 2,2 3,3 1,1 2,2 3,3", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},
      {"M0,0 q1,1 2,2 1,1 2,2", "M0,0 Q1,1 2,2 Q3,3 4,4"},
      {"M0,0 t2,0 2,0", "M0,0 T2,0 T4,0"},
      {"M0,0 a5,5 0 0 1 10,0 5,5 0 0 1 10,0", "M0,0 A5,5 0 0 1 10,0 A5,5 0 0 1 20,0"},
      // Flags need no separators.
      {"M0,0 A5,5 0 10 10,0", "M0,0 A5,5 0 1 0 10,0"},
      {"M0,0 a1 1 0 00 1 1", "M0,0 a1,1,0,0,0,1,1"},
      {"M.5.5L-1-1", "M0.5,0.5 L-1,-1"},
      {"M1e1,2E-1 L1.5e+1 0", "M10,0.2 L15,0"},
      {"M0,0\tL1,1\r\nL2,2", "M0,0 L1,1 L2,2"},
      // After a closepath a draw-to command starts at the closed subpath's start.
      {"M0,0 L10,0 L10,10 Z L5,5", "M0,0 L10,0 L10,10 Z M0,0 L5,5"},
      {"M1,1 L2,2 z m1,0 l1,1", "M1,1 L2,2 Z M2,1 L3,2"},
      // Too small radii are scaled up, negative radii taken as positive.
      {"M0,0 A1,1 0 0 1 10,0", "M0,0 A5,5 0 0 1 10,0"},
      {"M0,0 A-5,-5 0 0 1 10,0", "M0,0 A5,5 0 0 1 10,0"},
      // A zero radius is a line; equal end points add nothing.
      {"M0,0 A0,5 0 0 1 10,0", "M0,0 L10,0"},
      {"M0,0 A5,5 0 0 1 0,0 L1,1", "M0,0 L1,1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dump(*ParsePath(c.text)), Dump(*ParsePath(c.same))) << c.text;
}

TEST(PathReader, ArcsAndQuadraticsBecomeCubics) {
  // Each cubic control point lies two thirds of the way from an end point to the quadratic one:
  // from 0,0 towards 15,0 gives 10,0, and from 15,15 towards 15,0 gives 15,5.
  EXPECT_EQ(Dump(*ParsePath("M0,0 Q15,0 15,15")), "M0,0 C10,0 15,5 15,15");
  // Half circle from (0,0) to (10,0) through (5,-5): two quarter cubics.
  const std::string arc = Dump(*ParsePath("M0,0 A5,5 0 0 1 10,0"));
  // A quarter circle uses a control distance of about 0.5522847 times the radius: 5 * 0.5522847 =
  // 2.761424, and 5 - 2.761424 = 2.238576.
  EXPECT_EQ(arc, "M0,0 C0,-2.761424 2.238576,-5 5,-5 C7.761424,-5 10,-2.761424 10,0");
  // The other sweep goes through (5,5).
  EXPECT_EQ(Dump(*ParsePath("M0,0 A5,5 0 0 0 10,0")),
            "M0,0 C0,2.761424 2.238576,5 5,5 C7.761424,5 10,2.761424 10,0");
}

// A command whose numbers are incomplete adds nothing, while the commands before it stay in the
// path.
TEST(PathReader, ErrorsKeepWhatWasReadBefore) {
  struct Case {
    const char* text;
    const char* message;
    const char* kept;
  };
  // The position is the number of characters before the point of failure, so "M10" fails at 3, its
  // end. The text in brackets runs up to and including the character at that position: 1e999 ends
  // at 16, so the comma is shown and the 5 is not.
  const Case cases[] = {
      {"M10", "Error parsing pathstring, Number expected. at 3 (M10)", ""},
      {"M0,0 L10", "Error parsing pathstring, Number expected. at 8 (M0,0 L10)", "M0,0"},
      {"M0,0 L10,10 L", "Error parsing pathstring, Number expected. at 13 (M0,0 L10,10 L)", "M0,0 L10,10"},
      {"M0,0 L1,1 z", "", "M0,0 L1,1 Z"},
      {"M0,0 L1e+", "Error parsing pathstring, Exponent digits expected. at 9 (M0,0 L1e+)", "M0,0"},
      {"M0,0 L1,1 Lx", "Error parsing pathstring, Number expected. at 11 (M0,0 L1,1 Lx)", "M0,0 L1,1"},
      // Positions count characters, not bytes.
      {"M0,0 L\xE2\x82\xAC", "Error parsing pathstring, Number expected. at 6 (M0,0 L\xE2\x82\xAC)", "M0,0"},
      {"M0,0 A5,5 0 1 1", "Error parsing pathstring, Number expected. at 15 (M0,0 A5,5 0 1 1)", "M0,0"},
      {"M0,0 C1,1 2,2", "Error parsing pathstring, Number expected. at 13 (M0,0 C1,1 2,2)", "M0,0"},
      // A number beyond a double's range stops the path like a missing one,
      // instead of going on with 0 in its place.
      {"M0,0 L1,1 L1e999,5", "Error parsing pathstring, Number out of range. at 16 (M0,0 L1,1 L1e999,)", "M0,0 L1,1"},
      {"M0,0 L1,-1e400", "Error parsing pathstring, Number out of range. at 14 (M0,0 L1,-1e400)", "M0,0"},
  };
  for (const Case& c : cases) {
    RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
    // Stays empty when nothing is thrown, which is what the valid "M0,0 L1,1 z" case expects.
    std::string message;
    try {
      path->ParseSVGPathString(c.text);
    } catch (const ESvgParserException& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.text;
    // Read after the throw, from the same object the parser was filling.
    EXPECT_EQ(Dump(*path), c.kept) << c.text;
  }
}

// EndFigure must arrive even when the parser throws, so that BeginFigure is always paired. The
// open subpath gets no ClosePath call, hence no "O" before the "E".
TEST(PathReader, FigureIsEndedWhenReadingFails) {
  RefPtr<TRecordingSink> sink = MakeRef<TRecordingSink>();
  TSVGPathStringParser parser("M1,1 L2,2 L3");
  EXPECT_THROW(parser.ParsePath(*sink), ESvgParserException);
  EXPECT_EQ(sink->Log, "B M1,1 L2,2 E");
}

// The result describes the last subpath alone: a closed one followed by an open one gives false,
// the reverse order gives true.
TEST(PathReader, ResultTellsWhetherTheLastSubpathWasClosed) {
  RefPtr<TRecordingSink> sink = MakeRef<TRecordingSink>();
  EXPECT_TRUE(TSVGPathStringParser("M0,0 L1,1 z").ParsePath(*sink));
  EXPECT_FALSE(TSVGPathStringParser("M0,0 L1,1 z M2,2 L3,3").ParsePath(*sink));
  EXPECT_TRUE(TSVGPathStringParser("M0,0 L1,1 M2,2 L3,3 Z").ParsePath(*sink));
}

TEST(PathReader, PathListKeepsPartialPathOnError) {
  RefPtr<TSVGPathDataListUtil> list = MakeRef<TSVGPathDataListUtil>();
  list->ParseSVGPathString("M0,0 L10,0");
  ASSERT_EQ(list->GetCount(), 1);
  // The last L has no y. The count stays 1 afterwards, so a new parse replaces the list's content
  // instead of adding to it.
  EXPECT_THROW(list->ParseSVGPathString("M0,0 L10,0 L10"), ESvgParserException);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItem(0)->GetSVGPathString(), "M0,0 L10,0 ");
  // Text without any path gives no path.
  list->ParseSVGPathString("  ");
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(PathReader, TransformingReaderFollowsAnyMatrix) {
  // A flip and a skew: arcs must come out as the transformed geometry, with
  // the sweep direction reversed by the flip.
  const TSVGMatrix matrices[] = {TSVGMatrix::CreateScaling(1, -1),
                                 TSVGMatrix::Multiply(TSVGMatrix::CreateSkewX(0.5), TSVGMatrix::CreateScaling(2, 3))};
  // Mixes absolute, relative and smooth commands, so current points and mirrored control points
  // have to be tracked correctly under a matrix as well.
  const std::string text = "M0,0 A5,5 0 0 1 10,0 Q15,5 20,0 l5,5 h1 v1 c1,1 2,2 3,3 s1,1 2,2 t1,1 z";
  for (const TSVGMatrix& m : matrices) {
    RefPtr<TSVGPathDataUtil> read = MakeRef<TSVGPathDataUtil>();
    // Here the matrix is applied while reading; below, the finished path is transformed. Cubics
    // map exactly under an affine matrix, so both ways must give the same points.
    TSVGPathStringParser(text, m).ParsePath(*read);
    RefPtr<TSVGPathDataUtil> expected = ParsePath(text);
    expected->ApplyMatrix(m);
    EXPECT_EQ(Dump(*read), Dump(*expected));
  }
}

TEST(PointListReader, PolygonsAndPolylines) {
  RefPtr<TSVGPathDataListUtil> list = MakeRef<TSVGPathDataListUtil>();
  // Looks up item 0 on each call, because each parse replaces the list's content.
  auto first = [&]() { return Dump(*dynamic_cast<TSVGPathDataUtil*>(list->GetItem(0).get())); };
  list->ParseSVGPolygonString("1,2 3,4\n5 6", true);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(first(), "M1,2 L3,4 L5,6 Z");
  list->ParseSVGPolygonString("1,2 3,4 5,6", false);
  EXPECT_EQ(first(), "M1,2 L3,4 L5,6");
  // An empty list still gives a path, without a close.
  list->ParseSVGPolygonString("", true);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(first(), "");
  // An odd number of coordinates raises on the missing one and keeps the
  // rest: a polygon of the rest is still closed, a polyline stays open.
  struct Odd {
    const char* Text;
    bool Close;
    const char* Kept;
  } odds[] = {
      {"1,2 3,4 5", true, "M1,2 L3,4 Z"},
      {"1,2 3,4 5", false, "M1,2 L3,4"},
      {"1", true, ""},
  };
  for (const Odd& odd : odds) {
    try {
      list->ParseSVGPolygonString(odd.Text, odd.Close);
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << odd.Text;
    } catch (const ESvgParserException& e) {
      // The missing coordinate is noticed at the end of the text, so the position equals the
      // text's length, 9 for "1,2 3,4 5".
      EXPECT_STREQ(e.what(), (std::string("Error parsing pathstring, Number expected. at ") +
                              std::to_string(std::string(odd.Text).size()) + " (" + odd.Text + ")")
                                 .c_str());
    }
    // The path is in the list even after the throw, and for "1" it is empty and has no close.
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(first(), odd.Kept) << odd.Text << " " << odd.Close;
  }
}

TEST(PathWriter, GetSVGPathStringRoundTrips) {
  EXPECT_EQ(ParsePath("M0,0 L10,0 L10,10 Z")->GetSVGPathString(), "M0,0 L10,0 L10,10 Z ");
  // Exponents are written with a capital E, and a space follows each command, the last one
  // included.
  EXPECT_EQ(ParsePath("M0.5,-1e-7 C1,2 3,4 5,6")->GetSVGPathString(), "M0.5,-1E-7 C1,2 3,4 5,6 ");
  EXPECT_EQ(ParsePath("")->GetSVGPathString(), "");
  const char* texts[] = {
      "M10,20 30,40 z l5,5",
      "m10,10 l5,0 h5 v5 c0,5 -5,5 -5,5 s-5,0 -5,-5 q0,-5 5,-5 t5,0 a5,5 0 0 1 10,0 z",
      "M0.1,0.2 A3,7 30 1 1 12.345,-6.789 Z M-1e10,1e-10 L3,3",
  };
  for (const char* text : texts) {
    RefPtr<TSVGPathDataUtil> path = ParsePath(text);
    // The written text needn't match the input, but it must read back to the same geometry,
    // including curves that came from arcs.
    EXPECT_EQ(Dump(*ParsePath(path->GetSVGPathString())), Dump(*path)) << text;
  }
}

TEST(PathWriter, PathDataStringRecordsCommands) {
  RefPtr<TSVGPathDataString> writer = MakeRef<TSVGPathDataString>();
  writer->MoveTo({1, 2});
  writer->LineTo({3, 4});
  writer->LineTo({5, 6});
  writer->ClosePath(true);
  // Coordinates get three decimals, and a second LineTo in a row is added without repeating the
  // "L".
  EXPECT_EQ(writer->GetData().ToString(), "M1.000,2.000L3.000,4.000 5.000,6.000Z");
  // Counts M, both lines and Z, although the text holds a single "L".
  EXPECT_EQ(writer->GetCount(), 4u);
  EXPECT_TRUE(writer->GetIsClosed());

  // Curves repeat without their letter; an open end writes no "Z".
  writer->Clear();
  writer->MoveTo({0, -0.5});
  writer->CurveTo({1, 2}, {3, 4}, {5, 6});
  writer->CurveTo({7, 8}, {9, 10}, {11, 12.3456});
  writer->ClosePath(false);
  EXPECT_EQ(writer->GetSVGPathString(),
            "M0.000,-0.500C1.000,2.000 3.000,4.000 5.000,6.000 7.000,8.000 9.000,10.000 11.000,12.346");
  EXPECT_FALSE(writer->GetIsClosed());
  // The writer has text but no geometry to measure.
  EXPECT_TRUE(writer->GetBounds().IsUndefined());

  RefPtr<ISVGPathData> copy = writer->CreateCopy();
  EXPECT_EQ(copy->GetSVGPathString(), writer->GetSVGPathString());
  // One move and two curves. The open end isn't counted, and neither are the commands from before
  // Clear.
  EXPECT_EQ(copy->GetCount(), 3u);
}

// The arc ends where it starts, at 15,15, so it leaves no trace in the output, and H20 arrives as
// a line to 20,15.
TEST(PathWriter, ReaderIntoWriterReducesCurvesToCubics) {
  RefPtr<TSVGPathDataString> writer = MakeRef<TSVGPathDataString>();
  TSVGPathStringParser("M0,0 Q15,0 15,15 A1,1 0 0 0 15,15 H20 z").ParsePath(*writer);
  EXPECT_EQ(writer->GetSVGPathString(), "M0.000,0.000C10.000,0.000 15.000,5.000 15.000,15.000L20.000,15.000Z");
}

}  // namespace
}  // namespace vekt
