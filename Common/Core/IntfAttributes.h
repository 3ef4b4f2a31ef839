/*
 * Declares the contracts by which CSS text turns into typed attribute values and then into a
 * computed style. A sheet is parsed first; Evaluate then matches its declarations against a node
 * and fills a property dictionary of the same type that ICSSEvaluatedStyleSheet exposes. An
 * ISVGAttribute pairs an ISVGValue, which does the parsing, arithmetic and interpolation, with a
 * name, a source, a parent link and a change handler. ISVGStyleAttributes gathers attributes by
 * type and adds direct getters for single properties. Nearly all members are pure virtual, so one
 * added here must be implemented in each concrete class before that class can be created again.
 */
#pragma once
// Attributes of the element tree, their typed values, the computed style and
// the CSS objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common/Core/AttrTypes.h"
#include "Common/Core/AttributeDict.h"
#include "Common/Core/Base.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/Dimensions.h"
#include "Common/Core/EnumerationValue.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/Iri.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/Timing.h"
#include "Common/Core/ValueArrays.h"
#include "Common/Core/ValueRecords.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

// Forward declarations are enough because these types appear below only behind pointers,
// references or RefPtr. ISVGElement has to stay one: its definition is in IntfElements.h, which
// itself includes this header, so including it here would make a cycle.
struct ISVGRoot;
struct ISVGElement;
struct ISVGRefDimensions;
class TCSSMatchCache;
struct ISVGAttribute;
class TSVGAttribute;
struct ICSSKeyframesInstance;
struct TSVGStyleAttributeRec;
class TSVGCssParser;

using TCSSEvaluatedPropertyDict = std::unordered_map<std::string, TCSSEvaluatedProperty>;
using TProcAttributeChange = std::function<void(ISVGAttribute* aAttribute)>;

// Virtual inheritance gives a class that implements several of these interfaces a single
// IInterface part, and so one place for what IInterface holds. The price is that static_cast
// cannot go from IInterface down to an interface; that takes dynamic_cast or a query method.
struct ICSSSelectorList : virtual IInterface {
  virtual int32_t GetCount() = 0;
  // Returns the selector by value, so changing the result leaves the list as it was. Valid indexes
  // run from 0 to GetCount() - 1.
  virtual TCSSSimpleSelector GetItem(int32_t aIndex) = 0;
  virtual void ParseCSS(TSVGCssParser& aParser) = 0;
};

struct ICSSFontFace : virtual IInterface {
  virtual std::string GetFontFamily() = 0;
  // A reference, not a copy: take a copy of the vector if it has to outlive the object or a later
  // ParseCSS.
  virtual const std::vector<TCssFontFaceSrc>& GetSrc() = 0;
  virtual void SetFontFamily(const std::string& aValue) = 0;
  virtual void ParseCSS(TSVGCssParser& aParser) = 0;
};

// CSS lets one keyframe block serve several moments, as in "0%, 50% { ... }", so the rule has a
// list of times beside one list of properties. The properties belong to each of the times; the two
// lists are not parallel and must not be walked with one shared index.
struct ICSSKeyframesRule : virtual IInterface {
  virtual const std::vector<TCSSProperty>& GetPropertyList() = 0;
  virtual const std::vector<double>& GetTimeSelectorList() = 0;
  virtual void ParseCSS(TSVGCssParser& aParser) = 0;
};

struct ICSSKeyFrames : virtual IInterface {
  virtual std::string GetKeyframesName() = 0;
  virtual void SetKeyframesName(const std::string& aValue) = 0;
  // The rules are counted objects, so a RefPtr copied from the list keeps its rule alive even
  // after the list changes. The reference to the vector itself gives no such protection.
  virtual const std::vector<RefPtr<ICSSKeyframesRule>>& GetRuleList() = 0;
  virtual void ParseCSS(TSVGCssParser& aParser) = 0;
};

