#pragma once
// Typed attribute values. A value keeps the text it was given, reads it into
// a typed payload, remembers whether the text was valid and why not, answers
// the typed getters and setters of its kind and does the arithmetic that
// animation needs (Add, Distance, Interpolate). CreateValue picks the class
// from an attribute's data type.
//
// Every typed getter or setter of a kind the class does not hold raises
// Exception("Invalid cast"). Text that does not read never raises: the value
// is marked invalid and keeps the reader's message.

#include <memory>
#include <string>
#include <vector>

#include "Common/Core/CssParser.h"
#include "Common/Core/ShortText.h"
#include "Common/Core/IntfAttributes.h"

namespace vekt {

// The plain string value ("the text is the value") and the base of every
// typed value.
class TSVGValue : public TInterfacedObject, public virtual ISVGValue {
 public:
  explicit TSVGValue(bool aCaseSensitive);
  ~TSVGValue() override;

  // A fresh value of the class for aDataType: cleared, not valid, "Not parsed".
  static RefPtr<ISVGValue> CreateValue(TSVGAttrDataType aDataType, bool aCaseSensitive);

  TAlphaColor GetAsColor() override;
  TSVGDimArray GetAsDimArray() override;
  TSVGDimension GetAsDimension() override;
  TSVGDimRect GetAsDimRect() override;
  TSVGEnumeration GetAsEnumeration() override;
  TSVGFontSize GetAsFontSize() override;
  TSVGIri GetAsIri() override;
  double GetAsNumber() override;
  TSVGNumberArray GetAsNumberArray() override;
  TSVGPaint GetAsPaint() override;
  TSVGPaintColor GetAsPaintColor() override;
  RefPtr<ISVGPathDataList> GetAsPathData() override;
  TSVGRect GetAsRect() override;
  TSMILRepeatCount GetAsRepeatCount() override;
  TSVGRotate GetAsRotate() override;
  std::string GetAsString() override { return FText.Str(); }
  // The text GetAsString answers, without a copy; valid until the text
  // changes.
  virtual std::string_view TextView() { return FText.View(); }
  TSMILTime GetAsTime() override;
  std::vector<TSMILTiming> GetAsTimingList() override;
  TSVGTransform GetAsTransform() override;
  TSVGTransformList GetAsTransformList() override;
  TSVGTransformOrigin GetAsTransformOrigin() override;
  bool GetCaseSensitive() override { return FCaseSensitive; }
  std::string GetErrorMsg() override;
  bool GetInherit() override { return FInherit; }
  bool GetIsInterpolatable() override { return false; }
  // The value's text in a parser, for callers that re-read it with the
  // string readers. Created on first request and kept in step with the text
  // from then on; a new text puts its position back to the start, otherwise
  // the position is the caller's.
  TSVGCssParser& GetParser() override;
  bool GetValid() override { return FValid; }

  void SetAsColor(uint32_t aValue) override;
  void SetAsDimArray(const TSVGDimArray& aValue) override;
  void SetAsDimension(const TSVGDimension& aValue) override;
  void SetAsDimRect(const TSVGDimRect& aValue) override;
  void SetAsEnumeration(const TSVGEnumeration& aValue) override;
  void SetAsFontSize(const TSVGFontSize& aValue) override;
  void SetAsIri(const TSVGIri& aValue) override;
  void SetAsNumber(double aValue) override;
  void SetAsNumberArray(const TSVGNumberArray& aValue) override;
  void SetAsPaint(const TSVGPaint& aValue) override;
  void SetAsPaintColor(const TSVGPaintColor& aValue) override;
  void SetAsPathData(ISVGPathDataList* aValue) override;
  void SetAsRect(const TSVGRect& aValue) override;
  void SetAsRepeatCount(const TSMILRepeatCount& aValue) override;
  void SetAsRotate(const TSVGRotate& aValue) override;
  // Replaces the text and reads it.
  void SetAsString(const std::string& aValue) override;
  void SetAsTime(const TSMILTime& aValue) override;
  void SetAsTimingList(const std::vector<TSMILTiming>& aValue) override;
  void SetAsTransform(const TSVGTransform& aValue) override;
  void SetAsTransformList(const TSVGTransformList& aValue) override;
  void SetAsTransformOrigin(const TSVGTransformOrigin& aValue) override;

