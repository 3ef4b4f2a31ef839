/*
 * Keeps the attributes that currently apply to an element in a packed array and turns them into
 * typed style values with fallbacks. Two words of bits tell which properties are set, and a
 * property's slot is found by counting the set bits below its own, so bits, slot order and count
 * have to change together. TSVGStyleAttributeRec adds the three resolved numbers to that array,
 * and TSVGStyleAttributes reads its slots through small helpers that differ in what they do with
 * an invalid value. In a tree walk the record is copied and restored, ResetNonInherited drops what
 * a child must not take over, and SetAttribute then stores the child's own attributes.
 */
#include "Common/Attributes/StyleRecord.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "Common/Attributes/Values.h"
#include "Common/Core/AttrTypes.h"
#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"

namespace vekt {

namespace {

// A type's word is its number shifted right by 6 and its bit is the low six bits, so type 70 is
// bit 6 of word 1. A type of 128 or more would index past the second word.
static_assert(SVGAttrTypeCount <= 128, "the slot array keeps two 64-bit words of set bits");

// Properties a child does not take over from its parent: the cascade
// empties these before it applies the child's own attributes.
constexpr TSVGAttrType kNonInherited[] = {
    atAlignmentBaseline, atAnimationName, atAnimationDuration,   atAnimationDelay, atAnimationIterationCount,
    atAnimationDirection, atAnimationTimingFunction, atAnimationFillMode, atAnimationPlayState,
    atClip,          atClippath,            atDisplay,        atEnableBackground,
    atFilter,        atFloodColor,          atFloodOpacity,   atFontSize,
    atIsolation,     atMask,                atLightingColor,  atOpacity,
    atOverflow,      atStopColor,           atStopOpacity,    atTransform,
    atTransformOrigin};

// Same layout as FSet of the slot array, so that Clear can mask the two against each other word by
// word.
struct TTypeSet {
  uint64_t Bits[2] = {0, 0};
};

// Runs at compile time, so a change to kNonInherited needs no second list to be kept in step.
// Listing a type twice does no harm, since the bits are joined with OR.
constexpr TTypeSet NonInheritedSet() {
  TTypeSet set;
  for (TSVGAttrType type : kNonInherited) set.Bits[type >> 6] |= uint64_t{1} << (type & 63);
  return set;
}

constexpr TTypeSet kNonInheritedSet = NonInheritedSet();

// operator[] returns a reference even for a property that is not set; this object outlives the
// call and stands in for the empty slot.
const RefPtr<ISVGAttribute> kNoAttribute;

}  // namespace

// ---------------------------------------------------------------------------
// TSVGStyleAttributeArray

TSVGStyleAttributeArray::TSVGStyleAttributeArray(const TSVGStyleAttributeArray& aSource) {
  CopyFrom(aSource);
}

TSVGStyleAttributeArray::TSVGStyleAttributeArray(TSVGStyleAttributeArray&& aSource) noexcept {
  *this = std::move(aSource);
}

TSVGStyleAttributeArray& TSVGStyleAttributeArray::operator=(const TSVGStyleAttributeArray& aSource) {
  if (this != &aSource) CopyFrom(aSource);
  return *this;
}

// Clear releases this array's own references first. A heap block is then taken over whole, while
// inline slots have to be moved one by one, after dropping our own block so that Data() answers
// with FInline. The source's bits and count are zeroed at the end, because the loop still needs
// its count; the source is left as a valid empty array.
TSVGStyleAttributeArray& TSVGStyleAttributeArray::operator=(TSVGStyleAttributeArray&& aSource) noexcept {
  if (this == &aSource) return *this;
  Clear();
  if (aSource.FHeap) {
    FHeap = std::move(aSource.FHeap);
  } else {
    FHeap.reset();
    for (uint32_t i = 0; i < aSource.FCount; ++i) FInline[i] = std::move(aSource.FInline[i]);
  }
  FSet[0] = std::exchange(aSource.FSet[0], 0);
  FSet[1] = std::exchange(aSource.FSet[1], 0);
  FCount = std::exchange(aSource.FCount, 0);
  return *this;
}

// Copies by position, which is enough because the bits that give the positions their meaning are
// copied too. A heap block already held is kept even when the new slots would fit inline, which
// saves allocating again on the next large copy.
void TSVGStyleAttributeArray::CopyFrom(const TSVGStyleAttributeArray& aSource) {
  const uint32_t count = aSource.FCount;
  if (count > kInline) Reserve(count);
  RefPtr<ISVGAttribute>* target = Data();
  const RefPtr<ISVGAttribute>* source = aSource.Data();
  // Restoring a walk's saved style mostly writes back what is there:
  // equal slots keep their references untouched.
  for (uint32_t i = 0; i < count; ++i) {
    if (target[i].get() != source[i].get()) target[i] = source[i];
  }
  // Needs the old FCount, so the count is replaced last. Going from 5 slots to 3, slots 3 and 4
  // are emptied here; otherwise they would keep their attributes alive unseen.
  for (uint32_t i = count; i < FCount; ++i) target[i] = nullptr;
  FSet[0] = aSource.FSet[0];
  FSet[1] = aSource.FSet[1];
  FCount = count;
}

// The range test must come before Has, which indexes FSet without a check. The returned reference
// is good only until the array next changes, because Set and Clear move slots.
const RefPtr<ISVGAttribute>& TSVGStyleAttributeArray::operator[](size_t aType) const noexcept {
  if (aType >= static_cast<size_t>(SVGAttrTypeCount) || !Has(aType)) return kNoAttribute;
  return Data()[Rank(aType)];
}

// Counts the set properties below aType. With 3, 10 and 70 set, type 10 has rank 1 and type 70 has
// rank 2: two bits in the first word and none below bit 6 in the second. For a property that is
// not set, the result is the place where its slot has to be inserted.
size_t TSVGStyleAttributeArray::Rank(size_t aType) const noexcept {
  const uint64_t below = (uint64_t{1} << (aType & 63)) - 1;
  if (aType < 64) return static_cast<size_t>(std::popcount(FSet[0] & below));
  return static_cast<size_t>(std::popcount(FSet[0]) + std::popcount(FSet[1] & below));
}

// Goes from inline room straight to room for every property, so there is no second growth step.
// The block is allocated before a slot is moved; if that throws, the array is unchanged.
void TSVGStyleAttributeArray::Reserve(size_t aCount) {
  if (aCount <= kInline || FHeap) return;
  auto heap = std::make_unique<RefPtr<ISVGAttribute>[]>(SVGAttrTypeCount);
  for (uint32_t i = 0; i < FCount; ++i) heap[i] = std::move(FInline[i]);
  FHeap = std::move(heap);
}

// Replaces, removes or inserts, depending on whether the property is set and aValue is null.
// Unlike operator[], which answers an unknown type with an empty reference, this throws.
void TSVGStyleAttributeArray::Set(size_t aType, ISVGAttribute* aValue) {
  if (aType >= static_cast<size_t>(SVGAttrTypeCount)) throw Exception("Invalid attribute type");
  const size_t rank = Rank(aType);
  if (Has(aType)) {
    RefPtr<ISVGAttribute>* data = Data();
    if (aValue) {
      data[rank] = RefPtr<ISVGAttribute>(aValue);
      return;
    }
    // Closes the gap to keep the slots dense: removing the middle of A, B, C moves C to slot 1 and
    // empties slot 2.
    for (size_t i = rank; i + 1 < FCount; ++i) data[i] = std::move(data[i + 1]);
    data[--FCount] = nullptr;
    FSet[aType >> 6] &= ~(uint64_t{1} << (aType & 63));
    return;
  }
  if (!aValue) return;
  // May move the slots to the heap, as happens with the 15th property, so the data pointer must be
  // fetched after it.
  Reserve(FCount + 1);
  RefPtr<ISVGAttribute>* data = Data();
  // Shifts from the top down, so that each slot has been moved on before its lower neighbour is
  // written into it.
  for (size_t i = FCount; i > rank; --i) data[i] = std::move(data[i - 1]);
  data[rank] = RefPtr<ISVGAttribute>(aValue);
  ++FCount;
  FSet[aType >> 6] |= uint64_t{1} << (aType & 63);
}

// Equal bits mean that the same position stands for the same property in both, so slots can be
// compared in pairs. Attributes are compared by identity: two objects with the same text count as
// different. Inline or heap storage makes no difference.
bool TSVGStyleAttributeArray::operator==(const TSVGStyleAttributeArray& aOther) const noexcept {
  if (FSet[0] != aOther.FSet[0] || FSet[1] != aOther.FSet[1] || FCount != aOther.FCount) return false;
  const RefPtr<ISVGAttribute>* mine = Data();
  const RefPtr<ISVGAttribute>* theirs = aOther.Data();
  for (size_t i = 0; i < FCount; ++i) {
    if (mine[i].get() != theirs[i].get()) return false;
  }
  return true;
}

// Keeps a heap block for the next use; the slots are emptied while FCount still tells how many
// there are.
void TSVGStyleAttributeArray::Clear() noexcept {
  RefPtr<ISVGAttribute>* data = Data();
  for (uint32_t i = 0; i < FCount; ++i) data[i] = nullptr;
  FSet[0] = FSet[1] = 0;
  FCount = 0;
}

// Removes the listed types in one pass and packs the rest. Each round takes the lowest set bit,
// and slot counts along with it. With 3, 10 and 70 set and 10 listed, slot 0 stays, slot 1 is
// emptied and slot 2 moves down to 1, leaving a count of 2. FSet is masked only after the walk,
// which reads it.
void TSVGStyleAttributeArray::Clear(const uint64_t (&aTypes)[2]) noexcept {
  if (!(FSet[0] & aTypes[0]) && !(FSet[1] & aTypes[1])) return;
  RefPtr<ISVGAttribute>* data = Data();
  uint32_t kept = 0;
  uint32_t slot = 0;
  for (int word = 0; word < 2; ++word) {
    for (uint64_t bits = FSet[word]; bits; bits &= bits - 1, ++slot) {
      const uint64_t bit = bits & (~bits + 1);
      if (aTypes[word] & bit) {
        data[slot] = nullptr;
      } else {
        if (kept != slot) data[kept] = std::move(data[slot]);
        ++kept;
      }
    }
  }
  FSet[0] &= ~aTypes[0];
  FSet[1] &= ~aTypes[1];
  FCount = kept;
}

// ---------------------------------------------------------------------------
// TSVGStyleAttributeRec

void TSVGStyleAttributeRec::Init() noexcept {
  // Gives the same values as the record's member initialisers, so a record after Init compares
  // equal to a new one.
  AttrArray.Clear();
  CurBaselineShift = 0;
  CurFontSize = 12;
  CurFontWeight = sfw400;
}

// A valid slot value is cloned, so changes to the result do not reach the attribute, which other
// records may share. aDataType and aCaseSensitive matter only for the fallbacks. Asking a
// TSVGAttribute for its value also clears its read-from-text mark.
RefPtr<ISVGValue> SVGComputedValue(const TSVGStyleAttributeRec& aRec, TSVGAttrType aType,
                                   TSVGAttrDataType aDataType, bool aCaseSensitive) {
  ISVGAttribute* slot = aRec.AttrArray.Get(aType);
  RefPtr<ISVGValue> value = slot ? slot->GetValue() : nullptr;
  if (value && value->GetValid()) return value->Clone();
  RefPtr<ISVGValue> result = TSVGValue::CreateValue(aDataType, aCaseSensitive);
  if (!result) return nullptr;
  // The record keeps an inherited font size as a number only.
  if (aType == atFontSize) {
    char text[32];
    // Two bytes are held back for the unit, and to_chars writes no terminator, so the string is
    // built from the end pointer: 12 becomes "12px". Should this fail, the property's initial
    // value is tried next.
    auto [end, ec] = std::to_chars(text, text + sizeof(text) - 2, aRec.CurFontSize);
    if (ec == std::errc()) {
      std::memcpy(end, "px", 2);
      if (result->Parse(std::string(text, end + 2))) return result;
    }
  }
  std::string initial;
  if (TryGetAttrDefault(aType, initial) && result->Parse(initial)) return result;
  return nullptr;
}

TSVGStyleAttributes::TSVGStyleAttributes()
    : FDefOpacity(1),
      FDefFill(SVGPaintBlackSolid()),
      FDefFillOpacity(1),
      FDefStroke(SVGPaintNone()),
      FDefStrokeOpacity(1),
      FDefStrokeWidth(SVGDim(1, dimDefault)),
      FDefStrokeLineCap(scButt),
      FDefStrokeLineJoin(sjMiter) {
  FDefFontNameList.Add("Default");
  FAttr.Init();
}

TSVGStyleAttributes::~TSVGStyleAttributes() = default;

// Leaves the three resolved values alone. The font-size slot is emptied while CurFontSize stays,
// so a child inherits the resolved size and not the text it came from.
void TSVGStyleAttributes::ResetNonInherited() {
  FAttr.AttrArray.Clear(kNonInheritedSet.Bits);
}

// A null source fails the cast and is ignored as well. Afterwards both objects share the same
// attribute objects, though later slot changes in one do not show in the other.
void TSVGStyleAttributes::Assign(IInterface* aSource) {
  auto* source = dynamic_cast<TSVGStyleAttributes*>(aSource);
  if (!source || source == this) return;
  FDefOpacity = source->FDefOpacity;
  FDefFill = source->FDefFill;
  FDefFillOpacity = source->FDefFillOpacity;
  FDefStroke = source->FDefStroke;
  FDefStrokeOpacity = source->FDefStrokeOpacity;
  FDefStrokeWidth = source->FDefStrokeWidth;
  FDefStrokeLineCap = source->FDefStrokeLineCap;
  FDefStrokeLineJoin = source->FDefStrokeLineJoin;
  FAttr = source->FAttr;
}

RefPtr<ISVGAttribute> TSVGStyleAttributes::GetAttribute(TSVGAttrType aAttrType) {
  if (aAttrType >= SVGAttrTypeCount) return nullptr;
  return FAttr.AttrArray[aAttrType];
}

// Throws for a type out of range, where GetAttribute returns an empty reference.
void TSVGStyleAttributes::SetAttribute(TSVGAttrType aAttrType, ISVGAttribute* aValue) {
  FAttr.AttrArray.Set(aAttrType, aValue);
}

// An invalid value counts as no reference, the same as "none" or an empty slot.
bool TSVGStyleAttributes::HasReference(TSVGAttrType aAttrType) const {
  ISVGAttribute* attr = Slot(aAttrType);
  return attr && attr->GetValid() && attr->GetAsString() != "none";
}

// Looks at the first name only: "blur(2px)" is a function list, "url(#a)" is not, and neither is
// "none", which ends without a parenthesis. A text that begins with url(...) and goes on with
// functions still counts as a reference.
bool TSVGStyleAttributes::IsFilterFunctionList(std::string_view aText) {
  size_t i = aText.find_first_not_of(" \t\r\n\f");
  if (i == std::string_view::npos) return false;
  const size_t start = i;
  // The cast is needed because isalnum is undefined for negative char values, which bytes of
  // non-ASCII text can be.
  while (i < aText.size() && (std::isalnum(static_cast<unsigned char>(aText[i])) || aText[i] == '-' || aText[i] == '_'))
    ++i;
  if (i == start || i >= aText.size() || aText[i] != '(') return false;
  return !SameTextNoCase(aText.substr(start, i - start), "url");
}

bool TSVGStyleAttributes::GetHasFilter() {
  // The text is read once for both tests.
  ISVGAttribute* attr = Slot(atFilter);
  if (!attr || !attr->GetValid()) return false;
  const std::string text = attr->GetAsString();
  return text != "none" && !IsFilterFunctionList(text);
}

// Does not ask for validity: a present attribute answers with its text even when that did not
// parse.
std::string TSVGStyleAttributes::TextOr(TSVGAttrType aAttrType, const char* aDefault) const {
  ISVGAttribute* attr = Slot(aAttrType);
  return attr ? attr->GetAsString() : std::string(aDefault);
}

TSVGIri TSVGStyleAttributes::IriOf(TSVGAttrType aAttrType) const {
  ISVGAttribute* attr = Slot(aAttrType);
  return attr ? attr->GetAsIri() : TSVGIri::Empty();
}

double TSVGStyleAttributes::ValidNumberOr(TSVGAttrType aAttrType, double aDefault) const {
  // A value that did not parse must not turn into 0 (fully transparent).
  ISVGAttribute* attr = Slot(aAttrType);
  return attr && attr->GetValid() ? attr->GetAsNumber() : aDefault;
}

TSVGDimension TSVGStyleAttributes::ValidDimensionOr(TSVGAttrType aAttrType, const TSVGDimension& aDefault) const {
  // A length that did not parse has no size to draw with: the default
  // stands in, as for the opacities, instead of failing the whole render.
  ISVGAttribute* attr = Slot(aAttrType);
  if (!attr || !attr->GetValid()) return aDefault;
  const TSVGDimension value = attr->GetAsDimension();
  // A valid attribute may still hold an undefined length, for instance, so this case needs its own
  // test.
  return value.IsUndefined() ? aDefault : value;
}

// Animation properties are handed on as text, and so are their defaults; a missing duration reads
// "0ms".
std::string TSVGStyleAttributes::GetAnimationName() { return TextOr(atAnimationName, "none"); }
std::string TSVGStyleAttributes::GetAnimationDuration() { return TextOr(atAnimationDuration, "0ms"); }
std::string TSVGStyleAttributes::GetAnimationDelay() { return TextOr(atAnimationDelay, "0ms"); }
std::string TSVGStyleAttributes::GetAnimationIterationCount() { return TextOr(atAnimationIterationCount, "1"); }
std::string TSVGStyleAttributes::GetAnimationDirection() { return TextOr(atAnimationDirection, "normal"); }
std::string TSVGStyleAttributes::GetAnimationTimingFunction() { return TextOr(atAnimationTimingFunction, "ease"); }
std::string TSVGStyleAttributes::GetAnimationFillMode() { return TextOr(atAnimationFillMode, "none"); }
std::string TSVGStyleAttributes::GetAnimationPlayState() { return TextOr(atAnimationPlayState, "running"); }
// For these four, an empty result means either no attribute or one with empty text; GetAttribute
// tells the two apart.
std::string TSVGStyleAttributes::GetFontFamily() { return TextOr(atFontFamily, ""); }
std::string TSVGStyleAttributes::GetRequiredExtensions() { return TextOr(atRequiredExtensions, ""); }
std::string TSVGStyleAttributes::GetRequiredFeatures() { return TextOr(atRequiredFeatures, ""); }
std::string TSVGStyleAttributes::GetSystemLanguage() { return TextOr(atSystemLanguage, ""); }

// These do not check validity or "none"; GetHasClippath, GetHasFilter and GetHasMask are the tests
// for that.
TSVGIri TSVGStyleAttributes::GetClipPath() { return IriOf(atClippath); }
TSVGIri TSVGStyleAttributes::GetFilter() { return IriOf(atFilter); }
TSVGIri TSVGStyleAttributes::GetMarker() { return IriOf(atMarker); }
TSVGIri TSVGStyleAttributes::GetMarkerStart() { return IriOf(atMarkerStart); }
TSVGIri TSVGStyleAttributes::GetMarkerMid() { return IriOf(atMarkerMid); }
TSVGIri TSVGStyleAttributes::GetMarkerEnd() { return IriOf(atMarkerEnd); }
TSVGIri TSVGStyleAttributes::GetMask() { return IriOf(atMask); }

// An opacity outside 0..1 is clamped into it: opacity 2 must not double a
// fill-opacity it is multiplied with, nor a negative one invert it.
double TSVGStyleAttributes::ValidOpacityOr(TSVGAttrType aAttrType, double aDefault) const {
  const double value = ValidNumberOr(aAttrType, aDefault);
  // clamp would pass a NaN through, so it is caught first. 1.5 becomes 1 and -0.2 becomes 0; a
  // default set outside the range is clamped too, since it arrives here by the same path.
  return std::isnan(value) ? aDefault : std::clamp(value, 0.0, 1.0);
}

double TSVGStyleAttributes::GetOpacity() { return ValidOpacityOr(atOpacity, FDefOpacity); }
double TSVGStyleAttributes::GetFillOpacity() { return ValidOpacityOr(atFillOpacity, FDefFillOpacity); }
double TSVGStyleAttributes::GetStrokeOpacity() { return ValidOpacityOr(atStrokeOpacity, FDefStrokeOpacity); }
// Flood and stop opacity fall back to a fixed 1, not to a settable default like the three above.
double TSVGStyleAttributes::GetFloodOpacity() { return ValidOpacityOr(atFloodOpacity, 1); }
double TSVGStyleAttributes::GetStopOpacity() { return ValidOpacityOr(atStopOpacity, 1); }
TSVGDimension TSVGStyleAttributes::GetStrokeWidth() { return ValidDimensionOr(atStrokeWidth, FDefStrokeWidth); }
TSVGDimension TSVGStyleAttributes::GetDashOffset() { return ValidDimensionOr(atStrokeDashOffset, TSVGDimension::Zero()); }
double TSVGStyleAttributes::GetStrokeMiterLimit() { return ValidNumberOr(atStrokeMiterLimit, 4); }

// The remaining getters read a present attribute whatever its validity:
// its value then answers from whatever its payload holds.
#define VEKT_STYLE_GETTER(Type, Name, AttrType, Accessor, Default) \
  Type TSVGStyleAttributes::Name() {                               \
    ISVGAttribute* attr = Slot(AttrType);                          \
    return attr ? attr->Accessor() : (Default);                    \
  }

// The default expression is evaluated only for an empty slot, so SetDefFill, for example, has no
// effect on an element that has a fill attribute. Commas in a default are fine as long as they
// stand inside parentheses.
VEKT_STYLE_GETTER(TSVGDimRect, GetClip, atClip, GetAsDimRect, TSVGDimRect::Empty())
VEKT_STYLE_GETTER(TSVGFillRule, GetClipRule, atClipRule, GetAsFillRule, frNonZero)
VEKT_STYLE_GETTER(TAlphaColor, GetColor, atColor, GetAsColor, SVGColorOpaqueBlack)
VEKT_STYLE_GETTER(TSVGColorSpace, GetColorInterpolation, atColorInterpolation, GetAsColorSpace, csSRGB)
VEKT_STYLE_GETTER(TSVGColorSpace, GetColorInterpolationFilters, atColorInterpolationFilters, GetAsColorSpace,
                  csLinear)
VEKT_STYLE_GETTER(TSVGDimArray, GetDashArray, atStrokeDashArray, GetAsDimArray, TSVGDimArray())
VEKT_STYLE_GETTER(TSVGDirection, GetDirection, atDirection, GetAsDirection, drLtr)
VEKT_STYLE_GETTER(TSVGDisplay, GetDisplay, atDisplay, GetAsDisplay, dpOther)
VEKT_STYLE_GETTER(TSVGEnableBackground, GetEnableBackground, atEnableBackground, GetAsEnableBackground,
                  TSVGEnableBackground::Init(ebNone, TSVGRect::CreateUndefined()))
VEKT_STYLE_GETTER(TSVGPaint, GetFill, atFill, GetAsPaint, FDefFill)
VEKT_STYLE_GETTER(TSVGFillRule, GetFillRule, atFillRule, GetAsFillRule, frNonZero)
VEKT_STYLE_GETTER(TSVGPaint, GetFloodColor, atFloodColor, GetAsPaint, SVGPaint(SVGColorOpaqueBlack))
VEKT_STYLE_GETTER(TSVGFontStretch, GetFontStretch, atFontStretch, GetAsFontStretch, sfstNormal)
VEKT_STYLE_GETTER(TSVGFontStyle, GetFontStyle, atFontStyle, GetAsFontStyle, sfsNormal)
VEKT_STYLE_GETTER(TSVGFontVariant, GetFontVariant, atFontVariant, GetAsFontVariant, sfvNormal)
VEKT_STYLE_GETTER(TSVGIsolationMode, GetIsolationMode, atIsolation, GetAsIsolationMode, imAuto)
VEKT_STYLE_GETTER(TSVGSpacing, GetLetterSpacing, atLetterSpacing, GetAsSpacing,
                  TSVGSpacing::Init(true, SVGDimZero()))
VEKT_STYLE_GETTER(TSVGPaint, GetLightingColor, atLightingColor, GetAsPaint, SVGPaint(SVGColorOpaqueWhite))
VEKT_STYLE_GETTER(TSVGOverflow, GetOverflow, atOverflow, GetAsOverflow, ofHidden)
VEKT_STYLE_GETTER(TSVGPointerEventsType, GetPointerEvents, atPointerEvents, GetAsPointerEventsType,
                  peVisiblePainted)
VEKT_STYLE_GETTER(TSVGPaint, GetStopColor, atStopColor, GetAsPaint, SVGPaint(SVGColorOpaqueBlack))
VEKT_STYLE_GETTER(TSVGPaint, GetStroke, atStroke, GetAsPaint, FDefStroke)
VEKT_STYLE_GETTER(TSVGStrokeCap, GetStrokeCap, atStrokeLineCap, GetAsStrokeCap, FDefStrokeLineCap)
VEKT_STYLE_GETTER(TSVGStrokeJoin, GetStrokeJoin, atStrokeLineJoin, GetAsStrokeJoin, FDefStrokeLineJoin)
VEKT_STYLE_GETTER(TSVGTextAnchor, GetTextAnchor, atTextAnchor, GetAsTextAnchor, taStart)
VEKT_STYLE_GETTER(TSVGTextDecoration, GetTextDecoration, atTextDecoration, GetAsTextDecoration, tdNone)
VEKT_STYLE_GETTER(TSVGTransformBox, GetTransformBox, atTransformBox, GetAsTransformBox, tbViewBox)
VEKT_STYLE_GETTER(TSVGTransformOrigin, GetTransformOrigin, atTransformOrigin, GetAsTransformOrigin,
                  TSVGTransformOrigin::Init())
VEKT_STYLE_GETTER(TSVGUnicodeBidi, GetUnicodeBidi, atUnicodeBidi, GetAsUnicodeBidi, ubNormal)
VEKT_STYLE_GETTER(TSVGVisibility, GetVisibility, atVisibility, GetAsVisibility, vbVisible)
VEKT_STYLE_GETTER(TSVGWhiteSpace, GetWhiteSpace, atWhiteSpace, GetAsWhiteSpace, wsNormal)
VEKT_STYLE_GETTER(TSVGWritingMode, GetWritingMode, atWritingMode, GetAsWritingMode, wmLrTb)

#undef VEKT_STYLE_GETTER

}  // namespace vekt