// In CSS the selectors before a block are separated by commas and the block applies as soon as one
// of them matches, which is why this is a list of selector lists. A matcher may stop at the first
// list that fits, unless it needs the strongest match for the cascade.
struct ICSSDeclaration : virtual IInterface {
  virtual const std::vector<TCSSProperty>& GetPropertyList() = 0;
  virtual const std::vector<RefPtr<ICSSSelectorList>>& GetSelectorListList() = 0;
  // Unlike the other getters here this one returns a non-const reference, so the dictionary can be
  // filled or changed from outside. ICSSStyleSheet reaches a dictionary of the same type by index
  // through GetStyleAttributes.
  virtual TSVGAttributeDict& GetStyleAttributeList() = 0;
  virtual const std::vector<TCSSVariable>& GetVariableList() = 0;
  virtual void ParseCSS(TSVGCssParser& aParser) = 0;
};

struct ICSSStyleSheet : virtual IInterface {
  virtual const std::vector<RefPtr<ICSSDeclaration>>& GetDeclarationList() = 0;
  virtual int32_t GetKeyframeCount() = 0;
  // Check aIndex against the size of GetDeclarationList() and not against GetKeyframeCount(),
  // which counts something else.
  virtual TSVGAttributeDict& GetStyleAttributes(int32_t aIndex) = 0;
  virtual const std::unordered_map<std::string, RefPtr<ICSSKeyFrames>>& GetKeyframeList() = 0;
  // A raw pointer: the caller receives no counted reference and has to make its own if it keeps
  // the document.
  virtual platform::xml::IXMLDocument* GetOwnerDocument() = 0;
  // Takes no arguments and returns nothing, so it can work only from what the sheet already holds.
  // Parse first, then call this, then read the attribute dictionaries.
  virtual void CreateAttributeLists() = 0;
  virtual void ParseCSS(TSVGCssParser& aParser) = 0;
  // The sources come back through aList. Pass an empty vector when only this family's entries are
  // wanted, since the signature does not promise that old entries are dropped.
  virtual void SelectFontFaceSrc(const std::string& aFontFamily,
                                 std::vector<TCssFontFaceSrc>& aList) = 0;
  // The declarations that apply to aNode. With aCache, what matching finds
  // out about the tree is kept there for the nodes evaluated after this one
  // (an implementation may keep nothing); null keeps nothing.
  virtual void Evaluate(platform::xml::IXMLNode* aNode, TCSSEvaluatedPropertyDict& aList,
                        TCSSMatchCache* aCache) = 0;
  // Whether an attribute selector of the rules names aName: a change of an
  // attribute no rule reads restyles nothing.
  virtual bool ReadsAttribute(std::string_view aName) = 0;
  // Whether a rule's sibling combinator reads the attribute aName (id and
  // class included) of the elements before its subject: only then can a
  // change of it restyle the later siblings.
  virtual bool SiblingsRead(std::string_view aName) = 0;
};

struct ICSSEvaluatedStyleSheet : virtual IInterface {
  // Keyed by string, as ICSSStyleSheet::GetKeyframeList is, so an instance and its definition can
  // be looked up by name. Returned as non-const: inserting into it may rehash and invalidate
  // iterators, though pointers to entries stay good.
  virtual std::unordered_map<std::string, RefPtr<ICSSKeyframesInstance>>&
  GetKeyframesInstanceList() = 0;
  // Has the exact type of the aList parameter of ICSSStyleSheet::Evaluate, so the result of
  // matching can be written straight into this dictionary without a copy in between.
  virtual TCSSEvaluatedPropertyDict& GetProperties() = 0;
  // The sheet is needed as a parameter because the keyframe definitions live there, while the
  // properties that may refer to them live in GetProperties(). Fill the properties before calling
  // this.
  virtual void CreateKeyframesInstances(ICSSStyleSheet* aStyleSheet) = 0;
};