  bool Parse(const std::string& aValue) override;
  bool Parse(ISVGRoot* aRoot, const std::string& aValue) override;
  // Puts the payload into its cleared state; only the plain string value
  // also empties its text.
  void Clear() override;
  // A new value of the same class and case rule holding a copy of this one.
  RefPtr<ISVGValue> Clone() override;
  // Copies the text, the validity and the payload of aValue.
  void Assign(ISVGValue* aValue) override;
  // The receiver becomes aValue1 + aRepeatCount * aValue2. The plain string
  // value (and every kind without arithmetic) leaves itself as it is.
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  // -1 for kinds without a distance.
  double Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  // Reads the payload from the text; the result is the validity. The parser
  // stands after "inherit" was tried and refused, at the start of the text.
  virtual bool ReadPayload(TSVGCssParser& aParser);
  // True when only white space, a trailing "!important" or a ";" (the end of
  // a declaration carried into an attribute) is left after a payload: a
  // value that goes on ("red junk", "none foo") is invalid as a whole, as a
  // style sheet reads it, not the value it starts with.
  static bool NothingMoreFollows(TSVGCssParser& aParser);
  // An empty value of the class Clone makes.
  virtual RefPtr<TSVGValue> NewInstance();
  // Copies the payload of aValue (after the text and validity).
  virtual void AssignPayload(ISVGValue* aValue);

  [[noreturn]] static void InvalidCast();
  virtual void SetText(const std::string& aText);
  void ParseText();

  // The parser GetParser gave out; null until somebody asked for one.
  TSVGCssParser* Parser() const { return FExtras ? FExtras->Parser.get() : nullptr; }
  void SetErrorMsg(const std::string& aMessage);
  void ClearErrorMsg() noexcept;
  // Lets go of the extras block once nothing is left in it.
  void DropEmptyExtras() noexcept;

  // Values are many (several per element): the text takes 16 bytes, and
  // what few values need sits in one block made on first use.
  TShortText FText;
  struct TExtras {
    // The reader's message of the last read that raised.
    std::unique_ptr<std::string> ErrorMsg;
    std::unique_ptr<TSVGCssParser> Parser;
    // A paint's server reference: most paints are plain colours.
    std::unique_ptr<TSVGIri> PaintServer;
  };
  std::unique_ptr<TExtras> FExtras;
  bool FCaseSensitive;
  bool FParsed = false;
  bool FInherit = false;
  bool FValid = false;
};

// A value that animation interpolates between.
class TSVGValueInterpolatable : public TSVGValue {
 public:
  using TSVGValue::TSVGValue;
  bool GetIsInterpolatable() override { return true; }
};

class TSVGValueNumber : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  double GetAsNumber() override { return FValue; }
  void SetAsNumber(double aValue) override;
  void Clear() override { FValue = 0; }
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  double Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  double FValue = 0;
};

// A repeat count ("indefinite" or a number) held as its number.
class TSVGValueRepeatCount : public TSVGValueNumber {
 public:
  using TSVGValueNumber::TSVGValueNumber;

  TSMILRepeatCount GetAsRepeatCount() override;
  void SetAsRepeatCount(const TSMILRepeatCount& aValue) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
};

// The animateMotion rotate value: the angle as the number plus its mode.
class TSVGValueRotate : public TSVGValueNumber {
 public:
  using TSVGValueNumber::TSVGValueNumber;

  TSVGRotate GetAsRotate() override;
  void SetAsRotate(const TSVGRotate& aValue) override;
  void Clear() override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSVGRotationMode FMode = rmAuto;
};

class TSVGValueDimension : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  TSVGDimension GetAsDimension() override { return FValue; }
  void SetAsDimension(const TSVGDimension& aValue) override;
  void Clear() override { FValue = SVGDimUndefined(); }
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  double Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSVGDimension FValue = SVGDimUndefined();
};

// A font size held as a length: keywords are converted when read, so the
// mode is always fsValue.
class TSVGValueFontSize : public TSVGValueDimension {
 public:
  using TSVGValueDimension::TSVGValueDimension;

  TSVGFontSize GetAsFontSize() override;
  void SetAsFontSize(const TSVGFontSize& aValue) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
};

