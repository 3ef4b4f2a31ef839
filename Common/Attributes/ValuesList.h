#pragma once
// The list-valued kinds of the value family: number and dimension lists,
// clip rectangles, transform origins, transform lists, path data, polylines
// and polygons. Add and Interpolate walk the two lists item by item for
// animation; the factory in Values.cpp asks SVGCreateListValue for every one
// of these data types.

#include "Common/Attributes/Values.h"

namespace vekt {

// True for the data types whose values are created by SVGCreateListValue.
bool SVGIsListDataType(TSVGAttrDataType aDataType) noexcept;

// A fresh value for one of the list data types.
RefPtr<ISVGValue> SVGCreateListValue(TSVGAttrDataType aDataType, bool aCaseSensitive);

// Item-wise arithmetic of two lists of unequal length pads the shorter one,
// so a result holds as many items as the longer operand. Lists longer than
// this are refused by the arithmetic (the receiver stays as it was): no
// document needs them and a hostile one would only burn memory and time.
inline constexpr size_t kSVGMaxValueListItems = size_t{1} << 20;

// A list of numbers; also served as a rectangle (x y width height).
class TSVGValueNumberArray : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  TSVGNumberArray GetAsNumberArray() override { return FValue; }
  void SetAsNumberArray(const TSVGNumberArray& aValue) override;
  // Undefined unless the list holds exactly four items.
  TSVGRect GetAsRect() override;
  void SetAsRect(const TSVGRect& aValue) override;
  void Clear() override { FValue.clear(); }
  // Lists of different lengths are padded with zeros.
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSVGNumberArray FValue;
  // The interpolation factor handed from Interpolate to the item routine.
  double FPercent = 0;
};

// A list of lengths; also served as a clip rectangle (top right bottom left)
// and read as a transform origin (x y z).
class TSVGValueDimArray : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  TSVGDimArray GetAsDimArray() override { return FValue; }
  // The list without a copy, valid until the value changes.
  const TSVGDimArray& Items() const noexcept { return FValue; }
  void SetAsDimArray(const TSVGDimArray& aValue) override;
  // TSVGDimRect::Empty() unless the list holds exactly four items.
  TSVGDimRect GetAsDimRect() override;
  void SetAsDimRect(const TSVGDimRect& aValue) override;
  // One to three items give x, y and z; missing ones are undefined. Any
  // other count leaves all three undefined.
  TSVGTransformOrigin GetAsTransformOrigin() override;
  void Clear() override { FValue.clear(); }
  // Lists of different lengths are padded with zeros in the unit of the
  // other list's item.
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSVGDimArray FValue;
  double FPercent = 0;
};

// The clip property: "auto" or rect(top, right, bottom, left).
class TSVGValueClip : public TSVGValueDimArray {
 public:
  using TSVGValueDimArray::TSVGValueDimArray;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
};

// The transform-origin property, kept as the list x y z.
class TSVGValueTransformOrigin : public TSVGValueDimArray {
 public:
  using TSVGValueDimArray::TSVGValueDimArray;

  void SetAsTransformOrigin(const TSVGTransformOrigin& aValue) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
};

// A transform list. Add and Interpolate pair the items from the end of the
// lists; where two paired items are of different kinds, the items from there
// to the start are composed into one matrix per list and those two matrices
// are combined instead.
class TSVGValueTransform : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  TSVGTransformList GetAsTransformList() override { return FValue; }
  void SetAsTransformList(const TSVGTransformList& aValue) override;
  // The first item, or an identity matrix item for an empty list.
  TSVGTransform GetAsTransform() override;
  void SetAsTransform(const TSVGTransform& aValue) override;
  void Clear() override { FValue.clear(); }
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  bool ReadPayload(TSVGCssParser& aParser) override;
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;

  TSVGTransformList FValue;
};

// Path data. Reading the text alone builds no path: shapes call
// Parse(aRoot, aText), which gets a path list from the root's back end and
// reads the text into it.
class TSVGValuePathData : public TSVGValueInterpolatable {
 public:
  using TSVGValueInterpolatable::TSVGValueInterpolatable;

  // The held list itself (shared; null when there is none).
  RefPtr<ISVGPathDataList> GetAsPathData() override { return FValue; }
  // Copies the non-empty paths of aValue into the held list.
  void SetAsPathData(ISVGPathDataList* aValue) override;
  bool Parse(ISVGRoot* aRoot, const std::string& aValue) override;
  // What Parse does with the value's own text, read where it is: a long
  // path's text is not copied for it.
  void ParseOwnText(ISVGRoot* aRoot);
  void Clear() override { FValue = nullptr; }
  // Point by point over two paths of the same shape; the receiver keeps its
  // list when the two values do not match.
  void Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions* aRef) override;
  // Distance between the first points of the first paths; -1 without them.
  double Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) override;
  // Point by point over two paths of the same shape; paths that do not
  // match switch from the first to the second value at aX = 0.5.
  void Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) override;

 protected:
  // Any text is accepted: the path is only built by Parse(aRoot, aText).
  bool ReadPayload(TSVGCssParser&) override { return true; }
  RefPtr<TSVGValue> NewInstance() override;
  void AssignPayload(ISVGValue* aValue) override;
  // Reads aText into the held list.
  virtual void ParseInto(ISVGPathDataList& aList, std::string_view aText);

  RefPtr<ISVGPathDataList> FValue;
  double FPercent = 0;
};

// The points attribute of polyline: an open path.
class TSVGValuePolyline : public TSVGValuePathData {
 public:
  using TSVGValuePathData::TSVGValuePathData;

 protected:
  RefPtr<TSVGValue> NewInstance() override;
  void ParseInto(ISVGPathDataList& aList, std::string_view aText) override;
};

// The points attribute of polygon: a closed path.
class TSVGValuePolygon : public TSVGValuePathData {
 public:
  using TSVGValuePathData::TSVGValuePathData;

 protected:
  RefPtr<TSVGValue> NewInstance() override;
  void ParseInto(ISVGPathDataList& aList, std::string_view aText) override;
};

}  // namespace vekt