// A typed attribute value: parses, converts, adds, measures and interpolates.
// Getters and setters of a kind the value does not hold raise "Invalid cast".
struct ISVGValue : virtual IInterface {
  // The getters from here to GetAsTransformOrigin hand out records by value, path data excepted.
  // Editing a returned record does not touch the stored one: read it, change the copy, then pass
  // it to the matching setter.
  virtual TAlphaColor GetAsColor() = 0;
  virtual TSVGDimArray GetAsDimArray() = 0;
  virtual TSVGDimension GetAsDimension() = 0;
  virtual TSVGDimRect GetAsDimRect() = 0;
  // One accessor covers all the enumerated kinds, with the exact enum carried inside
  // TSVGEnumeration. ISVGAttribute splits this into one typed accessor for each enum, which lets
  // the compiler catch a mix-up.
  virtual TSVGEnumeration GetAsEnumeration() = 0;
  virtual TSVGFontSize GetAsFontSize() = 0;
  virtual TSVGIri GetAsIri() = 0;
  virtual double GetAsNumber() = 0;
  virtual TSVGNumberArray GetAsNumberArray() = 0;
  virtual TSVGPaint GetAsPaint() = 0;
  virtual TSVGPaintColor GetAsPaintColor() = 0;
  // The exception among the getters: it returns a counted reference to a list object, so a change
  // made through it can be visible to others who hold the same list.
  virtual RefPtr<ISVGPathDataList> GetAsPathData() = 0;
  virtual TSVGRect GetAsRect() = 0;
  virtual TSMILRepeatCount GetAsRepeatCount() = 0;
  virtual TSVGRotate GetAsRotate() = 0;
  virtual std::string GetAsString() = 0;
  virtual TSMILTime GetAsTime() = 0;
  virtual std::vector<TSMILTiming> GetAsTimingList() = 0;
  virtual TSVGTransform GetAsTransform() = 0;
  virtual TSVGTransformList GetAsTransformList() = 0;
  virtual TSVGTransformOrigin GetAsTransformOrigin() = 0;
  virtual bool GetCaseSensitive() = 0;
  virtual std::string GetErrorMsg() = 0;
  virtual bool GetInherit() = 0;
  // Ask this before Interpolate. Kinds without a meaningful midpoint, such as strings, can only
  // jump from one value to the next.
  virtual bool GetIsInterpolatable() = 0;
  virtual TSVGCssParser& GetParser() = 0;
  virtual bool GetValid() = 0;
  // Takes a plain uint32_t although GetAsColor returns TAlphaColor, so the compiler will accept
  // any integer here, including one whose bytes are in another order.
  virtual void SetAsColor(uint32_t aValue) = 0;
  virtual void SetAsDimArray(const TSVGDimArray& aValue) = 0;
  virtual void SetAsDimension(const TSVGDimension& aValue) = 0;
  virtual void SetAsDimRect(const TSVGDimRect& aValue) = 0;
  virtual void SetAsEnumeration(const TSVGEnumeration& aValue) = 0;
  virtual void SetAsFontSize(const TSVGFontSize& aValue) = 0;
  virtual void SetAsIri(const TSVGIri& aValue) = 0;
  virtual void SetAsNumber(double aValue) = 0;
  virtual void SetAsNumberArray(const TSVGNumberArray& aValue) = 0;
  virtual void SetAsPaint(const TSVGPaint& aValue) = 0;
  virtual void SetAsPaintColor(const TSVGPaintColor& aValue) = 0;
  virtual void SetAsPathData(ISVGPathDataList* aValue) = 0;
  virtual void SetAsRect(const TSVGRect& aValue) = 0;
  virtual void SetAsRepeatCount(const TSMILRepeatCount& aValue) = 0;
  virtual void SetAsRotate(const TSVGRotate& aValue) = 0;
  // Returns nothing, so a caller that must know whether the text was accepted should use Parse, or
  // ask GetValid and GetErrorMsg afterwards.
  virtual void SetAsString(const std::string& aValue) = 0;
  virtual void SetAsTime(const TSMILTime& aValue) = 0;
  virtual void SetAsTimingList(const std::vector<TSMILTiming>& aValue) = 0;
  virtual void SetAsTransform(const TSVGTransform& aValue) = 0;
  virtual void SetAsTransformList(const TSVGTransformList& aValue) = 0;
  virtual void SetAsTransformOrigin(const TSVGTransformOrigin& aValue) = 0;
  // The overload with a root is for text that needs the document to be understood. A class that
  // overrides only one of the two hides the other from calls made through its own type, so
  // override both or add a using declaration.
  virtual bool Parse(const std::string& aValue) = 0;
  virtual bool Parse(ISVGRoot* aRoot, const std::string& aValue) = 0;
  virtual void Clear() = 0;
  // Use this to get a value that can be changed on its own. Copying the RefPtr merely adds another
  // holder of the same object.
  virtual RefPtr<ISVGValue> Clone() = 0;
  virtual void Assign(ISVGValue* aValue) = 0;
  // Returns void, so the outcome lands in this object and the operands serve as input. An
  // implementation must read what it needs from both before writing, or a call that passes this
  // object as an operand would work on half-changed data.
  virtual void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount,
                   ISVGRefDimensions* aRef) = 0;
  // Reduces the difference of two values to one number, the measure that paced timing in SMIL
  // needs: with distances 10 and 30 between three values, the first step takes 10 / 40, a quarter
  // of the duration.
  virtual double Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) = 0;
  // Like Add, it leaves its outcome in this object. Keep the end values in separate objects,
  // otherwise the next frame would start from an already blended value.
  virtual void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX,
                           ISVGRefDimensions* aRef) = 0;
};

