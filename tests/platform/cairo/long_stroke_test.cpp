#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/cairo/LongStroke.h"
#include "tests/platform/cairo/TestSurface.h"

namespace vekt::platform::cairo {
namespace {

constexpr int kWidth = 240, kHeight = 160;

struct Surface : test::TestSurface {
  Surface() : TestSurface(kWidth, kHeight) {}
};

struct Difference {
  int Max = 0;
  int Over32 = 0;  // pixels with some channel differing by more than 32
  int Inked = 0;   // pixels the whole stroke covers at all
};

// Draws the same stroke whole and through aStroke (on a white or
// transparent background) and compares them pixel by pixel.
Difference Compare(const std::function<void(cairo_t*)>& aSetUp, const std::function<void(cairo_t*)>& aStroke,
                   bool aOnWhite = true) {
  Surface whole, pieces;
  for (Surface* s : {&whole, &pieces}) {
    if (aOnWhite) {
      cairo_set_source_rgb(s->Cairo, 1, 1, 1);
      cairo_paint(s->Cairo);
    }
    aSetUp(s->Cairo);
  }
  cairo_stroke(whole.Cairo);
  aStroke(pieces.Cairo);
  EXPECT_FALSE(cairo_has_current_point(pieces.Cairo)) << "the path is left behind";
  Difference d;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto a = whole.At(x, y), b = pieces.At(x, y);
      int most = 0;
      for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(a[c] - b[c]));
      d.Max = std::max(d.Max, most);
      d.Over32 += most > 32;
      d.Inked += aOnWhite ? a[0] != 255 || a[1] != 255 || a[2] != 255 : a[3] != 0;
    }
  return d;
}

// A zigzag of sharp turns: every seam falls on a corner whose join reaches
// far out, so a missing join, a cap at a seam or a piece drawn twice over a
// translucent source all show as whole blocks of wrong pixels, where a
// correct cut differs only in the anti-aliasing along a few edges.
void Zigzag(cairo_t* aCairo, int aPoints, double aTop, double aBottom) {
  for (int i = 0; i < aPoints; ++i) {
    const double x = 12 + i * (kWidth - 24.0) / (aPoints - 1), y = i % 2 ? aTop : aBottom + (i % 3) * 6;
    if (i == 0)
      cairo_move_to(aCairo, x, y);
    else
      cairo_line_to(aCairo, x, y);
  }
}

void ExpectSeamless(const Difference& d, const std::string& aWhat) {
  SCOPED_TRACE(aWhat);
  EXPECT_GT(d.Inked, 500);
  EXPECT_LE(d.Max, 96);
  EXPECT_LE(d.Over32, d.Inked / 50);
}

struct Style {
  const char* Name;
  cairo_line_cap_t Cap;
  cairo_line_join_t Join;
};

constexpr Style kStyles[] = {
    {"butt/miter", CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER},
    {"round/round", CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND},
    {"square/miter", CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_MITER},
    {"round/bevel", CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_BEVEL},
    {"square/bevel", CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_BEVEL},
};

auto Styled(const Style& aStyle, double aWidth, std::function<void(cairo_t*)> aPath) {
  return [=](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
    cairo_set_line_width(cr, aWidth);
    cairo_set_line_cap(cr, aStyle.Cap);
    cairo_set_line_join(cr, aStyle.Join);
    cairo_set_miter_limit(cr, 10);
    aPath(cr);
  };
}

TEST(LongStroke, OpenPolylineMatchesWholeStrokeAtEverySeam) {
  for (const Style& style : kStyles)
    for (int perPiece : {1, 2, 3, 7}) {
      const auto setUp = Styled(style, 7, [](cairo_t* cr) { Zigzag(cr, 41, 25, 130); });
      ExpectSeamless(Compare(setUp, [&](cairo_t* cr) { StrokeInPieces(cr, perPiece); }),
                     std::string(style.Name) + " pieces of " + std::to_string(perPiece));
    }
}

// The true ends keep their cap, also in a turned and unevenly scaled
// space where the square cap's reach runs along the user's axes, and when
// the subpath begins and ends with segments of no length.
TEST(LongStroke, CapsStayOnTrueEndsOnly) {
  for (const Style& style : kStyles) {
    const auto setUp = Styled(style, 5, [](cairo_t* cr) {
      cairo_translate(cr, 120, 80);
      cairo_rotate(cr, 0.4);
      cairo_scale(cr, 0.8, 1.4);
      cairo_translate(cr, -120, -80);
      cairo_move_to(cr, 40, 60);
      cairo_line_to(cr, 40, 60);
      Zigzag(cr, 17, 50, 100);
      cairo_line_to(cr, 228, 100);
      cairo_line_to(cr, 228, 100);
    });
    ExpectSeamless(Compare(setUp, [](cairo_t* cr) { StrokeInPieces(cr, 3); }), style.Name);
  }
}

