// font-face and its description children.

#include <algorithm>

#include "Common/Core/StringUtils.h"
#include "Common/SvgFonts/SvgFonts.h"

namespace vekt {

namespace {

// The attributes that AttributeDataType types as plain numbers. A name left out here falls through
// to the base class.
bool IsFaceNumber(const std::string& aName) {
  return IsOneOf(aName, {
      "units-per-em", "stemv", "stemh", "slope", "cap-height", "x-height", "accent-height",
      "ascent", "descent", "ideographic", "alphabetic", "mathematical", "hanging",
      "v-ideographic", "v-alphabetic", "v-mathematical", "v-hanging", "underline-position",
      "underline-thickness", "strikethrough-position", "strikethrough-thickness",
      "overline-position", "overline-thickness"});
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGFontFace

void TSVGFontFace::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFontFace);
}

TSVGAttrDataType TSVGFontFace::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "font-family" || aAttributeName == "unicode-range" ||
      aAttributeName == "panose-1" || aAttributeName == "widths" || aAttributeName == "bbox")
    return adtString;
  if (aAttributeName == "font-style") return adtFontStyle;
  if (aAttributeName == "font-variant") return adtFontVariant;
  if (aAttributeName == "font-weight") return adtFontWeight;
  if (aAttributeName == "font-stretch") return adtFontStretch;
  if (aAttributeName == "font-size") return adtFontSize;
  if (IsFaceNumber(aAttributeName)) return adtNumber;
  return TSVGElement::AttributeDataType(aAttributeName);
}

std::string TSVGFontFace::GetFontFamily() {
  return TypedAttributeOr("font-family", adtString, &ISVGAttribute::GetAsString, std::string());
}

TSVGFontStretch TSVGFontFace::GetFontStretch() {
  return TypedAttributeOr("font-stretch", adtFontStretch, &ISVGAttribute::GetAsFontStretch, sfstNormal);
}

TSVGFontStyle TSVGFontFace::GetFontStyle() {
  // Without the attribute the answer is sfsAll and not one particular style; the weight does the
  // same with sfwAll.
  return TypedAttributeOr("font-style", adtFontStyle, &ISVGAttribute::GetAsFontStyle, sfsAll);
}

TSVGFontVariant TSVGFontFace::GetFontVariant() {
  return TypedAttributeOr("font-variant", adtFontVariant, &ISVGAttribute::GetAsFontVariant, sfvNormal);
}

TSVGFontWeight TSVGFontFace::GetFontWeight() {
  return TypedAttributeOr("font-weight", adtFontWeight, &ISVGAttribute::GetAsFontWeight, sfwAll);
}

std::string TSVGFontFace::GetUnicodeRange() {
  return TypedAttributeOr("unicode-range", adtString, &ISVGAttribute::GetAsString, std::string());
}

// The font is the parent element, looked up on each call. A font-face placed elsewhere has none,
// and the glyph and kerning methods below then give their empty answers.
RefPtr<ISVGFont> TSVGFontFace::GetFont() {
  return RefPtr<ISVGFont>(dynamic_cast<ISVGFont*>(GetParentNode()));
}

TSVGFontSize TSVGFontFace::GetFontSize() {
  return TypedAttributeOr("font-size", adtFontSize, &ISVGAttribute::GetAsFontSize,
                          TSVGFontSize::Init(fsValue, SVGDim(12)));
}

// Maps font units to the em size and turns the y axis over, as glyph outlines have y pointing up.
// At 1000 units per em, a size of 16 gives {0.016, -0.016}.
TSVGPoint TSVGFontFace::GetScaleFactor(double aFontEmSize) {
  const double unitsPerEm = GetUnitsPerEM();
  // Avoids dividing by zero; the outline then shrinks to a point.
  if (unitsPerEm <= 0) return {0, 0};
  const double s = aFontEmSize / unitsPerEm;
  return {s, -s};
}

