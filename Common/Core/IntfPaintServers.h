/*
 * Splits most paint-server, filter and font elements into two kinds of operation: accessors for
 * what the element itself carries, and operations taking an ISVGRoot that need the document around
 * it, such as values inherited through href. Painting code turns a gradient into a brush with
 * CreateBrush, has a pattern paint its own tiles, and runs a filter with Apply over its effects
 * region. SVG fonts work in pairs: a face answers for matching and metrics, its font holds the
 * glyphs, and glyph indices from SelectGlyphs feed the kerning and outline calls. Inheritance is
 * virtual throughout, so a class joining several interfaces shares one base, and a downcast needs
 * a query or dynamic_cast, not static_cast.
 */
#pragma once
// Element interfaces of the paint servers, clipping, masking, markers,
// filter primitives and SVG fonts. The element tree reaches these elements
// only through the operations below.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfText.h"

namespace vekt {

// One kerning rule between a first and a second glyph, each side named by glyph names or by
// characters. The sides are text that may list several entries, so matching has to split them. A
// positive k pulls the pair together: with an advance of 500 and k of 40, the second glyph starts
// at 460.
struct ISVGKern : virtual ISVGElement {
  virtual std::string GetG1() = 0;
  virtual std::string GetG2() = 0;
  virtual double GetK() = 0;
  virtual std::string GetU1() = 0;
  virtual std::string GetU2() = 0;
  virtual void SetG1(const std::string& aValue) = 0;
  virtual void SetG2(const std::string& aValue) = 0;
  virtual void SetK(double aValue) = 0;
  virtual void SetU1(const std::string& aValue) = 0;
  virtual void SetU2(const std::string& aValue) = 0;
};
// The two directions add no members; the type alone tells a horizontal rule from a vertical one.
struct ISVGHKern : virtual ISVGKern {};
struct ISVGVKern : virtual ISVGKern {};

// A step in a filter's chain, linked to others by name: one primitive's result name is what a
// later one gives as its input. In SVG a missing input name means the previous primitive's result,
// or the source graphic for the first, so the order of primitives carries meaning.
struct ISVGFilterPrimitive : virtual ISVGElement {
  virtual TSVGDimension GetHeight() = 0;
  virtual std::string GetInName() = 0;
  virtual std::string GetResultName() = 0;
  virtual TSVGDimension GetWidth() = 0;
  virtual TSVGDimension GetX() = 0;
  virtual TSVGDimension GetY() = 0;
  virtual void SetHeight(const TSVGDimension& aValue) = 0;
  virtual void SetInName(const std::string& aValue) = 0;
  virtual void SetResultName(const std::string& aValue) = 0;
  virtual void SetWidth(const TSVGDimension& aValue) = 0;
  virtual void SetX(const TSVGDimension& aValue) = 0;
  virtual void SetY(const TSVGDimension& aValue) = 0;
};

// The transfer function of one colour channel. The function type decides which values count: table
// and discrete read the table values, linear reads slope and intercept, gamma reads amplitude,
// exponent and offset. Linear with slope 0.5 and intercept 0.25 turns 0.8 into 0.65.
// FilterComponentTransfer takes one such set for each of R, G, B and A.
struct ISVGFilterFunc : virtual ISVGElement {
  virtual double GetAmplitude() = 0;
  virtual double GetExponent() = 0;
  virtual TSVGFilterFunctionType GetFunctionType() = 0;
  virtual double GetIntercept() = 0;
  virtual double GetOffset() = 0;
  virtual double GetSlope() = 0;
  virtual TSVGNumberArray GetTableValues() = 0;
  virtual void SetAmplitude(double aValue) = 0;
  virtual void SetExponent(double aValue) = 0;
  virtual void SetFunctionType(TSVGFilterFunctionType aValue) = 0;
  virtual void SetIntercept(double aValue) = 0;
  virtual void SetOffset(double aValue) = 0;
  virtual void SetSlope(double aValue) = 0;
  virtual void SetTableValues(const TSVGNumberArray& aValue) = 0;
};

// Has no values of its own, because SVG puts the channel functions in child elements.
struct ISVGFilterComponentTransfer : virtual ISVGFilterPrimitive {};

// The kernel must hold order x times order y numbers, and the target cell must lie inside it:
// order 3 needs 9 numbers and targets from 0 to 2. A divisor of 0 cannot be divided by; SVG uses
// the kernel's sum by default, or 1 when that sum is 0.
struct ISVGFilterConvolveMatrix : virtual ISVGFilterPrimitive {
  virtual double GetBias() = 0;
  virtual double GetDivisor() = 0;
  virtual TSVGEdgeMode GetEdgeMode() = 0;
  virtual TSVGNumberArray GetKernelMatrix() = 0;
  // One number serves both directions, two give columns and then rows, whereas
  // FilterConvolveMatrix wants both sizes spelled out.
  virtual TSVGNumberArray GetOrder() = 0;
  virtual bool GetPreserveAlpha() = 0;
  virtual int32_t GetTargetX() = 0;
  virtual int32_t GetTargetY() = 0;
  virtual void SetBias(double aValue) = 0;
  virtual void SetDivisor(double aValue) = 0;
  virtual void SetEdgeMode(TSVGEdgeMode aValue) = 0;
  virtual void SetKernelMatrix(const TSVGNumberArray& aValue) = 0;
  virtual void SetOrder(const TSVGNumberArray& aValue) = 0;
  virtual void SetPreserveAlpha(bool aValue) = 0;
  virtual void SetTargetX(int32_t aValue) = 0;
  virtual void SetTargetY(int32_t aValue) = 0;
};

// Moves the pixels of the first input by amounts read from two channels of the second. A channel
// value of 0.5 means no shift: with scale 20, a value of 0.75 reads 20 * (0.75 - 0.5) = 5 units
// further along.
struct ISVGFilterDisplacementMap : virtual ISVGFilterPrimitive {
  virtual std::string GetIn2Name() = 0;
  virtual double GetScale() = 0;
  virtual TSVGColorComponent GetXChannelSelector() = 0;
  virtual TSVGColorComponent GetYChannelSelector() = 0;
  virtual void SetIn2Name(const std::string& aValue) = 0;
  virtual void SetScale(double aValue) = 0;
  virtual void SetXChannelSelector(TSVGColorComponent aValue) = 0;
  virtual void SetYChannelSelector(TSVGColorComponent aValue) = 0;
};

// Common base that lets a lighting primitive hand out its light without knowing the kind. It has
// no operations, so the caller must find the concrete light before it can pick the matching
// render-context call.
struct ISVGFilterLightSource : virtual ISVGElement {};

// Both angles are in degrees, as SVG writes them, so trigonometric functions need them converted
// to radians first.
struct ISVGFilterDistantLight : virtual ISVGFilterLightSource {
  virtual double GetAzimuth() = 0;
  virtual double GetElevation() = 0;
  virtual void SetAzimuth(double aValue) = 0;
  virtual void SetElevation(double aValue) = 0;
};

struct ISVGFilterPointLight : virtual ISVGFilterLightSource {
  virtual double GetX() = 0;
  virtual double GetY() = 0;
  virtual double GetZ() = 0;
  virtual void SetX(double aValue) = 0;
  virtual void SetY(double aValue) = 0;
  virtual void SetZ(double aValue) = 0;
};

// The specular exponent here narrows the beam around the line to the pointed-at position. It is
// separate from the surface's exponent in ISVGFilterSpecularLighting, and
// FilterSpotSpecularLighting takes the two as different arguments.
struct ISVGFilterSpotLight : virtual ISVGFilterLightSource {
  virtual double GetLimitingConeAngle() = 0;
  virtual double GetPointsAtX() = 0;
  virtual double GetPointsAtY() = 0;
  virtual double GetPointsAtZ() = 0;
  virtual double GetSpecularExponent() = 0;
  virtual double GetX() = 0;
  virtual double GetY() = 0;
  virtual double GetZ() = 0;
  virtual void SetLimitingConeAngle(double aValue) = 0;
  virtual void SetPointsAtX(double aValue) = 0;
  virtual void SetPointsAtY(double aValue) = 0;
  virtual void SetPointsAtZ(double aValue) = 0;
  virtual void SetSpecularExponent(double aValue) = 0;
  virtual void SetX(double aValue) = 0;
  virtual void SetY(double aValue) = 0;
  virtual void SetZ(double aValue) = 0;
};

struct ISVGFilterLighting : virtual ISVGFilterPrimitive {
  // There is no setter because in SVG the light is a child element of the primitive, not an
  // attribute.
  virtual RefPtr<ISVGFilterLightSource> GetLightSource() = 0;
};

struct ISVGFilterDiffuseLighting : virtual ISVGFilterLighting {
  virtual double GetDiffuseConstant() = 0;
  virtual double GetSurfaceScale() = 0;
  virtual void SetDiffuseConstant(double aValue) = 0;
  virtual void SetSurfaceScale(double aValue) = 0;
};

// The exponent shapes the highlight on the surface: a higher one makes it smaller and sharper.
// This interface and the diffuse one each declare the surface scale, so code holding only an
// ISVGFilterLighting cannot read it.
struct ISVGFilterSpecularLighting : virtual ISVGFilterLighting {
  virtual double GetSurfaceScale() = 0;
  virtual double GetSpecularConstant() = 0;
  virtual double GetSpecularExponent() = 0;
  virtual void SetSpecularConstant(double aValue) = 0;
  virtual void SetSpecularExponent(double aValue) = 0;
  virtual void SetSurfaceScale(double aValue) = 0;
};

// Colour and opacity are style properties in SVG, which is why no accessors for them appear here.
struct ISVGFilterFlood : virtual ISVGFilterPrimitive {};

// The inputs are not interchangeable: the inherited input lies on top and the second one is the
// backdrop.
struct ISVGFilterBlend : virtual ISVGFilterPrimitive {
  virtual TSVGBlendMode GetBlendMode() = 0;
  virtual std::string GetIn2Name() = 0;
  virtual void SetBlendMode(TSVGBlendMode aValue) = 0;
  virtual void SetIn2Name(const std::string& aValue) = 0;
};

// How many values are expected depends on the type: 20 for a full matrix, one for saturate or hue
// rotation, none for luminance to alpha. The render context has a separate operation for each of
// these, so the type must be read before the values.
struct ISVGFilterColorMatrix : virtual ISVGFilterPrimitive {
  virtual TSVGColorMatrixType GetColorMatrixType() = 0;
  virtual TSVGNumberArray GetValues() = 0;
  virtual void SetColorMatrixType(TSVGColorMatrixType aValue) = 0;
  virtual void SetValues(const TSVGNumberArray& aValue) = 0;
};

// The four constants matter only for the arithmetic operator, which gives k1*a*b + k2*a + k3*b +
// k4. With k2 and k3 at 0.5 and the others 0, inputs 0.8 and 0.4 give 0.6.
struct ISVGFilterComposite : virtual ISVGFilterPrimitive {
  virtual std::string GetIn2Name() = 0;
  virtual double GetK1() = 0;
  virtual double GetK2() = 0;
  virtual double GetK3() = 0;
  virtual double GetK4() = 0;
  virtual TSVGCompositeOperator GetOperator() = 0;
  virtual void SetIn2Name(const std::string& aValue) = 0;
  virtual void SetK1(double aValue) = 0;
  virtual void SetK2(double aValue) = 0;
  virtual void SetK3(double aValue) = 0;
  virtual void SetK4(double aValue) = 0;
  virtual void SetOperator(TSVGCompositeOperator aValue) = 0;
};

// One number blurs both directions alike, while two set x and y apart: "5 0" blurs along x only.
struct ISVGFilterGaussianBlur : virtual ISVGFilterPrimitive {
  virtual TSVGNumberArray GetStdDeviation() = 0;
  virtual void SetStdDeviation(const TSVGNumberArray& aValue) = 0;
};

struct ISVGFilterImage : virtual ISVGFilterPrimitive {
  virtual TSVGMimeType GetDataMimeType() = 0;
  // A raw pointer, unlike the RefPtr results elsewhere: holding it does not keep the stream alive.
  virtual platform::rtl::TStream* GetImageData() = 0;
  virtual TSVGIri GetHRef() = 0;
  virtual TSVGPreserveAspectRatio GetPreserveAspectRatio() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual void SetDataMimeType(TSVGMimeType aValue) = 0;
  virtual void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) = 0;
};

