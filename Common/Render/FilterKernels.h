#pragma once
// Per-pixel and two-input filter kernels over mapped pixel maps.
//
// A kernel borrows its maps, is created, run once with Execute and freed by
// its caller. It works on the bytes as the caller mapped them (colour space
// and premultiplication are chosen before it runs). Input and output maps
// may have different logical sizes: every walk clips to the part of the
// output an input covers and never reads or writes outside a map's logical
// size.

#include <functional>

#include "Common/Core/Enumerations.h"
#include "Common/Core/Types.h"
#include "Common/Render/MapData.h"
#include "Common/Render/PixelMath.h"

namespace vekt::render {

// Generic per-pixel callbacks; x and y are the output column and row.
using TProcCoverCopy = std::function<void(const TSVGPixelRec* PIn, TSVGPixelRec* POut, int x, int y)>;
using TProcCoverClear = std::function<void(TSVGPixelRec* POut, int x, int y)>;
using TProcCoverCombine =
    std::function<void(const TSVGPixelRec* PIn1, const TSVGPixelRec* PIn2, TSVGPixelRec* POut, int x, int y)>;

class TSVGCustomFilter {
 public:
  TSVGCustomFilter();
  virtual ~TSVGCustomFilter() = default;
  TSVGCustomFilter(const TSVGCustomFilter&) = delete;
  TSVGCustomFilter& operator=(const TSVGCustomFilter&) = delete;

  virtual void Init() {}
  virtual void Execute() = 0;

 protected:
  // Writes transparent black.
  static void ProcClear(TSVGPixelRec* POut, int x, int y);

  TProcCoverClear FProcClear;
};

// One input: output pixel (x, y) reads input pixel (x + P.X, y + P.Y);
// output pixels the input does not cover are cleared (a null clear callback
// keeps the default, transparent black).
class TSVGFilterCoverArea : public TSVGCustomFilter {
 public:
  TSVGFilterCoverArea(const TSVGMapData& aMapIn, TProcCoverCopy aProcCopy, TProcCoverClear aProcClear, TPoint aP,
                      TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  TSVGFilterCoverArea(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut);
  // The cover walk with inlined per-pixel operations (defined in the .cpp,
  // used by the kernels there).
  template <class CopyOp, class ClearOp>
  void Walk(CopyOp copyOp, ClearOp clearOp);

  const TSVGMapData* FMapIn;
  TSVGMapData* FMapOut;
  TPoint FP;
  TProcCoverCopy FProcCopy;
};

// Two inputs with one origin each: combined where both cover an output
// pixel, copied where one does, cleared where neither does, inside the box
// spanned by both covered ranges; pixels outside that box are unchanged.
class TSVGFilterCoverAreas : public TSVGCustomFilter {
 public:
  TSVGFilterCoverAreas(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2, TProcCoverCombine aProcCombine,
                       TProcCoverCopy aProcCopy, TProcCoverClear aProcClear, TPoint aP1, TPoint aP2,
                       TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  TSVGFilterCoverAreas(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2, TPoint aP1, TPoint aP2,
                       TSVGMapData& aMapOut);
  template <class CombineOp, class CopyOp, class ClearOp>
  void Walk(CombineOp combineOp, CopyOp copyOp, ClearOp clearOp);

  const TSVGMapData* FMapIn1;
  const TSVGMapData* FMapIn2;
  TSVGMapData* FMapOut;
  TPoint FP1;
  TPoint FP2;
  TProcCoverCopy FProcCopy;
  TProcCoverCombine FProcCombine;
};

class TSVGFilterCopy : public TSVGFilterCoverArea {
 public:
  TSVGFilterCopy(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut);
  void Execute() override;
};

// Keeps alpha only: (0, 0, 0, A).
class TSVGFilterCopyAlpha : public TSVGFilterCoverArea {
 public:
  TSVGFilterCopyAlpha(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut);
  void Execute() override;
};

// A 4 x 5 colour matrix (rows R, G, B, A; columns r, g, b, a, offset). A
// matrix of any length other than 20 leaves the output unchanged.
class TSVGFilterColorMatrix : public TSVGFilterCoverArea {
 public:
  TSVGFilterColorMatrix(const TSVGMapData& aMapIn, const TSVGNumberArray& aMatrix, TPoint aP, TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  TSVGNumberArray FMatrix;
  double a00 = 0, a01 = 0, a02 = 0, a03 = 0, a04 = 0;
  double a10 = 0, a11 = 0, a12 = 0, a13 = 0, a14 = 0;
  double a20 = 0, a21 = 0, a22 = 0, a23 = 0, a24 = 0;
  double a30 = 0, a31 = 0, a32 = 0, a33 = 0, a34 = 0;
};

// The colour rows of a 20-value matrix without its offsets; alpha is kept.
class TSVGFilterColorMatrix3x4 : public TSVGFilterCoverArea {
 public:
  void Execute() override;