// One attribute or property of an element, holding a typed value. The
// typed accessors read and write the value in the attribute's data type.
struct ISVGAttribute : virtual IInterface {
  // The engine's own attribute behind this interface, null for any other
  // kind: answers what a cast would, at the price of one call, on paths
  // that read every attribute of every element.
  virtual TSVGAttribute* OwnAttribute() noexcept { return nullptr; }
  // Describes the attribute itself. GetAsAttributeSource below returns the same type but reads it
  // from the attribute's value, so swapping the two compiles and gives a wrong answer.
  virtual TSVGAttrSource GetAttrSource() = 0;
  virtual TSVGAttrType GetAttrType() = 0;
  // Tells which typed accessor suits the value; check it before calling one on an attribute whose
  // kind is not known.
  virtual TSVGAttrDataType GetDataType() = 0;
  virtual std::string GetErrorMsg() = 0;
  virtual bool GetInherit() = 0;
  virtual std::string GetLocalName() = 0;
  virtual std::string GetNodeValue() = 0;
  virtual TSVGCssParser& GetParser() = 0;
  // The element is a back link: the attribute does not keep it alive.
  virtual ISVGElement* GetParentNode() = 0;
  virtual bool GetValid() = 0;
  // Hands out a counted reference to the value object and not a copy. Path data, Clone, Add and
  // Interpolate have no shortcut on the attribute and are reached through this.
  virtual RefPtr<ISVGValue> GetValue() = 0;
  // Takes a raw pointer, so the argument says nothing about shared ownership. Pass a clone when
  // the same value object must not be reached from two attributes.
  virtual void SetValue(ISVGValue* aValue) = 0;
  virtual void SetNodeValue(const std::string& aValue) = 0;