// A closed polygon cut into pieces keeps every join, the closing one too.
TEST(LongStroke, ClosedSubpathKeepsItsClosingJoin) {
  for (const Style& style : kStyles)
    for (int perPiece : {1, 4, 9}) {
      const auto setUp = Styled(style, 6, [](cairo_t* cr) {
        for (int i = 0; i < 22; ++i) {
          const double angle = i * M_PI / 11, r = i % 2 ? 30 : 70;
          const double x = 120 + r * std::cos(angle), y = 80 + r * std::sin(angle);
          i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
      });
      ExpectSeamless(Compare(setUp, [&](cairo_t* cr) { StrokeInPieces(cr, perPiece); }),
                     std::string(style.Name) + " pieces of " + std::to_string(perPiece));
    }
}

// Short subpaths stay whole, long ones are cut, curves and lone points
// keep their shape, and a closed subpath after an open one stays closed.
TEST(LongStroke, MixedSubpathsAndCurves) {
  for (const Style& style : kStyles) {
    const auto setUp = Styled(style, 4, [](cairo_t* cr) {
      cairo_move_to(cr, 20, 20);
      cairo_line_to(cr, 60, 30);
      cairo_move_to(cr, 200, 20);
      cairo_close_path(cr);
      Zigzag(cr, 23, 40, 90);
      cairo_move_to(cr, 10, 150);
      for (int i = 0; i < 12; ++i)
        cairo_curve_to(cr, 20 + i * 18, 100, 25 + i * 18, 150, 30 + i * 18, 120 + (i % 2) * 30);
      cairo_rectangle(cr, 180, 100, 40, 40);
    });
    ExpectSeamless(Compare(setUp, [](cairo_t* cr) { StrokeInPieces(cr, 4); }), style.Name);
  }
}

// The pieces overlap: a translucent colour, a gradient with translucent
// stops or a translucent surface must still be laid down once.
TEST(LongStroke, TranslucentSourcesAreBlendedOnce) {
  const std::function<void(cairo_t*)> sources[] = {
      [](cairo_t* cr) { cairo_set_source_rgba(cr, 0.8, 0.1, 0.1, 0.5); },
      [](cairo_t* cr) {
        cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, kWidth, 0);
        cairo_pattern_add_color_stop_rgba(ramp, 0, 1, 0, 0, 0.3);
        cairo_pattern_add_color_stop_rgba(ramp, 1, 0, 0, 1, 1);
        cairo_set_source(cr, ramp);
        cairo_pattern_destroy(ramp);
      },
      [](cairo_t* cr) {
        cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, kWidth, 0);
        cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 0, 0);
        cairo_pattern_add_color_stop_rgb(ramp, 1, 0, 0, 1);
        cairo_set_source(cr, ramp);
        cairo_pattern_destroy(ramp);
      },
  };
  for (size_t i = 0; i < std::size(sources); ++i)
    for (bool onWhite : {true, false}) {
      const auto setUp = [&](cairo_t* cr) {
        sources[i](cr);
        cairo_set_line_width(cr, 9);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Zigzag(cr, 31, 25, 130);
      };
      ExpectSeamless(Compare(setUp, [](cairo_t* cr) { StrokeInPieces(cr, 2); }, onWhite),
                     "source " + std::to_string(i) + (onWhite ? " on white" : " on transparent"));
    }
}

// A pattern of many lengths, an odd count of them: one period holds more
// dashes and gaps than a cut looks ahead for a gap wide enough.
std::vector<double> ManyLengths() {
  std::vector<double> lengths;
  for (int i = 0; i < 301; ++i) lengths.push_back(i % 5 == 0 ? 0.002 : 1 + i % 7);
  return lengths;
}

