#pragma once
// The base of the filter primitive elements (fe...).
//
// Adding a primitive:
//  1. Derive the element class from TSVGFilterCustom and the primitive's
//     interface in Common/Core/IntfPaintServers.h (or ISVGFilterPrimitive
//     when it has none), in a .h/.cpp pair of its own in this folder.
//  2. Override AfterConstruction (call the base, then SetElementType) and
//     AttributeDataType (own attributes first, then the base's).
//  3. Override GetFilterOutputIndirect. The base calls it at most once
//     per evaluation (TFilterEvaluation, FilterEvaluation.h), with
//     aSubRegion set to SubRegion, and keeps what it answers in the
//     evaluation. The override resolves its inputs with GetFilterInput
//     (return False when one cannot be obtained), creates the output with
//     CreateOutputBuffer (or CreateOutputRenderBuffer to draw into it) over
//     its output region, which it leaves in aSubRegion, hands the buffer
//     out in aOutBuffer and returns the result of the operation it calls
//     on RenderContext(aRoot). Flood.cpp is the smallest example.
//  4. Two-input primitives override CalcSubRegion to unite the node
//     subregions of both inputs (CalcNodeSubregion of in and of in2).
//  5. Bind the tag in RegisterFilterElements (Filters.cpp).
// The output colour space of most primitives is InterpolationColorSpace:
// color-interpolation-filters of the primitive's own computed style.
// Helpers for parameters in user units: PrimitiveScale gives the factors
// that turn a primitive's lengths into device pixels of its buffers, with
// the object's bounding box for objectBoundingBox primitive units. Every
// helper reads the evaluation it is handed, never state of its own. Inputs
// need no colour conversion of their own: each render context operation
// converts its inputs to the output buffer's colour space and
// premultiplication on mapped copies.

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Filters/FilterEvaluation.h"

namespace vekt {

class TSVGFilterPrimitive : public TSVGElement, public virtual ISVGFilterPrimitive {
 public:
  using TSVGElement::TSVGElement;

  // Dimensions are undefined when absent; names are empty.
  TSVGDimension GetHeight() override;
  std::string GetInName() override;
  std::string GetResultName() override;
  TSVGDimension GetWidth() override;
  TSVGDimension GetX() override;
  TSVGDimension GetY() override;
  void SetHeight(const TSVGDimension& aValue) override;
  void SetInName(const std::string& aValue) override;
  void SetResultName(const std::string& aValue) override;
  void SetWidth(const TSVGDimension& aValue) override;
  void SetX(const TSVGDimension& aValue) override;
  void SetY(const TSVGDimension& aValue) override;

  // The primitive's result in aEval, computed on the first request; False
  // when it produces nothing or is not one of aEval's primitives.
  bool GetFilterOutput(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                       RefPtr<ISVGBuffer>& aOutBuffer);
  // The subregion in aEval, computed by CalcSubRegion on the first request.
  TSVGRect SubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot);