  virtual TSVGAccumulate GetAsAccumulate() = 0;
  virtual TSVGAdditive GetAsAdditive() = 0;
  virtual bool GetAsBoolean() = 0;
  virtual TAlphaColor GetAsColor() = 0;
  virtual TSVGGlyphArabicForm GetAsArabicForm() = 0;
  virtual TSVGAttrSource GetAsAttributeSource() = 0;
  virtual TSVGBaselineShift GetAsBaselineShift() = 0;
  virtual TSVGBlendMode GetAsBlendMode() = 0;
  virtual TSVGDimRect GetAsDimRect() = 0;
  virtual TSVGCalcMode GetAsCalcMode() = 0;
  virtual TSVGColorComponent GetAsColorComponent() = 0;
  virtual TSVGColorMatrixType GetAsColorMatrixType() = 0;
  virtual TSVGColorSpace GetAsColorSpace() = 0;
  virtual TSVGCompositeOperator GetAsCompositeOperator() = 0;
  virtual TSVGEdgeMode GetAsEdgeMode() = 0;
  virtual TSVGDimension GetAsDimension() = 0;
  virtual TSVGDimArray GetAsDimArray() = 0;
  virtual TSVGDisplay GetAsDisplay() = 0;
  virtual TSVGDirection GetAsDirection() = 0;
  virtual TSVGEnableBackground GetAsEnableBackground() = 0;
  virtual TSVGFill GetAsFill() = 0;
  virtual TSVGFillRule GetAsFillRule() = 0;
  virtual TSVGFilterFunctionType GetAsFilterFunctionType() = 0;
  virtual TSVGFontSize GetAsFontSize() = 0;
  virtual TSVGFontStretch GetAsFontStretch() = 0;
  virtual TSVGFontStyle GetAsFontStyle() = 0;
  virtual TSVGFontVariant GetAsFontVariant() = 0;
  virtual TSVGFontWeight GetAsFontWeight() = 0;
  virtual TSVGGlyphOrientation GetAsGlyphOrientation() = 0;
  virtual int32_t GetAsInteger() = 0;
  virtual TSVGIri GetAsIri() = 0;
  virtual TSVGIsolationMode GetAsIsolationMode() = 0;
  virtual TSVGLengthAdjust GetAsLengthAdjust() = 0;
  virtual TSVGMarkerOrient GetAsMarkerOrient() = 0;
  virtual TSVGMarkerUnits GetAsMarkerUnits() = 0;
  virtual TSVGMorphologyOperator GetAsMorphologyOperator() = 0;
  virtual double GetAsNumber() = 0;
  // The counterpart of ISVGValue::GetAsNumberArray; the two interfaces spell it differently.
  virtual TSVGNumberArray GetAsNumArray() = 0;
  virtual TSVGObjectUnits GetAsObjectUnits() = 0;
  virtual TSVGOverflow GetAsOverflow() = 0;
  virtual TSVGPaint GetAsPaint() = 0;
  virtual TSVGPaintColor GetAsPaintColor() = 0;
  virtual TSVGPointerEventsType GetAsPointerEventsType() = 0;
  virtual TSVGPreserveAspectRatio GetAsPreserveAspectRatio() = 0;
  virtual TSVGRect GetAsRect() = 0;
  virtual TSMILRepeatCount GetAsRepeatCount() = 0;
  virtual TSVGRestart GetAsRestart() = 0;
  virtual TSVGRotate GetAsRotate() = 0;
  virtual TSVGSpacing GetAsSpacing() = 0;
  virtual TSVGSpreadMethod GetAsSpreadMethod() = 0;
  virtual TSVGStitchTiles GetAsStitchTiles() = 0;
  virtual std::string GetAsString() = 0;
  virtual TSVGStrokeCap GetAsStrokeCap() = 0;
  virtual TSVGStrokeJoin GetAsStrokeJoin() = 0;
  virtual TSVGTextAlign GetAsTextAlign() = 0;
  virtual TSVGTextAnchor GetAsTextAnchor() = 0;
  virtual TSVGTextDecoration GetAsTextDecoration() = 0;
  virtual TSMILTime GetAsTime() = 0;
  virtual std::vector<TSMILTiming> GetAsTimingList() = 0;
  // Returns the whole transform list. The method of the same name in ISVGValue returns a single
  // TSVGTransform, and its equivalent of this one is GetAsTransformList. SetAsTransform differs in
  // the same way.
  virtual TSVGTransformList GetAsTransform() = 0;
  virtual TSVGTransformBox GetAsTransformBox() = 0;
  virtual TSVGTransformOrigin GetAsTransformOrigin() = 0;
  virtual TSVGTransformType GetAsTransformType() = 0;
  virtual TSVGTurbulenceType GetAsTurbulenceType() = 0;
  virtual TSVGUnicodeBidi GetAsUnicodeBidi() = 0;
  // Separate from GetAsString and GetNodeValue though all three return std::string, so the choice
  // between them is not checked by the compiler.
  virtual std::string GetAsUnicodeString() = 0;
  virtual TSVGVisibility GetAsVisibility() = 0;
  virtual TSVGWhiteSpace GetAsWhiteSpace() = 0;
  virtual TSVGWritingMode GetAsWritingMode() = 0;
  // Returns a copy of the handler, which may be empty. Test it before the call, because calling an
  // empty std::function throws std::bad_function_call.
  virtual TProcAttributeChange GetOnChange() = 0;