// Dashes carry on across the seams, whatever their ends, with an offset
// an odd count of lengths, dashes of no length (dots with round ends), and
// patterns of many lengths.
TEST(LongStroke, DashesCarryOnAcrossPieces) {
  const std::vector<double> patterns[] = {{7, 3}, {11, 4, 2}, {0.5, 4.5}, {0, 4}, ManyLengths()};
  for (const Style& style : kStyles)
    for (const auto& pattern : patterns)
      for (int perPiece : {1, 3, 8}) {
        const auto setUp = Styled(style, 3, [&](cairo_t* cr) {
          cairo_set_dash(cr, pattern.data(), static_cast<int>(pattern.size()), 4.5);
          Zigzag(cr, 41, 25, 130);
        });
        const Difference d = Compare(setUp, [&](cairo_t* cr) { StrokeInPieces(cr, perPiece); });
        const std::string what = std::string(style.Name) + ", " + std::to_string(pattern.size()) +
                                 " lengths from " + std::to_string(pattern[0]) + ", pieces of " +
                                 std::to_string(perPiece);
        if (pattern[0] == 0 && style.Cap == CAIRO_LINE_CAP_BUTT)
          EXPECT_EQ(d.Max, 0) << what;  // dashes of no length with flat ends draw nothing
        else
          ExpectSeamless(d, what);
      }
}

// A wavy line of cubic curves, arcs and a few straight stretches, in a
// turned and unevenly scaled space: dashes are measured along the lines
// cairo flattens the curves into, in user space.
void Waves(cairo_t* aCairo) {
  cairo_translate(aCairo, 120, 80);
  cairo_rotate(aCairo, 0.2);
  cairo_scale(aCairo, 1.1, 0.8);
  cairo_translate(aCairo, -120, -80);
  cairo_move_to(aCairo, 10, 60);
  for (int i = 0; i < 24; ++i) {
    const double x = 10 + i * 9;
    if (i % 7 == 3)
      cairo_line_to(aCairo, x + 9, 60 + (i % 2) * 20);
    else if (i % 5 == 4)
      cairo_arc(aCairo, x + 4.5, 60 + (i % 2) * 20, 4.5, M_PI, 2 * M_PI);
    else
      cairo_curve_to(aCairo, x + 2, 20, x + 7, 130, x + 9, 60 + (i % 2) * 20);
  }
}

// A closed ring of curves and lines round the middle of the surface.
void Ring(cairo_t* aCairo) {
  cairo_move_to(aCairo, 190, 80);
  for (int i = 1; i <= 30; ++i) {
    const double a = i * 2 * M_PI / 30, r = i % 2 ? 55 : 70;
    const double x = 120 + 70 * std::cos(a), y = 80 + r * std::sin(a);
    if (i % 6 == 0)
      cairo_line_to(aCairo, x, y);
    else
      cairo_curve_to(aCairo, 120 + 90 * std::cos(a - 0.15), 80 + 75 * std::sin(a - 0.15), x - 4, y + 4, x, y);
  }
  cairo_close_path(aCairo);
}

// Dashes along curves carry on across the seams as along lines.
TEST(LongStroke, DashesAlongCurvesCarryOnAcrossPieces) {
  const std::vector<double> patterns[] = {{7, 3}, {11, 4, 2}, {0, 4}, ManyLengths()};
  for (const Style& style : kStyles)
    for (const auto& pattern : patterns)
      for (int perPiece : {1, 4}) {
        int strokes = 0;
        const auto setUp = Styled(style, 3, [&](cairo_t* cr) {
          cairo_set_dash(cr, pattern.data(), static_cast<int>(pattern.size()), 2.5);
          Waves(cr);
        });
        const Difference d = Compare(setUp, [&](cairo_t* cr) { strokes = StrokeInPieces(cr, perPiece); });
        const std::string what = std::string(style.Name) + ", " + std::to_string(pattern.size()) +
                                 " lengths from " + std::to_string(pattern[0]) + ", pieces of " +
                                 std::to_string(perPiece);
        EXPECT_GT(strokes, 3) << what;
        if (pattern[0] == 0 && style.Cap == CAIRO_LINE_CAP_BUTT)
          EXPECT_EQ(d.Over32, 0) << what;  // nothing but cairo's slivers where a dash of no length meets a corner
        else
          ExpectSeamless(d, what);
      }
}