 protected:
  TSVGFilterColorMatrix3x4(const TSVGMapData& aMapIn, TSVGNumberArray aMatrix, TPoint aP, TSVGMapData& aMapOut);

  TSVGNumberArray FMatrix;
  double a00 = 0, a01 = 0, a02 = 0, a03 = 0;
  double a10 = 0, a11 = 0, a12 = 0, a13 = 0;
  double a20 = 0, a21 = 0, a22 = 0, a23 = 0;
};

class TSVGFilterSaturate : public TSVGFilterColorMatrix3x4 {
 public:
  TSVGFilterSaturate(const TSVGMapData& aMapIn, double aSaturation, TPoint aP, TSVGMapData& aMapOut);
};

// aDegrees is the hue rotation angle in degrees.
class TSVGFilterHueRotate : public TSVGFilterColorMatrix3x4 {
 public:
  TSVGFilterHueRotate(const TSVGMapData& aMapIn, double aDegrees, TPoint aP, TSVGMapData& aMapOut);
};

// Luminance of the input as alpha: (0, 0, 0, L).
class TSVGFilterLuminanceToAlpha : public TSVGFilterCoverArea {
 public:
  TSVGFilterLuminanceToAlpha(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut);
  void Execute() override;
};

// Scales every byte of the output pixel already present by the input's
// luminance.
class TSVGFilterLuminanceToAlphaMask : public TSVGFilterCoverArea {
 public:
  TSVGFilterLuminanceToAlphaMask(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut);
  void Execute() override;
};

// Component transfer: each byte through its channel's table.
class TSVGFilterCompTrans : public TSVGFilterCoverArea {
 public:
  TSVGFilterCompTrans(const TSVGMapData& aMapIn, const TSVGPixelConvTable& aTableA,
                      const TSVGPixelConvTable& aTableB, const TSVGPixelConvTable& aTableG,
                      const TSVGPixelConvTable& aTableR, TPoint aP, TSVGMapData& aMapOut,
                      bool aTransparentIsBlack = true);
  void Execute() override;

 protected:
  // A pixel without alpha is read as transparent black, whatever straight
  // colour bytes it still holds. Off only for a step of a chain that has
  // already cleared them and may have written colour to such pixels since.
  bool FTransparentIsBlack;
  TSVGPixelConvTable FTableR;
  TSVGPixelConvTable FTableG;
  TSVGPixelConvTable FTableB;
  TSVGPixelConvTable FTableA;
};

// Displacement map: the walk's input is the displacement map (origin
// aPDisplacement); each output pixel samples the image bilinearly at its
// own position (plus aPImage) shifted by (channel / 255 - 0.5) * scale.
// Image pixels outside the image's logical size read as transparent black.
class TSVGFilterPixelShift : public TSVGFilterCoverArea {
 public:
  TSVGFilterPixelShift(const TSVGMapData& aMapImage, TSVGColorComponent aYChannel, TSVGColorComponent aXChannel,
                       double aScale, TPoint aPDisplacement, TPoint aPImage, const TSVGMapData& aMapDisplacement,
                       TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  int FWidth;
  int FHeight;
  double FScale;
  TSVGColorComponent FXChannel;
  TSVGColorComponent FYChannel;
  TPoint FPImage;
  const TSVGPixelRecArray* FPSrce;
};

class TSVGFilterBlend : public TSVGFilterCoverAreas {
 public:
  TSVGFilterBlend(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2, TSVGBlendMode aBlendMode, TPoint aP1,
                  TPoint aP2, TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  TSVGBlendMode FBlendMode;
};

class TSVGFilterComposite : public TSVGFilterCoverAreas {
 public:
  TSVGFilterComposite(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2, TSVGCompositeOperator aOperator,
                      double aK1, double aK2, double aK3, double aK4, TPoint aP1, TPoint aP2,
                      TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  TSVGCompositeOperator FOperator;
  double FK1;
  double FK2;
  double FK3;
  double FK4;
};

// Component-transfer table builders; every entry goes through ClampToByte.
void SVGCompTransTableInitIdentity(TSVGPixelConvTable& aTable) noexcept;
// Piecewise linear through the values; fewer than two values: an empty list
// is the identity and a single value a constant.
void SVGCompTransTableInitTable(TSVGPixelConvTable& aTable, const TSVGNumberArray& aValues) noexcept;
// Step function over the values; an empty list is the identity.
void SVGCompTransTableInitDiscrete(TSVGPixelConvTable& aTable, const TSVGNumberArray& aValues) noexcept;
void SVGCompTransTableInitLinear(TSVGPixelConvTable& aTable, double aSlope, double aIntercept) noexcept;
void SVGCompTransTableInitGamma(TSVGPixelConvTable& aTable, double aAmplitude, double aExponent,
                                double aOffset) noexcept;

}  // namespace vekt::render
