/*
 * Exercises glyph parsing and outline rendering on glyphs assembled byte by byte. Small builders
 * encode simple and composite glyphs, a test font wraps them, and rendering one by index drives a
 * recorder that logs each renderer call as a line of text. An exception becomes a last line
 * starting with "! ", so a test can check the calls made before a failure as well as the message.
 * Glyph 0 is left empty in these fonts, so the glyph of interest starts at index 1.
 */
#include "Common/FontFiles/SFNTTableGlyf.h"

#include <gtest/gtest.h>

#include "Common/FontFiles/TrueTypeFont.h"
#include "TestFont.h"
#include "TestSupport.h"
#include "platform/rtl/Format.h"

namespace vekt {
namespace {

using fontbuilder::TBytes;
using fonttest::ErrorOf;
using fonttest::TTestFont;
using platform::rtl::Format;
using platform::rtl::RefPtr;

// Records the outline as text, one command a line, with the transform that
// was current when each segment came.
class TRecordingRenderer : public platform::rtl::TInterfacedObject, public virtual ISFNTRenderer {
 public:
  // Grows with each call and is not cleared here, so every render needs a fresh recorder.
  std::string Log;
  // The expected outlines of untransformed glyphs hold only if a default TSFNTMatrix is the
  // identity.
  TSFNTMatrix Current;

  // The saved matrix lives in the caller's aState, not in a stack here, so nested saves work as
  // long as each level passes its own state object.
  void SaveState(TSFNTRenderState& aState) override {
    aState.Matrix = Current;
    Log += "save\n";
  }
  void RestoreState(const TSFNTRenderState& aState) override {
    Current = aState.Matrix;
    Log += "restore\n";
  }
  // Combines m with the current matrix so that points go through m first and the older matrix
  // second. With the current offset at (1, 2) and m scaling by 0.5 with offset (10, -5), FE
  // becomes 10 * 1 + -5 * 0 + 1 = 11 and FF becomes 10 * 0 + -5 * 1 + 2 = -3, the "M 11,-3" of the
  // nested composite test.
  void Transform(const TSFNTMatrix& m) override {
    const TSFNTMatrix c = Current;
    Current = {m.FA * c.FA + m.FB * c.FC, m.FA * c.FB + m.FB * c.FD, m.FC * c.FA + m.FD * c.FC,
               m.FC * c.FB + m.FD * c.FD, m.FE * c.FA + m.FF * c.FC + c.FE,
               m.FE * c.FB + m.FF * c.FD + c.FF};
    // Logs m itself and not the product, so the text shows each component's own placement even
    // when nested.
    Log += Format("transform %g %g %g %g %g %g\n", {m.FA, m.FB, m.FC, m.FD, m.FE, m.FF});
  }
  void BeginGlyph() override { Log += "begin\n"; }
  void MoveTo(int32_t x, int32_t y) override { Log += Format("M %s\n", {Point(x, y)}); }
  void LineTo(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
    Log += Format("L %s %s\n", {Point(x0, y0), Point(x1, y1)});
  }
  void QuadTo(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1) override {
    Log += Format("Q %s %s %s\n", {Point(x0, y0), Point(cx, cy), Point(x1, y1)});
  }
  // Glyf outlines are quadratic, so no expected text holds a C line and a stray cubic fails the
  // exact comparisons.
  void CubicTo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    Log += "C\n";
  }
  void ClosePath() override { Log += "Z\n"; }
  void EndGlyph() override { Log += "end\n"; }