// A closed dashed subpath keeps its dashes where the whole stroke has
// them, whichever way its start falls: in a gap, on a dash that ends
// there, or on a dash that runs on round it and meets the first in a join.
// Along the zigzag some offsets end a dash a thousandth of a unit short of
// a corner, where cairo ends it at the corner and caps it there: a piece
// cut in a line must take the dashes up so that they reach the corner as
// in the whole stroke, though its start is moved onto cairo's grid.
TEST(LongStroke, ClosedDashedSubpathsKeepTheirStart) {
  const std::vector<double> patterns[] = {{9, 4}, {8, 3, 2}};
  const std::function<void(cairo_t*)> shapes[] = {Ring, [](cairo_t* cr) {
                                                    Zigzag(cr, 41, 25, 130);
                                                    cairo_close_path(cr);
                                                  }};
  for (const Style& style : kStyles)
    for (const auto& pattern : patterns)
      for (size_t shape = 0; shape < std::size(shapes); ++shape)
        for (double offset = 0; offset < 26; offset += 1.5) {
          int strokes = 0;
          const auto setUp = Styled(style, 4, [&](cairo_t* cr) {
            cairo_set_dash(cr, pattern.data(), static_cast<int>(pattern.size()), offset);
            shapes[shape](cr);
          });
          const Difference d = Compare(setUp, [&](cairo_t* cr) { strokes = StrokeInPieces(cr, 3); });
          const std::string what = std::string(style.Name) + ", " + std::to_string(pattern.size()) +
                                   " lengths, shape " + std::to_string(shape) + ", offset " + std::to_string(offset);
          EXPECT_GT(strokes, 3) << what;
          ExpectSeamless(d, what);
        }
}

// Translucent dashes along curves are laid down once.
TEST(LongStroke, TranslucentDashedCurves) {
  static const double pattern[] = {6, 2};
  for (bool onWhite : {true, false}) {
    const auto setUp = [](cairo_t* cr) {
      cairo_set_source_rgba(cr, 0.8, 0.1, 0.1, 0.5);
      cairo_set_line_width(cr, 5);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_dash(cr, pattern, 2, 1);
      Waves(cr);
      cairo_new_sub_path(cr);
      cairo_identity_matrix(cr);
      Ring(cr);
    };
    ExpectSeamless(Compare(setUp, [](cairo_t* cr) { StrokeInPieces(cr, 2); }, onWhite),
                   onWhite ? "on white" : "on transparent");
  }
}

// What the pieces cannot reproduce is drawn whole: operators other than
// OVER, and a closed dashed subpath whose dashes end right where it
// starts (a 200 by 100 rectangle of unit steps, with a period of 10),
// where cairo's own rounding decides whether the last dash and the first
// meet in a join.
TEST(LongStroke, WhatCannotBeCutStaysWhole) {
  static const double dashes[] = {5, 5};
  const std::function<void(cairo_t*)> setUps[] = {
      [](cairo_t* cr) {
        cairo_set_line_width(cr, 3);
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_move_to(cr, 20, 20);
        for (int i = 1; i < 600; ++i) {
          const int x = i < 200 ? i : i < 300 ? 200 : i < 500 ? 500 - i : 0;
          const int y = i < 200 ? 0 : i < 300 ? i - 200 : i < 500 ? 100 : 600 - i;
          cairo_line_to(cr, 20 + x, 20 + y);
        }
        cairo_close_path(cr);
      },
      [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0, 0.5, 0, 0.7);
        cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
        cairo_set_line_width(cr, 6);
        Zigzag(cr, 41, 25, 130);
      },
  };
  for (const auto& setUp : setUps) {
    int strokes = 0;
    EXPECT_EQ(Compare(setUp, [&](cairo_t* cr) { strokes = StrokeInPieces(cr, 2); }).Max, 0);
    EXPECT_EQ(strokes, 1);
  }
}

// Stroke cuts only a path long and dense enough to pay, and draws it like
// the whole stroke: a noisy data line whose every row crosses thousands of
// segments, and a short line it leaves exactly as it was.
TEST(LongStroke, StrokeCutsOnlyCostlyPaths) {
  const auto noisy = [](int aPoints) {
    return [aPoints](cairo_t* cr) {
      cairo_set_source_rgb(cr, 0, 0, 1);
      cairo_set_line_width(cr, 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      unsigned seed = 12345;
      for (int i = 0; i < aPoints; ++i) {
        seed = seed * 1103515245 + 12345;
        const double x = 5 + i * (kWidth - 10.0) / (aPoints - 1), y = 30 + (seed >> 16) % 100;
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
      }
    };
  };
  ExpectSeamless(Compare(noisy(kLongStrokeSegments * 4), [](cairo_t* cr) { Stroke(cr); }), "long");
  EXPECT_EQ(Compare(noisy(kLongStrokeSegments / 2), [](cairo_t* cr) { Stroke(cr); }).Max, 0);
}

}  // namespace
}  // namespace vekt::platform::cairo