// An input of a merge and not a primitive: it names a buffer but has no region or result. Order
// matters, since later nodes are drawn over earlier ones.
struct ISVGFilterMergeNode : virtual ISVGElement {
  virtual std::string GetInName() = 0;
  virtual void SetInName(const std::string& aValue) = 0;
};

struct ISVGFilterMerge : virtual ISVGFilterPrimitive {};

// The radius reaches to both sides of a pixel, so a radius of 2 looks at 5 pixels across. A single
// number serves both directions.
struct ISVGFilterMorphology : virtual ISVGFilterPrimitive {
  virtual TSVGMorphologyOperator GetOperator() = 0;
  virtual TSVGNumberArray GetRadius() = 0;
  virtual void SetOperator(TSVGMorphologyOperator aValue) = 0;
  virtual void SetRadius(const TSVGNumberArray& aValue) = 0;
};

// The distances follow the filter's primitive units: with bounding-box units, a dx of 0.1 on an
// object 200 wide is a shift of 20.
struct ISVGFilterOffset : virtual ISVGFilterPrimitive {
  virtual double GetDx() = 0;
  virtual double GetDy() = 0;
  virtual void SetDx(double aValue) = 0;
  virtual void SetDy(double aValue) = 0;
};

// The tile is the input primitive's subregion, and this primitive's own subregion is the area
// filled with it. Changing the input's rectangle therefore changes the repeat.
struct ISVGFilterTile : virtual ISVGFilterPrimitive {};