void TSVGFontFace::GetMetrics(TSVGFontMetrics& aMetrics) {
  aMetrics = TSVGFontMetrics{};
  aMetrics.UnitsPerEm = GetUnitsPerEM();
  aMetrics.Ascent = GetAscent();
  aMetrics.Descent = GetDescent();
  aMetrics.UnderlinePosition = GetUnderlinePosition();
  aMetrics.UnderlineThickness = GetUnderlineThickness();
  // A position of 0 counts as not given, and position and thickness are then replaced together. An
  // ascent of 800 gives -160 and 80.
  if (aMetrics.UnderlinePosition == 0) {
    aMetrics.UnderlinePosition = aMetrics.Ascent * -0.2;
    aMetrics.UnderlineThickness = aMetrics.Ascent * 0.1;
  }
  aMetrics.StrikeThroughPosition = GetStrikethroughPosition();
  aMetrics.StrikeThroughThickness = GetStrikethroughThickness();
  // The same rule for the line through the text, but above the baseline: an ascent of 800 gives
  // 240 and 80. The overline below has no such fallback.
  if (aMetrics.StrikeThroughPosition == 0) {
    aMetrics.StrikeThroughPosition = aMetrics.Ascent * 0.3;
    aMetrics.StrikeThroughThickness = aMetrics.Ascent * 0.1;
  }
  aMetrics.OverlinePosition = GetOverlinePosition();
  aMetrics.OverlineThickness = GetOverlineThickness();
}

// aIndex is a position among all children of the font, the same numbering that SelectGlyphs puts
// in its glyph indexes. A position held by something other than a glyph gives null.
RefPtr<ISVGGlyph> TSVGFontFace::GetGlyph(int32_t aIndex) {
  RefPtr<ISVGFont> font = GetFont();
  auto* node = dynamic_cast<IXMLNode*>(font.get());
  if (!node || aIndex < 0) return nullptr;
  IXMLNodeList* children = node->GetChildNodes();
  if (!children || aIndex >= children->GetCount()) return nullptr;
  return Supports<ISVGGlyph>(children->Get(aIndex));
}

// False only means that there is no font. An index without a glyph gives true with the metrics
// left at their initial values.
bool TSVGFontFace::GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) {
  aMetrics = TSVGGlyphMetrics{};
  if (!GetFont()) return false;
  RefPtr<ISVGGlyph> glyph = GetGlyph(aGlyphIndex);
  if (!glyph) return true;
  TSVGGlyphMetrics own;
  glyph->GetMetrics(own);
  // The advances and VertOriginY are held at 0 or above, VertOriginX at 0 or below, so an advance
  // of -20 comes out as 0.
  aMetrics.HorizAdvX = std::max(own.HorizAdvX, 0.0);
  aMetrics.VertOriginX = std::min(own.VertOriginX, 0.0);
  aMetrics.VertOriginY = std::max(own.VertOriginY, 0.0);
  aMetrics.VertAdvY = std::max(own.VertAdvY, 0.0);
  aMetrics.Cell = own.Cell;
  return true;
}

void TSVGFontFace::AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                              const TSVGMatrix& aMatrix) {
  if (!aSink) return;
  RefPtr<ISVGGlyph> glyph = GetGlyph(aGlyphIndex);
  if (!glyph) return;
  const TSVGPoint scale = GetScaleFactor(aFontEmSize);
  // The scaling is the left factor. A matrix product depends on the order, so swapping the two
  // would change where a translated glyph lands.
  glyph->AddOutline(aSink, TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(scale.X, scale.Y), aMatrix));
}

bool TSVGFontFace::SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                                TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                                TSVGFloatArray& aAdvances) {
  RefPtr<ISVGFont> font = GetFont();
  // Without a font the result is false and the three arrays keep what they held.
  return font && font->SelectGlyphs(aText, aStartPos, aLength, aGlyphIndices, aClusterMap, aAdvances);
}

double TSVGFontFace::HKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) {
  RefPtr<ISVGFont> font = GetFont();
  return font ? font->HKern(aGlyphIndexL, aGlyphIndexR) : 0;
}

double TSVGFontFace::VKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) {
  RefPtr<ISVGFont> font = GetFont();
  return font ? font->VKern(aGlyphIndexL, aGlyphIndexR) : 0;
}