 private:
  // The point in device terms, as a renderer would place it.
  std::string Point(int32_t x, int32_t y) const {
    // At scale 0.5 and offset (10, -5) the corner (100, 100) becomes 0.5 * 100 + 10 = 60 and 0.5 *
    // 100 - 5 = 45.
    return Format("%g,%g", {Current.FA * x + Current.FC * y + Current.FE,
                            Current.FB * x + Current.FD * y + Current.FF});
  }
};

// Coordinates are absolute here; Simple turns them into the deltas the format stores.
struct TPt {
  int X, Y;
  bool On;
};

// A simple glyph with one point per flag byte and word coordinates.
std::string Simple(const std::vector<std::vector<TPt>>& contours) {
  TBytes glyph;
  // The glyph header is the contour count and four bounding box words, left zero because these
  // tests do not look at the box.
  glyph.I16(static_cast<int>(contours.size())).Zeros(8);
  unsigned end = 0;
  std::vector<TPt> all;
  for (const auto& contour : contours) {
    end += static_cast<unsigned>(contour.size());
    // The format stores the index of each contour's last point, counted over the whole glyph:
    // contours of 3 and 3 points write 2 and 5.
    glyph.U16(end - 1);
    all.insert(all.end(), contour.begin(), contour.end());
  }
  // An instruction length of zero, so the flags follow at once.
  glyph.U16(0);
  // Only the on-curve bit is ever set. With the short, same and repeat bits clear, each point has
  // its own flag and a signed word for each coordinate.
  for (const TPt& p : all) glyph.U8(p.On ? 1 : 0);
  int last = 0;
  // The delta runs on across contour borders, so last is not reset between them: x values 0, 100,
  // 100, 0 are written as 0, 100, 0, -100.
  for (const TPt& p : all) glyph.I16(p.X - last), last = p.X;
  // The y deltas start from zero again, not from the last x.
  last = 0;
  for (const TPt& p : all) glyph.I16(p.Y - last), last = p.Y;
  return glyph;
}

struct TComponentSpec {
  uint16_t Glyph;
  // Each offset is written as one signed byte, so it must lie in -128 to 127.
  int Dx, Dy;
  int Scale = 0;  // F2Dot14, 0 for none
};

// A contour count of -1 marks the glyph as composite; the component records follow the header
// directly.
std::string Composite(const std::vector<TComponentSpec>& components) {
  TBytes glyph;
  glyph.I16(-1).Zeros(8);
  for (size_t i = 0; i < components.size(); ++i) {
    const TComponentSpec& c = components[i];
    // 0x0002 says the arguments are x and y offsets, 0x0020 that another component follows, and
    // 0x0008 that one scale word comes after the offsets. The first of two components with a scale
    // gets 0x002A. The last must not carry 0x0020, or the parser would look for a record beyond
    // it.
    unsigned flags = 0x0002 | (i + 1 < components.size() ? 0x0020 : 0) | (c.Scale ? 0x0008 : 0);
    glyph.U16(flags).U16(c.Glyph).U8(static_cast<unsigned>(c.Dx)).U8(static_cast<unsigned>(c.Dy));
    if (c.Scale) glyph.U16(static_cast<unsigned>(c.Scale));
  }
  return glyph;
}

struct TGlyphFont : fonttest::TLoadedFont {
  explicit TGlyphFont(const TTestFont& test) : TLoadedFont(test) {}
  // The recorder is created outside the guarded lambda, so the commands logged before an exception
  // survive it and come back ahead of the error line.
  std::string Render(uint16_t glyph) {
    TRecordingRenderer renderer;
    std::string error = ErrorOf([&] { Font->RenderGlyph(glyph, renderer); });
    return renderer.Log + (error == "(no exception)" ? "" : "! " + error + "\n");
  }
};

const std::string kSquare = Simple({{{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}}});

// The midpoint of two off-curve points is an integer cut towards zero: -3 and 0 give -1, not -2. A
// contour without on-curve points starts at the midpoint of its first two, here (5, 0). A closing
// straight line is left to ClosePath and not logged, while a closing curve is logged in full.
TEST(Glyf, SimpleOutlines) {
  struct Case {
    const char* name;
    std::string glyph;
    const char* outline;
  } cases[] = {
      {"square", kSquare, "M 0,0\nL 0,0 100,0\nL 100,0 100,100\nL 100,100 0,100\nZ\n"},
      {"implied midpoint", Simple({{{0, 0, true}, {-3, 10, false}, {0, 20, false}, {10, 10, true}}}),
       "M 0,0\nQ 0,0 -3,10 -1,15\nQ -1,15 0,20 10,10\nZ\n"},
      {"second contour starts on its first on-curve point",
       Simple({{{0, 0, true}, {10, 0, true}, {10, 10, true}}, {{50, 50, false}, {60, 50, true}, {60, 60, true}}}),
       "M 0,0\nL 0,0 10,0\nL 10,0 10,10\nZ\nM 60,50\nL 60,50 60,60\nQ 60,60 50,50 60,50\nZ\n"},
      {"no on-curve point", Simple({{{0, 0, false}, {10, 0, false}, {10, 10, false}, {0, 10, false}}}),
       "M 5,0\nQ 5,0 10,0 10,5\nQ 10,5 10,10 5,10\nQ 5,10 0,10 0,5\nQ 0,5 0,0 5,0\nZ\n"},
  };
  for (const Case& c : cases) {
    TGlyphFont font(TTestFont({"", c.glyph}));
    EXPECT_EQ(font.Render(1), std::string("begin\n") + c.outline + "end\n") << c.name;
  }
}

TEST(Glyf, EmptyGlyphsHaveNoOutline) {
  // Glyph 1 is empty and followed by a square: it must not borrow it.
  TGlyphFont font(TTestFont({"", "", kSquare}));
  // An empty glyph is a null reference, not an error; rendering it still logs begin and end.
  EXPECT_FALSE(font.Font->GetGlyph(1));
  EXPECT_EQ(font.Render(1), "begin\nend\n");
  EXPECT_TRUE(font.Font->GetGlyph(2));
  EXPECT_EQ(font.Render(0), "begin\nend\n");
  // Three glyphs make 3 the first index out of range. The glyph is closed even then, before the
  // exception gets out.
  EXPECT_EQ(font.Render(3), "begin\nend\n! Error glyph index out of bounds.\n");
}

TEST(Glyf, LongLocaOffsets) {
  TTestFont test({"", kSquare});
  test.IndexToLocFormat = 1;
  TGlyphFont font(test);
  TTrueTypeFont& truetype = font.TrueType();
  // Glyph 0 has no bytes, so glyph 1 starts where the glyf table does; the returned offset counts
  // from the start of the font data.
  EXPECT_EQ(truetype.GetGlyphOffset(1), truetype.RequireEntry(MakeTag("glyf")).Offset);
  EXPECT_NE(font.Render(1).find("L 100,0 100,100"), std::string::npos);
}

TEST(Glyf, PointsAndFlags) {
  // Contour ends 7 and 3 still give eight points.
  TBytes glyph;
  glyph.I16(2).Zeros(8).U16(7).U16(3).U16(0);
  glyph.U8(0x01 | 0x08 | 0x02 | 0x04 | 0x10 | 0x20).U8(7);  // one flag repeated: 8 points, bytes +
  for (int i = 0; i < 8; ++i) glyph.U8(1);
  for (int i = 0; i < 8; ++i) glyph.U8(2);
  TGlyphFont font(TTestFont({"", glyph}));
  RefPtr<ISFNTGlyph> g = font.Font->GetGlyph(1);
  auto* simple = dynamic_cast<TSFNTGlyphSimple*>(g.get());
  ASSERT_NE(simple, nullptr);
  ASSERT_EQ(simple->Points().size(), 8u);
  // Eight x deltas of 1 add up to 8 and eight y deltas of 2 to 16, which shows that the last point
  // was reached with the repeated flag.
  EXPECT_EQ(simple->Points()[7].Axis[0], 8);
  EXPECT_EQ(simple->Points()[7].Axis[1], 16);

  // A repeat running past the last point stops there.
  TBytes overrun;
  // 0x30 without the short bits means both coordinates equal the previous ones, so the two points
  // need no coordinate bytes and the glyph may end after the repeat count.
  overrun.I16(1).Zeros(8).U16(1).U16(0).U8(0x01 | 0x08 | 0x30).U8(200);
  TGlyphFont font2(TTestFont({"", overrun}));
  g = font2.Font->GetGlyph(1);
  EXPECT_EQ(dynamic_cast<TSFNTGlyphSimple&>(*g).Points().size(), 2u);

  struct Case {
    const char* name;
    std::string glyph;
    const char* message;
  } errors[] = {
      {"repeat 0", TBytes().I16(1).Zeros(8).U16(3).U16(0).U8(0x09).U8(0), "Invalid repeat count 0."},
      {"contours -2", TBytes().I16(-2).Zeros(8), "Invalid number of contours -2"},
      {"coordinates past the glyph", TBytes().I16(1).Zeros(8).U16(3).U16(0).U8(1).U8(1).U8(1).U8(1),
       "Font file not recognized."},
      {"instructions past the glyph", TBytes().I16(1).Zeros(8).U16(0).U16(5000), "Font file not recognized."},
  };
  for (const Case& c : errors) {
    TGlyphFont bad(TTestFont({"", c.glyph}));
    // The errors come from GetGlyph itself, as the glyph is parsed when it is fetched and not when
    // it is first drawn.
    EXPECT_EQ(ErrorOf([&] { bad.Font->GetGlyph(1); }), c.message) << c.name;
  }
}

TEST(Glyf, CompositeGlyphs) {
  TGlyphFont font(TTestFont({"", kSquare, Composite({{1, 10, -5, 0x2000}, {1, 0, 0}}), "",
                             Composite({{2, 1, 2}})}));
  RefPtr<ISFNTGlyph> glyph = font.Font->GetGlyph(2);
  auto* compound = dynamic_cast<ISFNTGlyphCompound*>(glyph.get());
  ASSERT_NE(compound, nullptr);
  const TSFNTComponent& first = compound->GetComponents()[0];
  EXPECT_EQ(first.GlyphIndex, 1);
  // F2Dot14 counts in units of 1/16384, so 0x2000 is 8192 / 16384 = 0.5.
  EXPECT_EQ(first.Matrix.FA, 0.5);
  EXPECT_EQ(first.Matrix.FD, 0.5);
  EXPECT_EQ(first.Matrix.FE, 10);
  EXPECT_EQ(first.Matrix.FF, -5);
  // Each component sits between its own save and restore, so the second square is drawn unscaled
  // from the origin. Begin and end appear once, for the outer glyph only.
  EXPECT_EQ(font.Render(2),
            "begin\nsave\ntransform 0.5 0 0 0.5 10 -5\n"
            "M 10,-5\nL 10,-5 60,-5\nL 60,-5 60,45\nL 60,45 10,45\nZ\nrestore\n"
            "save\ntransform 1 0 0 1 0 0\nM 0,0\nL 0,0 100,0\nL 100,0 100,100\nL 100,100 0,100\nZ\nrestore\nend\n");
  // Nested: glyph 4 places glyph 2 at (1, 2).
  EXPECT_NE(font.Render(4).find("M 11,-3"), std::string::npos);
}

// In the two-glyph cycle the error names glyph 1, the one met again, not glyph 2 that refers to
// it. In the deep case glyphs 2 to 10 form a chain of nine composites, one more than is allowed.
TEST(Glyf, CompositeCyclesAndDepthAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> glyphs;
    uint16_t render;
    const char* error;
  } cases[] = {
      {"self", {"", Composite({{1, 0, 0}})}, 1, "Composite glyph 1 refers to itself."},
      {"cycle", {"", Composite({{2, 0, 0}}), Composite({{1, 0, 0}})}, 1, "Composite glyph 1 refers to itself."},
      {"deep", {"", kSquare, Composite({{1, 0, 0}}), Composite({{2, 0, 0}}), Composite({{3, 0, 0}}),
                Composite({{4, 0, 0}}), Composite({{5, 0, 0}}), Composite({{6, 0, 0}}),
                Composite({{7, 0, 0}}), Composite({{8, 0, 0}}), Composite({{9, 0, 0}})},
       10, "Composite glyphs nest too deep."},
  };
  for (const Case& c : cases) {
    TGlyphFont font{TTestFont(c.glyphs)};
    std::string log = font.Render(c.render);
    EXPECT_NE(log.find(std::string("end\n! ") + c.error), std::string::npos) << c.name << "\n" << log;
    // The glyph is closed (above) and every save is restored.
    size_t saves = 0, restores = 0;
    // Stepping one character past each match keeps find from returning the same one forever.
    for (size_t p = 0; (p = log.find("save\n", p)) != std::string::npos; ++p) ++saves;
    for (size_t p = 0; (p = log.find("restore\n", p)) != std::string::npos; ++p) ++restores;
    EXPECT_EQ(saves, restores) << c.name;
  }
  // Eight levels are fine.
  TGlyphFont font{TTestFont({"", kSquare, Composite({{1, 0, 0}}), Composite({{2, 0, 0}}), Composite({{3, 0, 0}}),
                             Composite({{4, 0, 0}}), Composite({{5, 0, 0}}), Composite({{6, 0, 0}}),
                             Composite({{7, 0, 0}}), Composite({{8, 0, 0}})})};
  // No logged command contains "!", so its absence means no error was raised.
  EXPECT_EQ(font.Render(9).find("!"), std::string::npos);
}

}  // namespace
}  // namespace vekt