  virtual void SetAsAccumulate(TSVGAccumulate aValue) = 0;
  virtual void SetAsAdditive(TSVGAdditive aValue) = 0;
  virtual void SetAsColor(uint32_t aValue) = 0;
  virtual void SetAsArabicForm(TSVGGlyphArabicForm aValue) = 0;
  virtual void SetAsAttributeSource(TSVGAttrSource aValue) = 0;
  virtual void SetAsBlendMode(TSVGBlendMode aValue) = 0;
  virtual void SetAsDimension(const TSVGDimension& aValue) = 0;
  virtual void SetAsDimRect(const TSVGDimRect& aValue) = 0;
  virtual void SetAsCalcMode(TSVGCalcMode aValue) = 0;
  virtual void SetAsColorMatrixType(TSVGColorMatrixType aValue) = 0;
  virtual void SetAsColorSpace(TSVGColorSpace aValue) = 0;
  virtual void SetAsCompositeOperator(TSVGCompositeOperator aValue) = 0;
  virtual void SetAsEdgeMode(TSVGEdgeMode aValue) = 0;
  virtual void SetAsDimArray(const TSVGDimArray& aValue) = 0;
  virtual void SetAsDisplay(TSVGDisplay aValue) = 0;
  virtual void SetAsEnableBackground(const TSVGEnableBackground& aValue) = 0;
  virtual void SetAsFill(TSVGFill aValue) = 0;
  virtual void SetAsFillRule(TSVGFillRule aValue) = 0;
  virtual void SetAsFilterFunctionType(TSVGFilterFunctionType aValue) = 0;
  virtual void SetAsFontSize(const TSVGFontSize& aValue) = 0;
  virtual void SetAsFontStretch(TSVGFontStretch aValue) = 0;
  virtual void SetAsFontStyle(TSVGFontStyle aValue) = 0;
  virtual void SetAsFontVariant(TSVGFontVariant aValue) = 0;
  virtual void SetAsFontWeight(TSVGFontWeight aValue) = 0;
  virtual void SetAsInteger(int32_t aValue) = 0;
  virtual void SetAsIsolationMode(TSVGIsolationMode aValue) = 0;
  virtual void SetAsMarkerOrient(const TSVGMarkerOrient& aValue) = 0;
  virtual void SetAsMarkerUnits(TSVGMarkerUnits aValue) = 0;
  virtual void SetAsMorphologyOperator(TSVGMorphologyOperator aValue) = 0;
  virtual void SetAsNumber(double aValue) = 0;
  virtual void SetAsObjectUnits(TSVGObjectUnits aValue) = 0;
  virtual void SetAsOverflow(TSVGOverflow aValue) = 0;
  virtual void SetAsPaint(const TSVGPaint& aValue) = 0;
  virtual void SetAsPaintColor(const TSVGPaintColor& aValue) = 0;
  virtual void SetAsPointerEventsType(TSVGPointerEventsType aValue) = 0;
  virtual void SetAsPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) = 0;
  virtual void SetAsRect(const TSVGRect& aValue) = 0;
  virtual void SetAsRestart(TSVGRestart aValue) = 0;
  virtual void SetAsSpreadMethod(TSVGSpreadMethod aValue) = 0;
  virtual void SetAsString(const std::string& aValue) = 0;
  virtual void SetAsStrokeCap(TSVGStrokeCap aValue) = 0;
  virtual void SetAsStrokeJoin(TSVGStrokeJoin aValue) = 0;
  virtual void SetAsTextAlign(TSVGTextAlign aValue) = 0;
  virtual void SetAsTextAnchor(TSVGTextAnchor aValue) = 0;
  virtual void SetAsTime(const TSMILTime& aValue) = 0;
  virtual void SetAsTransform(const TSVGTransformList& aValue) = 0;
  virtual void SetAsTransformOrigin(const TSVGTransformOrigin& aValue) = 0;
  virtual void SetAsTurbulenceType(TSVGTurbulenceType aValue) = 0;
  virtual void SetAsVisibility(TSVGVisibility aValue) = 0;
  virtual void SetAsWhiteSpace(TSVGWhiteSpace aValue) = 0;
  virtual void SetAsWritingMode(TSVGWritingMode aValue) = 0;
  virtual void SetAsGlyphOrientation(TSVGGlyphOrientation aValue) = 0;
  virtual void SetAsTextDecoration(TSVGTextDecoration aValue) = 0;
  virtual void SetAsUnicodeBidi(TSVGUnicodeBidi aValue) = 0;
  virtual void SetAsDirection(TSVGDirection aValue) = 0;
  virtual void SetAsSpacing(const TSVGSpacing& aValue) = 0;
  virtual void SetAsNumArray(const TSVGNumberArray& aValue) = 0;
  virtual void SetAsColorComponent(TSVGColorComponent aValue) = 0;
  virtual void SetAsBoolean(bool aValue) = 0;
  virtual void SetAsStitchTiles(TSVGStitchTiles aValue) = 0;
  virtual void SetAsBaselineShift(const TSVGBaselineShift& aValue) = 0;
  virtual void SetAsLengthAdjust(TSVGLengthAdjust aValue) = 0;
  virtual void SetAsIri(const TSVGIri& aValue) = 0;
  virtual void SetAsUnicodeString(const std::string& aValue) = 0;
  // There is room for one handler, so setting a new one displaces the old. To keep both, fetch the
  // old one with GetOnChange and call it from the new one. A handler that captures a RefPtr to its
  // own attribute forms a cycle and the attribute is never released.
  virtual void SetOnChange(TProcAttributeChange aValue) = 0;
  virtual void SetAsRepeatCount(const TSMILRepeatCount& aValue) = 0;
  virtual void SetAsRotate(const TSVGRotate& aValue) = 0;
  virtual void SetAsTransformBox(TSVGTransformBox aValue) = 0;
  virtual void SetAsTransformType(TSVGTransformType aValue) = 0;
  virtual void SetAsTimingList(const std::vector<TSMILTiming>& aValue) = 0;
};

