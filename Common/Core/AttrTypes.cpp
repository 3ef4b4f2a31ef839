/*
 * Maps attribute names to their type and data type, and types to the text of their default value.
 * Both name lookups go through FindAttrName, which normalizes the name and uses an index built
 * from kAttrNames on first use. Defaults sit in a separate array indexed by the attribute type, so
 * finding one needs no name. The tables are constants fixed at compile time, which lets other code
 * keep pointers into the rows.
 */
#include "Common/Core/AttrTypes.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "Common/Core/NameIndex.h"
#include "Common/Core/StringUtils.h"

namespace vekt {

namespace {

// Sorted by name (byte order) for binary search.
constexpr TSVGAttrName kAttrNames[] = {
    {"alignment-baseline", atAlignmentBaseline, adtString},
    {"animation-delay", atAnimationDelay, adtInteger},
    {"animation-direction", atAnimationDirection, adtAnimationDirection},
    {"animation-duration", atAnimationDuration, adtInteger},
    {"animation-fill-mode", atAnimationFillMode, adtAnimationFillMode},
    {"animation-iteration-count", atAnimationIterationCount, adtInteger},
    {"animation-name", atAnimationName, adtString},
    {"animation-play-state", atAnimationPlayState, adtAnimationPlayState},
    {"animation-timing-function", atAnimationTimingFunction, adtInteger},
    {"baseline-shift", atBaselineShift, adtBaselineShift},
    {"clip", atClip, adtClip},
    {"clip-path", atClippath, adtIri},
    {"clip-rule", atClipRule, adtFillRule},
    {"color", atColor, adtColor},
    {"color-interpolation", atColorInterpolation, adtColorSpace},
    {"color-interpolation-filters", atColorInterpolationFilters, adtColorSpace},
    {"direction", atDirection, adtDirection},
    {"display", atDisplay, adtDisplay},
    {"enable-background", atEnableBackground, adtEnableBackground},
    {"fill", atFill, adtPaint},
    {"fill-opacity", atFillOpacity, adtNumber},
    {"fill-rule", atFillRule, adtFillRule},
    {"filter", atFilter, adtIri},
    {"flood-color", atFloodColor, adtPaint},
    {"flood-opacity", atFloodOpacity, adtNumber},
    {"font-family", atFontFamily, adtString},
    {"font-size", atFontSize, adtFontSize},
    {"font-stretch", atFontStretch, adtFontStretch},
    {"font-style", atFontStyle, adtFontStyle},
    {"font-variant", atFontVariant, adtFontVariant},
    {"font-weight", atFontWeight, adtFontWeight},
    {"isolation", atIsolation, adtIsolationMode},
    {"letter-spacing", atLetterSpacing, adtSpacing},
    {"lighting-color", atLightingColor, adtPaint},
    {"marker", atMarker, adtIri},
    {"marker-end", atMarkerEnd, adtIri},
    {"marker-mid", atMarkerMid, adtIri},
    {"marker-start", atMarkerStart, adtIri},
    {"mask", atMask, adtIri},
    {"onclick", atOnClick, adtString},
    {"onmousedown", atOnMouseDown, adtString},
    {"onmousemove", atOnMouseMove, adtString},
    {"onmouseout", atOnMouseOut, adtString},
    {"onmouseover", atOnMouseOver, adtString},
    {"onmouseup", atOnMouseUp, adtString},
    {"opacity", atOpacity, adtNumber},
    {"overflow", atOverflow, adtOverflow},
    {"pointer-events", atPointerEvents, adtPointerEventsType},
    {"space", atWhiteSpace, adtWhiteSpace},
    {"stop-color", atStopColor, adtPaint},
    {"stop-opacity", atStopOpacity, adtNumber},
    {"stroke", atStroke, adtPaint},
    {"stroke-dasharray", atStrokeDashArray, adtDimArray},
    {"stroke-dashoffset", atStrokeDashOffset, adtDimension},
    {"stroke-linecap", atStrokeLineCap, adtStrokeCap},
    {"stroke-linejoin", atStrokeLineJoin, adtStrokeJoin},
    {"stroke-miterlimit", atStrokeMiterLimit, adtNumber},
    {"stroke-opacity", atStrokeOpacity, adtNumber},
    {"stroke-width", atStrokeWidth, adtDimension},
    {"text-anchor", atTextAnchor, adtTextAnchor},
    {"text-decoration", atTextDecoration, adtTextDecoration},
    {"transform", atTransform, adtTransform},
    {"transform-box", atTransformBox, adtTransformBox},
    {"transform-origin", atTransformOrigin, adtTransformOrigin},
    {"unicode-bidi", atUnicodeBidi, adtUnicodeBidi},
    {"visibility", atVisibility, adtVisibility},
    {"white-space", atWhiteSpace, adtWhiteSpace},
    {"writing-mode", atWritingMode, adtWritingMode},
};

// Compares each row with the one before it. The strict comparison rejects a repeated name as well
// as a wrong order, and a name sorts before its own extensions: "clip", then "clip-path", then
// "clip-rule".
constexpr bool IsSortedAndUnique() {
  for (size_t i = 1; i < std::size(kAttrNames); ++i) {
    if (!(kAttrNames[i - 1].Name < kAttrNames[i].Name)) return false;
  }
  return true;
}
static_assert(IsSortedAndUnique(), "attribute names must stay sorted for binary search");

// The longest name any lookup can match; longer input is rejected unread.
constexpr size_t MaxNameLength() {
  // With the present rows the result is 27, the length of "color-interpolation-filters". Adding a
  // longer name raises the limit and the lookup buffer with it.
  size_t longest = 0;
  for (const TSVGAttrName& row : kAttrNames) longest = std::max(longest, row.Name.size());
  return longest;
}

// Known, not the text, tells whether a type has a default, so the text itself never has to serve
// as a marker for a missing one.
struct TDefault {
  bool Known = false;
  std::string_view Text;
};

// Entries are placed by their type, so the order of the lines does not matter. A type with no line
// here, such as atOnClick or atWhiteSpace, keeps Known false and is reported as having no default.
constexpr std::array<TDefault, SVGAttrTypeCount> MakeDefaults() {
  std::array<TDefault, SVGAttrTypeCount> defaults{};
  defaults[atAlignmentBaseline] = {true, "auto"};
  defaults[atAnimationName] = {true, "none"};
  // The defaults are kept as attribute text with its unit or keyword, not as parsed values;
  // whoever asks for one has to parse it.
  defaults[atAnimationDuration] = {true, "0s"};
  defaults[atAnimationDelay] = {true, "0s"};
  defaults[atAnimationIterationCount] = {true, "1"};
  defaults[atAnimationDirection] = {true, "normal"};
  defaults[atAnimationTimingFunction] = {true, "ease"};
  defaults[atAnimationFillMode] = {true, "none"};
  defaults[atAnimationPlayState] = {true, "running"};
  defaults[atBaselineShift] = {true, "baseline"};
  defaults[atDisplay] = {true, "inline"};
  defaults[atClip] = {true, "auto"};
  defaults[atClipRule] = {true, "nonzero"};
  defaults[atColor] = {true, "black"};
  defaults[atColorInterpolationFilters] = {true, "linearRGB"};
  defaults[atDirection] = {true, "ltr"};
  defaults[atEnableBackground] = {true, "accumulate"};
  defaults[atFill] = {true, "black"};
  defaults[atFillOpacity] = {true, "1.0"};
  defaults[atFillRule] = {true, "nonzero"};
  defaults[atFloodColor] = {true, "black"};
  defaults[atFloodOpacity] = {true, "1.0"};
  defaults[atFontSize] = {true, "medium"};
  defaults[atFontFamily] = {true, ""};
  defaults[atFontWeight] = {true, "normal"};
  defaults[atFontVariant] = {true, "normal"};
  defaults[atFontStyle] = {true, "normal"};
  defaults[atFontStretch] = {true, "normal"};
  defaults[atLetterSpacing] = {true, "normal"};
  defaults[atTextAnchor] = {true, "start"};
  defaults[atTextDecoration] = {true, "none"};
  defaults[atFilter] = {true, "none"};
  defaults[atIsolation] = {true, "auto"};
  defaults[atClippath] = {true, "none"};
  defaults[atLightingColor] = {true, "white"};
  defaults[atMarkerStart] = {true, ""};
  defaults[atMarkerMid] = {true, ""};
  defaults[atMarkerEnd] = {true, ""};
  defaults[atMarker] = {true, "none"};
  defaults[atMask] = {true, "none"};
  defaults[atOpacity] = {true, "1.0"};
  defaults[atOverflow] = {true, "visible"};
  defaults[atPointerEvents] = {true, "visiblePainted"};
  defaults[atStopColor] = {true, "black"};
  defaults[atStopOpacity] = {true, "1.0"};
  defaults[atStroke] = {true, "none"};
  defaults[atStrokeOpacity] = {true, "1.0"};
  defaults[atStrokeWidth] = {true, "1px"};
  defaults[atStrokeLineCap] = {true, "butt"};
  defaults[atStrokeLineJoin] = {true, "miter"};
  defaults[atStrokeMiterLimit] = {true, "4"};
  defaults[atStrokeDashArray] = {true, "none"};
  defaults[atStrokeDashOffset] = {true, "0.0"};
  defaults[atWritingMode] = {true, "lr-tb"};
  defaults[atVisibility] = {true, "visible"};
  defaults[atUnicodeBidi] = {true, "normal"};
  defaults[atTransform] = {true, "none"};
  defaults[atTransformOrigin] = {true, "50% 50%"};
  defaults[atTransformBox] = {true, "view-box"};
  defaults[atColorInterpolation] = {true, "sRGB"};
  // This type and those in the lines below have no row in kAttrNames. A name lookup cannot yield
  // them, so their defaults are reached only by a caller that already has the type.
  defaults[atColorProfile] = {true, "auto"};
  defaults[atColorRendering] = {true, "auto"};
  defaults[atCursor] = {true, "auto"};
  defaults[atDominantBaseLine] = {true, "auto"};
  defaults[atFontSizeAdjust] = {true, "none"};
  defaults[atGlyphOrientationHorizontal] = {true, "0"};
  defaults[atGlyphOrientationVertical] = {true, "auto"};
  defaults[atImageRendering] = {true, "auto"};
  defaults[atKerning] = {true, "auto"};
  defaults[atShapeRendering] = {true, "auto"};
  defaults[atTextRendering] = {true, "auto"};
  defaults[atWordSpacing] = {true, "normal"};
  return defaults;
}

// Evaluated by the compiler, so a type outside the array fails the build instead of writing past
// its end. The views refer to string literals, which last as long as the program.
constexpr std::array<TDefault, SVGAttrTypeCount> kDefaults = MakeDefaults();

// Finds the row of a name after dropping its namespace prefix and, unless
// caseSensitive, lower-casing it. Works in a stack buffer: no allocation.
const TSVGAttrName* FindAttrName(std::string_view name, bool caseSensitive) {
  // Only the part up to the first colon is dropped, whatever the prefix is: "xml:space" is looked
  // up as "space", which has its own row for that reason. With a second colon the rest still
  // contains one and matches no row.
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  constexpr size_t kMax = MaxNameLength();
  // The length is checked after the prefix is gone, so a long prefix does not count against the
  // limit. The check must stay ahead of the copy below, since the buffer holds exactly kMax
  // characters. A name that ends in its colon is empty here and finds nothing.
  if (name.empty() || name.size() > kMax) return nullptr;
  char buffer[kMax];
  for (size_t i = 0; i < name.size(); ++i) {
    // Lower-casing the input is enough because the table's names are all in lower case. "Fill"
    // therefore finds "fill" when case is ignored and nothing when it is not.
    buffer[i] = caseSensitive ? name[i] : AsciiLower(name[i]);
  }
  // Created on the first lookup that gets this far and then reused. The names go in by table
  // order, so a position in the index is also a row number of kAttrNames.
  static const TSVGNameIndex index = [] {
    std::vector<std::string_view> names;
    for (const TSVGAttrName& row : kAttrNames) names.push_back(row.Name);
    return TSVGNameIndex(std::move(names));
  }();
  // The buffer has no terminating zero, so the length is passed along with it.
  const int found = index.Find(std::string_view(buffer, name.size()));
  // A negative result means the name is not in the table. Otherwise the pointer refers to a
  // constant row and stays valid.
  return found < 0 ? nullptr : &kAttrNames[found];
}

}  // namespace

// On failure aAttrType is left as it was, so a caller may set a fallback beforehand. Several names
// can give the same type: "space" and "white-space" both yield atWhiteSpace.
bool TryConvertAttrType(std::string_view aName, bool aCaseSensitive, TSVGAttrType& aAttrType) {
  const TSVGAttrName* row = FindAttrName(aName, aCaseSensitive);
  if (row == nullptr) return false;
  aAttrType = row->AttrType;
  return true;
}

bool TryConvertAttrDataType(std::string_view aName, bool aCaseSensitive,
                            TSVGAttrDataType& aDataType) {
  const TSVGAttrName* row = FindAttrName(aName, aCaseSensitive);
  // A row whose data type is adtUnknown counts as a failure here, although TryConvertAttrType
  // would accept it. No present row has that data type, so for now both functions succeed for the
  // same names.
  if (row == nullptr || row->DataType == adtUnknown) return false;
  aDataType = row->DataType;
  return true;
}

bool TryGetAttrDefault(TSVGAttrType aAttrType, std::string& aValue) {
  // Unlike the two conversions above, this one changes its output even when it fails: the old text
  // is gone whatever the result.
  aValue.clear();
  // Keeps SVGAttrTypeCount itself, or a larger number cast to the type, from reading past the end
  // of kDefaults.
  if (aAttrType >= SVGAttrTypeCount) return false;
  const TDefault& entry = kDefaults[aAttrType];
  if (!entry.Known) return false;
  // The caller gets its own copy. For atStrokeWidth that is "1px", for atFontSize the keyword
  // "medium".
  aValue.assign(entry.Text);
  return true;
}

// The span refers to the constant table itself, not to a copy. Atoms of property names store the
// addresses of these rows' Name fields, so the rows must stay in static storage.
std::span<const TSVGAttrName> SVGAttrNames() { return kAttrNames; }

}  // namespace vekt
