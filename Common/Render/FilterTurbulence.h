#pragma once
// The Perlin turbulence / fractal noise source of feTurbulence, as the SVG
// reference code defines it (random generator, lattice, gradients,
// stitching and octave sum).

#include <array>
#include <cstdint>

#include "Common/Render/MapData.h"

namespace vekt::render {

class TSVGTurbulenceBuffer : public TSVGPixelBufferTransform {
 public:
  static constexpr int kLatticeSize = 256;
  static constexpr int kLatticeEntries = 2 * kLatticeSize + 2;
  // Octaves beyond this add less than 2^-32 of a level; the bound keeps a
  // hostile octave count from costing time.
  static constexpr int kMaxOctaves = 32;

  // An empty source: no tables, every sample 0 until a seed is set.
  TSVGTurbulenceBuffer() noexcept;
  TSVGTurbulenceBuffer(int aSeed, double aBaseFreqX, double aBaseFreqY, int aOctaves, bool aFractalSum,
                       bool aStitching, double aTileX, double aTileY, double aTileWidth, double aTileHeight);

  // Always 0: the generic samplers of the base class see nothing; consumers
  // read PixelOut.
  TAlphaColor GetPixel(int aX, int aY) const override;

  // The noise pixel at a point, not premultiplied: R, G, B, A from the four
  // channels' sums (fractal noise (sum * 255 + 255) / 2, turbulence
  // sum * 255).
  TSVGPixelRec CalcPixelOut(double aX, double aY) const;
  // The same inside the bounds rectangle (left and top inclusive), else 0.
  TSVGPixelRec CalcPixelOutClamped(double aX, double aY) const;
  // The octave sum of one channel (0 R, 1 G, 2 B, 3 A).
  double Calc(int aChannel, double aX, double aY) const;

  void SetSeed(int aValue);
  void SetBaseFreqX(double aValue);
  void SetBaseFreqY(double aValue);
  void SetStiching(bool aValue);
  void SetTileX(double aValue);
  void SetTileY(double aValue);
  void SetTileWidth(double aValue);
  void SetTileHeight(double aValue);
  void SetOctaves(int aValue) noexcept { FOctaves = aValue; }
  void SetFractalSum(bool aValue) noexcept { FFractalSum = aValue; }
  void SetBoundsRect(const TSVGRect& aValue) noexcept { FBoundsRect = aValue; }

  double GetAdjBaseFreqX() const noexcept { return FAdjBaseFreqX; }
  double GetAdjBaseFreqY() const noexcept { return FAdjBaseFreqY; }

 private:
  struct TStitch {
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t WrapX = 0;
    int64_t WrapY = 0;
  };
  struct TGradient {
    double X = 0;
    double Y = 0;
  };

  void Init(int aSeed);
  void CalcAdjBaseFreq();
  double Noise2(int aChannel, double aX, double aY, const TStitch* aStitch) const;

  int FSeed = 0;
  std::array<int, kLatticeEntries> FLatticeSelector{};
  std::array<std::array<TGradient, kLatticeEntries>, 4> FGradient{};
  bool FInitialized = false;
  double FBaseFreqX = 0;
  double FBaseFreqY = 0;
  double FAdjBaseFreqX = 0;
  double FAdjBaseFreqY = 0;
  int FOctaves = 0;
  bool FFractalSum = false;
  bool FStitching = false;
  double FTileX = 0;
  double FTileY = 0;
  double FTileWidth = 0;
  double FTileHeight = 0;
  TStitch FStitch;
  TSVGRect FBoundsRect;
};

}  // namespace vekt::render