// A colour, ARGB with alpha in the top byte.
class TSVGValueColor : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  TAlphaColor GetAsColor() override { return FColor; }
  void SetAsColor(uint32_t aValue) override;
  void Clear() override { FColor = SVGColorOpaqueBlack; }
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  double Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;
  // The space Interpolate and Add work in: sRGB (the stored bytes) unless
  // the animated element asks for linear light through color-interpolation.
  void SetColorInterpolation(TSVGColorSpace aSpace) { FColorInterpolation = aSpace; }

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TAlphaColor FColor = SVGColorOpaqueBlack;
  TSVGColorSpace FColorInterpolation = csSRGB;
};

// A colour with its paint kind (none, solid, currentColor).
class TSVGValuePaintColor : public TSVGValueColor {
 public:
  using TSVGValueColor::TSVGValueColor;

  TSVGPaintColor GetAsPaintColor() override;
  void SetAsPaintColor(const TSVGPaintColor& aValue) override;
  void Clear() override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSVGPaintKind FKind = pkSolid;
};

// Whether aValue is a paint colour of kind currentColor.
bool SVGIsCurrentColor(ISVGValue* aValue);
// aValue with currentColor made the solid colour aColor, which an
// interpolation can blend (the paint record of currentColor holds black);
// aValue itself when it is no currentColor.
RefPtr<ISVGValue> SVGResolveCurrentColor(ISVGValue* aValue, TAlphaColor aColor);

// A paint: a paint colour plus an optional paint-server reference. Most
// paints are plain colours, so the reference is only allocated when there
// is one, in the extras block (fill and stroke values exist on nearly every
// element).
class TSVGValuePaint : public TSVGValuePaintColor {
 public:
  using TSVGValuePaintColor::TSVGValuePaintColor;

  TSVGPaint GetAsPaint() override;
  void SetAsPaint(const TSVGPaint& aValue) override;
  void Clear() override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;
  void SetIri(const TSVGIri& aIri);
  const TSVGIri* PaintServer() const { return FExtras ? FExtras->PaintServer.get() : nullptr; }
};

class TSVGValueIri : public TSVGValue {
 public:
  using TSVGValue::TSVGValue;

  TSVGIri GetAsIri() override { return FIri; }
  void SetAsIri(const TSVGIri& aValue) override;
  void Clear() override;
  std::string GetAsString() override;
  // Keeps the text apart from the IRI again first.
  std::string_view TextView() override;
  TSVGCssParser& GetParser() override;
  // A text that starts with "data:" is the IRI's path after the scheme, and
  // is read without a parser.
  void SetAsString(const std::string& aValue) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;
  void SetText(const std::string& aText) override;
  // Lets go of the text when "data:" and the IRI's path give it back
  // exactly: an embedded image's text is megabytes that would otherwise be
  // held twice.
  void ShareTextWithIri();

  TSVGIri FIri;
  // The text is empty and stands for "data:" followed by the IRI's path.
  bool FTextInIri = false;
};

// Every keyword-valued kind (and booleans, integers, aspect ratios...): the
// data type of the record says which member holds the value.
class TSVGValueEnumeration : public TSVGValue {
 public:
  TSVGValueEnumeration(TSVGAttrDataType aDataType, bool aCaseSensitive);

  TSVGEnumeration GetAsEnumeration() override { return FValue; }
  // Overwrites the whole record, its data type included.
  void SetAsEnumeration(const TSVGEnumeration& aValue) override;
  void Clear() override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

 private:
  static bool IsSingleWord(TSVGAttrDataType aDataType);

  TSVGEnumeration FValue;
};

class TSVGValueTime : public TSVGValue {
 public:
  using TSVGValue::TSVGValue;

  TSMILTime GetAsTime() override { return FTime; }
  void SetAsTime(const TSMILTime& aValue) override;
  void Clear() override { FTime.InitUnresolved(); }

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSMILTime FTime{TSMILTime::Unresolved()};
};

// begin / end lists: timings separated by ";".
class TSVGValueTimingList : public TSVGValue {
 public:
  using TSVGValue::TSVGValue;

  std::vector<TSMILTiming> GetAsTimingList() override { return FList; }
  void SetAsTimingList(const std::vector<TSMILTiming>& aValue) override;
  void Clear() override { FList.clear(); }

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  std::vector<TSMILTiming> FList;
};

}  // namespace vekt
