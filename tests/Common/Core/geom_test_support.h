/*
 * Lets GoogleTest describe a failed geometry check in numbers. The PrintTo overloads sit in vekt,
 * the namespace of the records, because GoogleTest finds them by argument-dependent lookup; the
 * Near functions use them through PrintToString to show both operands. Their AssertionResult is
 * made to be wrapped in EXPECT_TRUE, which prints the attached message.
 */
#pragma once
// Readable failure output and tolerant comparisons for the geometry records.

#include <gtest/gtest.h>

#include <ostream>

#include "Common/Core/GeomTypes.h"

namespace vekt {

inline void PrintTo(const TSVGPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

inline void PrintTo(const TSVGRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

inline void PrintTo(const TSVGMatrix& m, std::ostream* os) {
  *os << "[" << m.m11 << " " << m.m12 << " " << m.m13 << " | " << m.m21 << " " << m.m22 << " " << m.m23 << " | "
      << m.m31 << " " << m.m32 << " " << m.m33 << "]";
}

inline ::testing::AssertionResult RectNear(const TSVGRect& actual, const TSVGRect& expected, double tol = 1e-9) {
  // The tolerance is absolute and applies per edge, with the limit itself included, so a tol of 0
  // asks for equal values.
  const bool ok = std::fabs(actual.Left - expected.Left) <= tol && std::fabs(actual.Top - expected.Top) <= tol &&
                  std::fabs(actual.Right - expected.Right) <= tol &&
                  std::fabs(actual.Bottom - expected.Bottom) <= tol;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not near "
                                       << ::testing::PrintToString(expected);
}

inline ::testing::AssertionResult MatrixNear(const TSVGMatrix& actual, const TSVGMatrix& expected,
                                             double tol = 1e-9) {
  // Negating <= rather than testing with > makes a NaN element fail, since ordered comparisons
  // with NaN are false. The first element that is off ends the check.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(actual.M(r, c) - expected.M(r, c)) <= tol))
        return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not near "
                                             << ::testing::PrintToString(expected);
  return ::testing::AssertionSuccess();
}

// Compares the coordinates separately, not the distance: an offset of tol in both X and Y still
// passes.
inline ::testing::AssertionResult PointNear(const TSVGPoint& actual, const TSVGPoint& expected, double tol = 1e-9) {
  if (std::fabs(actual.X - expected.X) <= tol && std::fabs(actual.Y - expected.Y) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not near "
                                       << ::testing::PrintToString(expected);
}

}  // namespace vekt