// Generates its picture from noise and reads no input. The seed is a double here but an int in
// FilterTurbulence, so a fractional part cannot reach the noise.
struct ISVGFilterTurbulence : virtual ISVGFilterPrimitive {
  virtual TSVGNumberArray GetBaseFrequency() = 0;
  virtual int32_t GetNumOctaves() = 0;
  virtual double GetSeed() = 0;
  virtual TSVGStitchTiles GetStitchTiles() = 0;
  virtual TSVGTurbulenceType GetTurbulenceType() = 0;
  virtual void SetBaseFrequency(const TSVGNumberArray& aValue) = 0;
  virtual void SetNumOctaves(int32_t aValue) = 0;
  virtual void SetSeed(double aValue) = 0;
  virtual void SetStitchTiles(TSVGStitchTiles aValue) = 0;
  virtual void SetTurbulenceType(TSVGTurbulenceType aValue) = 0;
};

// A filter: the attributes it inherits along its href chain, its effects
// region and its application to the current buffer. What one application
// reads and makes (inputs, results) lives in that application, not here.
struct ISVGFilter : virtual ISVGElement {
  // The link as written on this filter only; the GetRef operations are the ones that follow it.
  virtual TSVGIri GetHRef() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) = 0;
  // In SVG the link supplies primitives only to a filter that has none itself; the two lists are
  // never mixed. Keep the order, since primitives read earlier results.
  virtual std::vector<RefPtr<ISVGFilterPrimitive>> GetRefList(ISVGRoot* aRoot) = 0;
  virtual RefPtr<ISVGFilter> GetRefFilter(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefX(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefY(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefWidth(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefHeight(ISVGRoot* aRoot) = 0;
  // Two independent unit settings: this one measures the region's rectangle, the next one the
  // primitives' lengths and subregions. SVG's defaults differ, bounding box for the region and
  // user space for the primitives.
  virtual TSVGObjectUnits GetRefFilterUnits(ISVGRoot* aRoot) = 0;
  virtual TSVGObjectUnits GetRefPrimitiveUnits(ISVGRoot* aRoot) = 0;
  virtual TSVGNumberArray GetRefFilterRes(ISVGRoot* aRoot) = 0;
  // SVG's default region adds a tenth on each side: an object 200 x 100 at the origin gets a
  // region from (-20, -10), 240 x 120 in size. Unlike Apply, this is given no object box, so the
  // caller cannot choose one here.
  virtual TSVGRect CalcEffectsRegion(ISVGRoot* aRoot) = 0;
  // The part of the effects region a buffer must hold for the filter's
  // result to show in the current render buffer as the whole region's
  // would: aToView maps the pixels the region is measured in to those of
  // the current render buffer, into which the result is drawn. By default
  // the whole region.
  virtual TSVGRect CalcVisibleEffectsRegion(ISVGRoot* aRoot, const TSVGMatrix& aToView) {
    (void)aToView;
    // The whole region is right for any filter, only larger than it may need to be. An override
    // that trims it must keep a margin for primitives that read neighbouring pixels, such as a
    // blur, or the visible edge changes.
    return CalcEffectsRegion(aRoot);
  }
  virtual void Apply(ISVGRoot* aRoot, const TSVGRect& aObjectBBox) = 0;
};

// Offsets must not decrease along the list; SVG raises a smaller one to the largest before it, so
// 0.5 followed by 0.3 counts as 0.5 twice.
struct ISVGGradientStop : virtual ISVGElement {
  virtual double GetOffset() = 0;
  virtual void SetOffset(double aValue) = 0;
};

struct ISVGGradient : virtual ISVGElement {
  virtual TSVGIri GetHRef() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) = 0;
  virtual std::vector<RefPtr<ISVGGradientStop>> GetRefList(ISVGRoot* aRoot) = 0;
  // Works on top of the mapping that the gradient units give, so the two have to be combined in
  // that order.
  virtual TSVGTransformList GetRefGradientTransform(ISVGRoot* aRoot) = 0;
  virtual TSVGObjectUnits GetRefGradientUnits(ISVGRoot* aRoot) = 0;
  virtual TSVGSpreadMethod GetRefSpreadMethod(ISVGRoot* aRoot) = 0;
  // Builds the brush for one object's bounds. With bounding-box units the result depends on
  // aBounds, so a brush made for one shape does not fit a shape of another size.
  virtual RefPtr<ISVGBrush> CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) = 0;
};

// The end points of the colour line. In bounding-box units they are fractions: x1 of 0.25 on a box
// 200 wide starting at x = 10 lies at 60.
struct ISVGLinearGradient : virtual ISVGGradient {
  virtual TSVGDimension GetRefX1(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefX2(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefY1(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefY2(ISVGRoot* aRoot) = 0;
};

// SVG lets a missing focal point fall back to the resolved centre, so "not given" must be kept
// apart from a focal point of 0.
struct ISVGRadialGradient : virtual ISVGGradient {
  virtual TSVGDimension GetRefCX(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefCY(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefFocalX(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefFocalY(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefR(ISVGRoot* aRoot) = 0;
};

struct ISVGPattern : virtual ISVGObject {
  virtual TSVGIri GetHRef() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) = 0;
  // Holds elements of any kind, unlike the typed lists of filters and gradients, because a tile
  // may contain any drawable content.
  virtual std::vector<RefPtr<ISVGElement>> GetRefList(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefHeight(ISVGRoot* aRoot) = 0;
  // Scales what is drawn inside the tile, while the pattern units measure the tile's rectangle. In
  // SVG a view box takes precedence over this setting.
  virtual TSVGObjectUnits GetRefPatternContentUnits(ISVGRoot* aRoot) = 0;
  virtual TSVGTransformList GetRefPatternTransform(ISVGRoot* aRoot) = 0;
  virtual TSVGObjectUnits GetRefPatternUnits(ISVGRoot* aRoot) = 0;
  virtual TSVGPreserveAspectRatio GetRefPreserveAspectRatio(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefWidth(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefX(ISVGRoot* aRoot) = 0;
  virtual TSVGDimension GetRefY(ISVGRoot* aRoot) = 0;
  virtual TSVGRect GetRefViewBox(ISVGRoot* aRoot) = 0;
  virtual void PaintBounds(ISVGRoot* aRoot, const TSVGRect& aObjectBounds) = 0;
  // PaintBounds over aArea, which may reach beyond aObjectBounds (a
  // stroke): the tile still takes its units from aObjectBounds.
  virtual void PaintArea(ISVGRoot* aRoot, const TSVGRect& aObjectBounds, const TSVGRect& aArea) {
    (void)aArea;
    // The fallback drops aArea and paints the object bounds alone. A stroke 10 wide on a 100 x 100
    // box covers 110 x 110, so a pattern that has to fill the outer 5 on each side must override
    // this.
    PaintBounds(aRoot, aObjectBounds);
  }
};

struct ISVGClipPath : virtual ISVGGroup {
  virtual TSVGObjectUnits GetClippathUnits() = 0;
  virtual void SetClippathUnits(TSVGObjectUnits aValue) = 0;
  virtual TSVGRect GetClipRect() = 0;
  // Tells whether the clip comes down to a rectangle. Ask this before relying on GetClipRect,
  // which can only ever describe a rectangular clip.
  virtual bool IsClipRect(ISVGRoot* aRoot) = 0;
  // False when painting the clip path cannot come down to plain fills (it
  // or its content has a clip-path, mask or filter of its own), so that
  // recording its outline would only paint it once more for nothing.
  virtual bool MayClipToOutline(ISVGRoot*) { return true; }
};

// The two unit settings are independent, and SVG's defaults differ: bounding box for the mask's
// rectangle, user space for its content. Outside the rectangle the mask lets nothing through.
struct ISVGMask : virtual ISVGObject {
  virtual TSVGDimension GetHeight() = 0;
  virtual TSVGObjectUnits GetMaskContentUnits() = 0;
  virtual TSVGObjectUnits GetMaskUnits() = 0;
  virtual TSVGDimension GetWidth() = 0;
  virtual TSVGDimension GetX() = 0;
  virtual TSVGDimension GetY() = 0;
  virtual void SetHeight(const TSVGDimension& aValue) = 0;
  virtual void SetMaskContentUnits(TSVGObjectUnits aValue) = 0;
  virtual void SetMaskUnits(TSVGObjectUnits aValue) = 0;
  virtual void SetWidth(const TSVGDimension& aValue) = 0;
  virtual void SetX(const TSVGDimension& aValue) = 0;
  virtual void SetY(const TSVGDimension& aValue) = 0;
  virtual TSVGRect CalcEffectsRegion(ISVGRoot* aRoot) = 0;
};

struct ISVGMarker : virtual ISVGGroup {
  virtual TSVGDimension GetMarkerHeight() = 0;
  // No SVG attribute stands behind this matrix. It is state on the element, so one marker holds
  // one placement at a time and setting it replaces the last.
  virtual TSVGMatrix GetMarkerMatrix() = 0;
  // With stroke-width units the marker grows with the line: a width of 3 on a stroke of 2 covers 6
  // user units.
  virtual TSVGMarkerUnits GetMarkerUnits() = 0;
  virtual TSVGDimension GetMarkerWidth() = 0;
  virtual TSVGMarkerOrient GetOrient() = 0;
  virtual TSVGPreserveAspectRatio GetPreserveAspectRatio() = 0;
  // The point of the marker that is laid on the path's vertex. Despite the name, it has nothing to
  // do with the href lookups of the filters, gradients and patterns above.
  virtual TSVGDimension GetRefX() = 0;
  virtual TSVGDimension GetRefY() = 0;
  virtual TSVGRect GetViewBox() = 0;
  virtual void SetMarkerHeight(const TSVGDimension& aValue) = 0;
  virtual void SetMarkerMatrix(const TSVGMatrix& aValue) = 0;
  virtual void SetMarkerUnits(TSVGMarkerUnits aValue) = 0;
  virtual void SetMarkerWidth(const TSVGDimension& aValue) = 0;
  virtual void SetOrient(const TSVGMarkerOrient& aValue) = 0;
  virtual void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) = 0;
  virtual void SetRefX(const TSVGDimension& aValue) = 0;
  virtual void SetRefY(const TSVGDimension& aValue) = 0;
  virtual void SetViewBox(const TSVGRect& aValue) = 0;
};

// Derives from IInterface and not ISVGElement, so code that needs the glyph's element has to query
// for it.
struct ISVGGlyph : virtual IInterface {
  virtual TSVGGlyphArabicForm GetArabicForm() = 0;
  // A whole code point, whereas SelectGlyphs takes UTF-16 text, where a character above U+FFFF
  // fills two units. Join such a pair before comparing.
  virtual char32_t GetFirstChar() = 0;
  virtual int32_t GetGlyphIndex() = 0;
  virtual std::string GetGlyphName() = 0;
  virtual double GetHorizAdvX() = 0;
  virtual bool GetIsEmpty() = 0;
  virtual bool GetIsMissing() = 0;
  virtual TSVGGlyphOrientation GetOrientation() = 0;
  virtual double GetVertAdvY() = 0;
  virtual double GetVertOriginX() = 0;
  virtual double GetVertOriginY() = 0;
  virtual std::string GetUniCode() = 0;
  virtual void GetMetrics(TSVGGlyphMetrics& aMetrics) = 0;
  // Takes no em size, unlike the face's AddOutline, so any scaling to a text size has to be in
  // aMatrix.
  virtual void AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) = 0;
};

// Declared ahead because face and font refer to each other: the face returns its font, and the
// font is defined further down.
struct ISVGFont;

// A font face: the descriptor it matches by plus its metrics and glyphs.
struct ISVGFontFace : virtual ISVGFontDescriptor {
  // The metrics are in the face's design units and mean nothing without the units per em: an
  // ascent of 800 at 1000 units per em is 16 at font size 20.
  virtual double GetAlphabetic() = 0;
  virtual double GetAscent() = 0;
  virtual double GetDescent() = 0;
  virtual RefPtr<ISVGFont> GetFont() = 0;
  virtual TSVGFontSize GetFontSize() = 0;
  virtual std::string GetLocalName() = 0;
  virtual double GetOverlinePosition() = 0;
  virtual double GetOverlineThickness() = 0;
  virtual double GetStrikethroughPosition() = 0;
  virtual double GetStrikethroughThickness() = 0;
  virtual double GetUnderlinePosition() = 0;
  virtual double GetUnderlineThickness() = 0;
  virtual double GetUnitsPerEM() = 0;
  virtual double GetXHeight() = 0;
  virtual void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                          const TSVGMatrix& aMatrix) = 0;
  virtual void GetMetrics(TSVGFontMetrics& aMetrics) = 0;
  virtual bool GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) = 0;
  // The factors from design units to the given em size: 20 over 1000 units per em gives 0.02.
  virtual TSVGPoint GetScaleFactor(double aFontEmSize) = 0;
  // Picks glyphs for aLength UTF-16 units of aText from aStartPos on. The cluster map is needed
  // because characters and glyphs do not pair one to one: a ligature for "ffi" turns three
  // characters into one glyph. Check the result before using the arrays.
  virtual bool SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                            TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                            TSVGFloatArray& aAdvances) = 0;
  // Takes glyph indices, not characters, and the order counts: the pair "AV" may be kerned
  // differently from "VA".
  virtual double HKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) = 0;
  virtual double VKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) = 0;
};

struct ISVGFontFaceSVG : virtual ISVGFontFace {
  virtual RefPtr<ISVGGlyph> GetGlyph(int32_t aIndex) = 0;
  // Gives only the descriptor used for matching; a caller that needs metrics or glyphs has to
  // query it for ISVGFontFace.
  virtual RefPtr<ISVGFontDescriptor> GetReferencedFontFace(ISVGRoot* aRoot) = 0;
};

// Holds the candidate sources as child elements, so their order in the document is their order of
// preference.
struct ISVGFontFaceSrc : virtual ISVGElement {};

struct ISVGFontFaceUri : virtual ISVGElement {
  virtual TSVGIri GetHRef() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  // Returns nothing, so a caller cannot tell from the call whether a font was loaded.
  virtual void LoadFont(ISVGRoot* aRoot) = 0;
};

struct ISVGFontFaceFormat : virtual ISVGElement {
  virtual std::string GetFormat() = 0;
  virtual void SetFormat(const std::string& aValue) = 0;
};

struct ISVGFontFaceName : virtual ISVGElement {
  virtual std::string GetFontFaceName() = 0;
  virtual void SetFontFaceName(const std::string& aValue) = 0;
};

struct ISVGFont : virtual ISVGElement {
  // Font and face point at each other. If both sides held counted references, neither would be
  // freed until something broke the cycle, so watch this when changing who keeps a RefPtr.
  virtual RefPtr<ISVGFontFaceSVG> GetFontFace() = 0;
  // In SVG the font's advances and origins are the defaults for glyphs that do not set their own.
  virtual double GetHorizAdvX() = 0;
  virtual double GetHorizOriginX() = 0;
  virtual double GetHorizOriginY() = 0;
  virtual RefPtr<ISVGGlyph> GetMissingGlyph() = 0;
  virtual double GetVertAdvY() = 0;
  virtual double GetVertOriginX() = 0;
  virtual double GetVertOriginY() = 0;
  virtual void SetFontFace(ISVGFontFaceSVG* aValue) = 0;
  virtual void SetHorizAdvX(double aValue) = 0;
  virtual void SetHorizOriginX(double aValue) = 0;
  virtual void SetHorizOriginY(double aValue) = 0;
  virtual void SetMissingGlyph(ISVGGlyph* aValue) = 0;
  virtual void SetVertAdvY(double aValue) = 0;
  virtual void SetVertOriginX(double aValue) = 0;
  virtual void SetVertOriginY(double aValue) = 0;
  virtual void GlyphAdd(ISVGGlyph* aGlyph) = 0;
  virtual void GlyphRemove(ISVGGlyph* aGlyph) = 0;
  virtual RefPtr<ISVGGlyph> FindGlyphID(const std::string& aID) = 0;
  // aUniCode may be several characters, as for a ligature. SVG takes the first match in document
  // order, so a font must list "ffi" before "f" for the ligature to be found.
  virtual RefPtr<ISVGGlyph> FindGlyphUniCode(const std::string& aUniCode) = 0;
  // Has the same parameters as the face's SelectGlyphs, so keep the two signatures in step when
  // changing either.
  virtual bool SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                            TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                            TSVGFloatArray& aAdvances) = 0;
  virtual double HKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) = 0;
  virtual double VKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) = 0;
};

}  // namespace vekt