  // The node subregion of the primitive's in.
  virtual TSVGRect CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot);

  // How far from its own place, in device pixels along each axis, an output
  // pixel reads its inputs (or its edges differ from the same pixels of a
  // larger buffer): a region cut to the visible area keeps this much more
  // of it around, so that the pixels shown come out as over the whole
  // region. kReachesAnywhere when a pixel may read an input anywhere. 0
  // here: the primitive reads each input at the pixel it writes.
  virtual TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot);
  // The names of the inputs the primitive reads (in, in2, its merge
  // nodes' in), as GetFilterInput resolves them: the evaluation gives up a
  // result once the last primitive that names it has run. Its in here.
  virtual std::vector<std::string> InputNames();
  static constexpr TSVGPoint kReachesAnywhere{std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::infinity()};

  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  // Computes the output; called at most once per evaluation. False here.
  virtual bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                       RefPtr<ISVGBuffer>& aOutBuffer);

  // Resolves an input name (in, in2, a merge node's in): a standard input
  // keyword, the nearest earlier primitive with that result, the previous
  // primitive for an empty name, else SourceGraphic. aInRegion receives
  // the input's region. aResultRegion, when given, receives the region of
  // the result read, undefined for a standard input (whose aInRegion
  // already holds this primitive's x, y, width and height). False when no
  // buffer could be obtained.
  bool GetFilterInput(TFilterEvaluation& aEval, ISVGRoot* aRoot, const std::string& aInName,
                      RefPtr<ISVGBuffer>& aInBuffer, TSVGRect& aInRegion, TSVGRect* aResultRegion = nullptr);
  // The region a two-input primitive's missing x, y, width and height come
  // from, given the regions GetFilterInput gave as aResultRegion: the
  // effects region when either input is a standard input, else the two
  // results' regions together.
  TSVGRect TwoInputDefaultRegion(TFilterEvaluation& aEval, const TSVGRect& aInResult, const TSVGRect& aIn2Result);
  // The same for a primitive whose output covers its own subregion: the
  // x, y, width and height it gives bound the output also when it reads
  // another primitive (those it leaves out take that primitive's
  // subregion, as SubRegion does).
  bool GetFilterInput(TFilterEvaluation& aEval, ISVGRoot* aRoot, const std::string& aInName,
                      RefPtr<ISVGBuffer>& aInBuffer);
  // The subregion of this primitive given the input aInName: its own x, y,
  // width and height in the filter's primitive units, missing ones taken
  // from the referenced primitive's subregion (not for feTile, feImage and
  // feTurbulence) or else the effects region.
  TSVGRect CalcNodeSubregion(TFilterEvaluation& aEval, ISVGRoot* aRoot, const std::string& aInName);
  // Its own x, y, width and height over aFallback; a negative width or
  // height gives an empty extent.
  TSVGRect OwnRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot, const TSVGRect& aFallback);
  // Output buffers over aRect clipped to the area computed, on the root's
  // current render buffer, counted against the render's budget. A render
  // buffer has a context to draw into.
  RefPtr<ISVGBuffer> CreateOutputBuffer(TFilterEvaluation& aEval, ISVGRoot* aRoot, const TSVGRect& aRect,
                                        TSVGColorSpace aColorSpace, bool aPremultiplied);
  RefPtr<ISVGRenderBuffer> CreateOutputRenderBuffer(TFilterEvaluation& aEval, ISVGRoot* aRoot,
                                                    const TSVGRect& aRect, TSVGColorSpace aColorSpace,
                                                    bool aPremultiplied);
  // The same in the format of the root's current render buffer; null
  // without one.
  RefPtr<ISVGRenderBuffer> CreateOutputRenderBuffer(TFilterEvaluation& aEval, ISVGRoot* aRoot,
                                                    const TSVGRect& aRect);
  // Counts the work of the primitive's operation against the render's
  // budget before it runs (TFilterEvaluation::ReserveWork): aOwn units for
  // the operation's own loops, and the reading of each of aInputs, which the
  // operation maps whole (copied, and converted when its pixel format is not
  // aOut's) however little of it the output covers. False when it does not
  // fit: the render stops then.
  bool ReserveWork(TFilterEvaluation& aEval, ISVGRoot* aRoot, ISVGBuffer* aOut, double aOwn,
                   std::initializer_list<ISVGBuffer*> aInputs = {});
  // The color-interpolation-filters of this primitive's own computed style.
  TSVGColorSpace InterpolationColorSpace(ISVGRoot* aRoot);
  // The context the filter operations run on.
  RefPtr<ISVGRenderContext> RenderContext(ISVGRoot* aRoot);
  // The colour of a flood-color or lighting-color paint: currentColor is
  // aCurrentColor; none and paint-server references are no colour at all,
  // so they read as aInitial, the property's initial colour.
  static TAlphaColor PaintAsColor(const TSVGPaint& aPaint, TAlphaColor aCurrentColor, TAlphaColor aInitial);
  // Factors from the primitive's user lengths to device pixels of the
  // current render buffer, including the object's box size in
  // objectBoundingBox primitive units.
  TSVGPoint PrimitiveScale(TFilterEvaluation& aEval, ISVGRoot* aRoot);
  // A displacement in the primitive's user units as a displacement in device
  // pixels: unlike PrimitiveScale's factors it keeps the direction a
  // mirroring or rotating transform gives it.
  TSVGPoint PrimitiveVector(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGPoint aVector);
  // A number list attribute of this primitive; empty when absent or invalid.
  TSVGNumberArray NumberArrayAttribute(const std::string& aName);
  void SetNumberAttribute(const std::string& aName, double aValue);
  void SetNumberArrayAttribute(const std::string& aName, const TSVGNumberArray& aValue);
};

// The base of every concrete primitive class; no behaviour of its own.
class TSVGFilterCustom : public TSVGFilterPrimitive {
 public:
  using TSVGFilterPrimitive::TSVGFilterPrimitive;
};

// The device pixels a buffer covers.
double BufferPixels(ISVGBuffer& aBuffer);

// Units of filter work (TFilterEvaluation::ReserveWork) of reading an input
// into an output of another pixel format, for each pixel: un-premultiplied,
// looked up in a colour table and premultiplied again, on top of the copy.
inline constexpr double kConvertWork = 3;

// The standard input an in name names; fiFilterPrimitiveReference for any
// other text. Keywords are case-sensitive.
TSVGFilterIn ParseFilterIn(const std::string& aName);

}  // namespace vekt