// Resolved on every call: a kept pointer to another document element would
// outlive that element when it is removed.
RefPtr<ISVGFontDescriptor> TSVGFontFace::GetReferencedFontFace(ISVGRoot* aRoot) {
  // Only the first font-face-src counts. Without one this font-face describes itself; otherwise
  // its sources are tried in document order, and the result is the font-face of a font in reach of
  // aRoot, or null.
  IXMLNodeList* children = GetChildNodes();
  RefPtr<IXMLNode> src;
  for (int i = 0; children && i < children->GetCount(); ++i) {
    RefPtr<IXMLNode> child = children->Get(i);
    if (dynamic_cast<ISVGFontFaceSrc*>(child.get())) {
      src = child;
      break;
    }
  }
  if (!src) return RefPtr<ISVGFontDescriptor>(static_cast<ISVGFontDescriptor*>(this));
  IXMLNodeList* sources = src->GetChildNodes();
  for (int i = 0; sources && i < sources->GetCount(); ++i) {
    RefPtr<IXMLNode> child = sources->Get(i);
    // A local name ends the search even if usable sources follow. The caller gets null and finds
    // the answer in FIsSystemFont and FLocalName.
    if (auto* name = dynamic_cast<ISVGFontFaceName*>(child.get())) {
      FIsSystemFont = true;
      FLocalName = name->GetFontFaceName();
      return nullptr;
    }
    auto* uri = dynamic_cast<ISVGFontFaceUri*>(child.get());
    auto* referer = dynamic_cast<ISVGReferer*>(child.get());
    if (!uri || !referer || !aRoot) continue;
    TSVGIri iri = uri->GetHRef();
    // Only an IRI with a fragment can name a font element, so others are passed over here.
    if (iri.GetFragment().empty()) continue;
    RefPtr<ISVGElement> element;
    if (!aRoot->TryFindElement(referer, iri, element)) continue;
    auto* font = dynamic_cast<ISVGFont*>(element.get());
    if (!font) continue;
    // A font without a font-face has no descriptor to offer, and the next source gets its turn.
    if (RefPtr<ISVGFontFaceSVG> face = font->GetFontFace())
      return RefPtr<ISVGFontDescriptor>(face.get());
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Description children

void TSVGFontFaceSrc::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFontFaceSrc);
}

void TSVGFontFaceUri::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFontFaceUri);
}

TSVGAttrDataType TSVGFontFaceUri::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "href") return adtIri;
  return TSVGElement::AttributeDataType(aAttributeName);
}

TSVGIri TSVGFontFaceUri::GetHRef() {
  return TypedAttributeOr("href", adtIri, &ISVGAttribute::GetAsIri, TSVGIri());
}

void TSVGFontFaceUri::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

// Fetches the font behind the link and hands its stream to the document's font collection. Nothing
// happens without a root, a link or a document that can take fonts.
void TSVGFontFaceUri::LoadFont(ISVGRoot* aRoot) {
  if (!aRoot) return;
  // The typed attribute answers href and xlink:href alike.
  const TSVGIri href = GetHRef();
  if (href.IsEmpty()) return;
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  auto* fontSource = dynamic_cast<ISVGFontSource*>(doc.get());
  if (!fontSource) return;
  // The font is found under the family of the font-face it describes
  // (font-face > font-face-src > font-face-uri), as well as its own names.
  std::string family;
  // Either ancestor may be missing or of another kind; the family then stays empty.
  IXMLNode* src = GetParentNode();
  if (auto* face = dynamic_cast<ISVGFontFaceSVG*>(src ? src->GetParentNode() : nullptr))
    family = face->GetFontFamily();
  // The first callback uses the local family by reference, so it must run before this method
  // returns. The second, for a link that leads to an element, does nothing: GetReferencedFontFace
  // serves those.
  aRoot->FindResourceIri(
      static_cast<ISVGReferer*>(this), href,
      [fontSource, &family](ISVGRoot*, TSVGMimeType, platform::rtl::TStream& aStream) {
        fontSource->FontCollectionAddCustomFont(aStream, family);
      },
      [](ISVGRoot*, ISVGElement*) {});
}

void TSVGFontFaceFormat::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFontFaceFormat);
}

TSVGAttrDataType TSVGFontFaceFormat::AttributeDataType(const std::string& aAttributeName) {
  // "string" is the attribute's name here, not a type.
  if (aAttributeName == "string") return adtString;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGFontFaceName::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFontFaceName);
}

TSVGAttrDataType TSVGFontFaceName::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "name") return adtString;
  return TSVGElement::AttributeDataType(aAttributeName);
}

}  // namespace vekt
