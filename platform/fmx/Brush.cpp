/*
 * Builds one matrix from scale, skew, rotation and translation, applied to a point in that order;
 * RotationAngle is converted to radians.
 */
#include "platform/fmx/Brush.h"

#include <numbers>

namespace vekt::platform::fmx {

TMatrix TRotatedTransform::Matrix() const noexcept {
  TMatrix skew;
  skew.m21 = Skew.X;
  skew.m12 = Skew.Y;
  return TMatrix::CreateScaling(Scale.X, Scale.Y) * skew *
         TMatrix::CreateRotation(RotationAngle * std::numbers::pi_v<float> / 180) *
         TMatrix::CreateTranslation(Position.X, Position.Y);
}

}  // namespace vekt::platform::fmx
