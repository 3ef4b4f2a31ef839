#pragma once
// Convolution of a mapped pixel map with a kernel matrix.

#include <functional>

#include "Common/Core/Enumerations.h"
#include "Common/Core/ValueArrays.h"
#include "Common/Render/FilterKernels.h"

namespace vekt::render {

// Called for every kernel cell that reads a source pixel; aM is the index
// into the kernel matrix (rotated by 180 degrees, as SVG specifies).
using TProcConvolveKernel = std::function<void(const TSVGPixelRec* PIn, int aM)>;
// Called once per output pixel after its cells, with the source pixel at
// the output position.
using TProcConvolvePixel = std::function<void(const TSVGPixelRec* PIn, TSVGPixelRec* POut)>;

// A walk visiting more kernel cells than this (order x W x H) would take
// many seconds; a hostile document must not stall the renderer with it.
inline constexpr double kMaxConvolveCells = 1 << 30;

// The convolution walk over W x H = the part both logical sizes share. It
// does nothing unless the order is at least 1 and at most W x H, the
// target lies inside the order and the cost stays within kMaxConvolveCells. Kernel cells outside W x H follow the edge
// mode: emDuplicate clamps to the edge, emWrap wraps around once and
// emNone skips the cell. Output pixels outside W x H are left unchanged.
class TSVGFilterConvolve : public TSVGCustomFilter {
 public:
  TSVGFilterConvolve(const TSVGMapData& aMapIn, TProcConvolveKernel aProcKernel, TProcConvolvePixel aProcPixel,
                     TSVGEdgeMode aEdgeMode, int aTargetY, int aTargetX, int aOrderY, int aOrderX,
                     TSVGMapData& aMapOut);
  void Execute() override;
  // Whether the orders, target and map sizes let the walk run.
  bool CanRun() const noexcept;
  // Whether the walk would visit more than kMaxConvolveCells kernel cells.
  bool OverBudget() const noexcept;

 protected:
  TSVGFilterConvolve(const TSVGMapData& aMapIn, TSVGEdgeMode aEdgeMode, int aTargetY, int aTargetX, int aOrderY,
                     int aOrderX, TSVGMapData& aMapOut);
  // The walk with inlined callbacks (defined in the .cpp).
  template <class KernelOp, class PixelOp>
  void Walk(KernelOp aKernelOp, PixelOp aPixelOp);

  const TSVGMapData* FMapIn;
  TSVGMapData* FMapOut;
  int FOrderX;
  int FOrderY;
  int FTargetX;
  int FTargetY;
  TSVGEdgeMode FEdgeMode;
  TProcConvolvePixel FProcPixel;
  TProcConvolveKernel FProcKernel;
};

// The feConvolveMatrix kernel. Colour bytes are clamped to the output alpha
// (or to 255 with aPreserveAlpha, which keeps the source's alpha). A kernel
// matrix whose length is not orderX x orderY does nothing, and a divisor of
// 0 (or NaN) counts as 1.
class TSVGFilterConvolveMatrix : public TSVGFilterConvolve {
 public:
  TSVGFilterConvolveMatrix(const TSVGMapData& aMapIn, bool aPreserveAlpha, TSVGEdgeMode aEdgeMode, int aTargetY,
                           int aTargetX, double aBias, double aDivisor, int aOrderY, int aOrderX,
                           const TSVGNumberArray& aKernelMatrix, TSVGMapData& aMapOut);
  void Execute() override;
  // The walk's conditions and a matrix of orderX x orderY values.
  bool CanRun() const noexcept;

 protected:
  void ProcKernel(const TSVGPixelRec* PIn, int aM) noexcept;
  void ProcPixel(const TSVGPixelRec* PIn, TSVGPixelRec* POut) noexcept;

  TSVGNumberArray FKernelMatrix;
  double FDivisor;
  double FBias;
  bool FPreserveAlpha;
  double FR = 0;
  double FG = 0;
  double FB = 0;
  double FA = 0;
  double FBias255;
};

}  // namespace vekt::render