// aAttr->OwnAttribute(), null for a null attribute.
inline TSVGAttribute* OwnAttributeOf(ISVGAttribute* aAttr) noexcept { return aAttr ? aAttr->OwnAttribute() : nullptr; }

// The computed style of an element: one attribute per property, with typed
// shortcuts for the properties the renderer reads.
struct ISVGStyleAttributes : virtual IInterface {
  virtual RefPtr<ISVGAttribute> GetAttribute(TSVGAttrType aAttrType) = 0;
  // The animation properties come back as text, unlike most shortcuts here, so the caller has to
  // split lists and parse times itself. CSS allows comma-separated lists in them, as in "1s,
  // 200ms" for two animations.
  virtual std::string GetAnimationDirection() = 0;
  virtual std::string GetAnimationFillMode() = 0;
  virtual std::string GetAnimationPlayState() = 0;
  virtual std::string GetAnimationTimingFunction() = 0;
  virtual std::string GetAnimationDelay() = 0;
  virtual std::string GetAnimationDuration() = 0;
  virtual std::string GetAnimationIterationCount() = 0;
  virtual std::string GetAnimationName() = 0;
  // Already a number, whereas ISVGAttribute::GetAsBaselineShift returns a TSVGBaselineShift
  // record.
  virtual double GetBaselineShift() = 0;
  virtual TSVGDimRect GetClip() = 0;
  virtual TSVGIri GetClipPath() = 0;
  virtual TSVGFillRule GetClipRule() = 0;
  virtual TAlphaColor GetColor() = 0;
  virtual TSVGColorSpace GetColorInterpolation() = 0;
  virtual TSVGColorSpace GetColorInterpolationFilters() = 0;
  // The three Cur values have setters of their own, apart from SetAttribute. CSS has relative
  // settings, such as a font size of 2em or a weight of bolder, which become definite only against
  // the parent: 2em under a parent size of 10 means 20.
  virtual double GetCurBaselineShift() = 0;
  virtual double GetCurFontSize() = 0;
  virtual TSVGFontWeight GetCurFontWeight() = 0;
  virtual TSVGDimArray GetDashArray() = 0;
  virtual TSVGDimension GetDashOffset() = 0;
  virtual TSVGDirection GetDirection() = 0;
  virtual TSVGDisplay GetDisplay() = 0;
  virtual TSVGEnableBackground GetEnableBackground() = 0;
  virtual TSVGPaint GetFill() = 0;
  virtual std::string GetFontFamily() = 0;
  virtual double GetFontSize() = 0;
  virtual TSVGFontStretch GetFontStretch() = 0;
  virtual TSVGFontStyle GetFontStyle() = 0;
  virtual TSVGFontVariant GetFontVariant() = 0;
  virtual TSVGFontWeight GetFontWeight() = 0;
  virtual double GetFillOpacity() = 0;
  virtual TSVGFillRule GetFillRule() = 0;
  virtual TSVGIri GetFilter() = 0;
  virtual TSVGPaint GetFloodColor() = 0;
  virtual double GetFloodOpacity() = 0;
  // The three GetHas tests answer with a bool, which spares a caller from fetching the IRI just to
  // learn whether there is clipping, filtering or masking to do.
  virtual bool GetHasClippath() = 0;
  virtual bool GetHasFilter() = 0;
  virtual bool GetHasMask() = 0;
  virtual TSVGIsolationMode GetIsolationMode() = 0;
  virtual TSVGSpacing GetLetterSpacing() = 0;
  virtual TSVGPaint GetLightingColor() = 0;
  // In CSS marker is the shorthand for the start, mid and end markers. Code that draws them should
  // read the three specific getters.
  virtual TSVGIri GetMarker() = 0;
  virtual TSVGIri GetMarkerEnd() = 0;
  virtual TSVGIri GetMarkerMid() = 0;
  virtual TSVGIri GetMarkerStart() = 0;
  virtual TSVGIri GetMask() = 0;
  // SVG applies this to the finished element, on top of the fill, stroke, stop and flood
  // opacities. A fill opacity of 0.5 under an opacity of 0.5 shows the fill at 0.25, so the
  // factors must not be merged before the element is composed.
  virtual double GetOpacity() = 0;
  virtual TSVGOverflow GetOverflow() = 0;
  virtual TSVGPointerEventsType GetPointerEvents() = 0;
  virtual std::string GetRequiredFeatures() = 0;
  virtual std::string GetRequiredExtensions() = 0;
  virtual TSVGPaint GetStopColor() = 0;
  virtual double GetStopOpacity() = 0;
  virtual TSVGPaint GetStroke() = 0;
  virtual TSVGStrokeCap GetStrokeCap() = 0;
  virtual TSVGStrokeJoin GetStrokeJoin() = 0;
  virtual double GetStrokeMiterLimit() = 0;
  virtual double GetStrokeOpacity() = 0;
  // A dimension and not a plain number, because SVG allows units and percentages here. It has to
  // be resolved before it is used with the miter limit, which is a bare ratio.
  virtual TSVGDimension GetStrokeWidth() = 0;
  // Returns a reference to the whole record. To save the style and restore it later, copy the
  // record first: a reference kept across SetStyleAttrRec may show the new content.
  virtual const TSVGStyleAttributeRec& GetStyleAttrRec() = 0;
  virtual std::string GetSystemLanguage() = 0;
  virtual TSVGTextAnchor GetTextAnchor() = 0;
  virtual TSVGTextDecoration GetTextDecoration() = 0;
  virtual TSVGTransformBox GetTransformBox() = 0;
  virtual TSVGTransformOrigin GetTransformOrigin() = 0;
  virtual TSVGUnicodeBidi GetUnicodeBidi() = 0;
  virtual TSVGVisibility GetVisibility() = 0;
  virtual TSVGWhiteSpace GetWhiteSpace() = 0;
  virtual TSVGWritingMode GetWritingMode() = 0;
  virtual void SetAttribute(TSVGAttrType aAttrType, ISVGAttribute* Value) = 0;
  virtual void SetCurBaselineShift(double aValue) = 0;
  virtual void SetCurFontSize(double aValue) = 0;
  virtual void SetCurFontWeight(TSVGFontWeight aValue) = 0;
  virtual void SetStyleAttrRec(const TSVGStyleAttributeRec& aValue) = 0;
  virtual void Init() = 0;
  // In CSS fill passes from parent to child but opacity does not. When a child's style starts as a
  // copy of its parent's, this has to run before the child's own declarations are applied;
  // otherwise a parent opacity of 0.5 would also act on the child and show it at 0.25.
  virtual void ResetNonInherited() = 0;
};

}  // namespace vekt
