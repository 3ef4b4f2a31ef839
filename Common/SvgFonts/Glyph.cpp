// glyph, missing-glyph, hkern and vkern.

#include <algorithm>

#include "Common/Core/StringParser.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Render/PathString.h"
#include "Common/SvgFonts/SvgFonts.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

TSVGFont* FontOf(TSVGElement& aElement) {
  return dynamic_cast<TSVGFont*>(aElement.GetParentNode());
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGGlyph

void TSVGGlyph::AfterConstruction() {
  TSVGObject::AfterConstruction();
  SetElementType(elGlyph);
}

TSVGAttrDataType TSVGGlyph::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "d") return adtPathData;
  if (aAttributeName == "horiz-adv-x" || aAttributeName == "vert-origin-x" ||
      aAttributeName == "vert-origin-y" || aAttributeName == "vert-adv-y")
    return adtNumber;
  if (aAttributeName == "unicode" || aAttributeName == "glyph-name" || aAttributeName == "lang")
    return adtString;
  if (aAttributeName == "orientation") return adtGlyphOrientation;
  if (aAttributeName == "arabic-form") return adtArabicForm;
  return TSVGObject::AttributeDataType(aAttributeName);
}

RefPtr<ISVGFont> TSVGGlyph::ParentFont() {
  return RefPtr<ISVGFont>(dynamic_cast<ISVGFont*>(GetParentNode()));
}

TSVGGlyphArabicForm TSVGGlyph::GetArabicForm() {
  return TypedAttributeOr("arabic-form", adtArabicForm, &ISVGAttribute::GetAsArabicForm, gafInitial);
}

TSVGGlyphOrientation TSVGGlyph::GetOrientation() {
  return TypedAttributeOr("orientation", adtGlyphOrientation, &ISVGAttribute::GetAsGlyphOrientation, goBoth);
}

char32_t TSVGGlyph::GetFirstChar() {
  const std::string unicode = GetUniCode();
  if (unicode.empty()) return 0;
  TSVGStringParser parser(unicode, true, false);
  return parser.PeekChar();
}

int32_t TSVGGlyph::GetGlyphIndex() {
  auto* font = dynamic_cast<IXMLNode*>(ParentFont().get());
  if (!font || !font->GetChildNodes()) return 0;
  return std::max(font->GetChildNodes()->IndexOf(this), 0);
}

double TSVGGlyph::GetHorizAdvX() {
  RefPtr<ISVGFont> font = ParentFont();
  return NumberAttribute("horiz-adv-x", font ? font->GetHorizAdvX() : 0);
}

double TSVGGlyph::GetVertAdvY() {
  RefPtr<ISVGFont> font = ParentFont();
  return NumberAttribute("vert-adv-y", font ? font->GetVertAdvY() : 0);
}

double TSVGGlyph::GetVertOriginX() {
  RefPtr<ISVGFont> font = ParentFont();
  return NumberAttribute("vert-origin-x", font ? font->GetVertOriginX() : 0);
}

double TSVGGlyph::GetVertOriginY() {
  RefPtr<ISVGFont> font = ParentFont();
  return NumberAttribute("vert-origin-y", font ? font->GetVertOriginY() : 0);
}

bool TSVGGlyph::GetIsEmpty() { return !HasAttribute("d") && !GetIsAnimated() && !GetHasChildNodes(); }

bool TSVGGlyph::GetIsMissing() { return GetLocalName() == "missing-glyph"; }

TSVGRect TSVGGlyph::GetBoundsRect() {
  double ascent = 0;
  double descent = 0;
  if (RefPtr<ISVGFont> font = ParentFont()) {
    if (RefPtr<ISVGFontFaceSVG> face = font->GetFontFace()) {
      ascent = face->GetAscent();
      descent = face->GetDescent();
    }
  }
  return TSVGRect::Create(0, -ascent, GetHorizAdvX(), -descent);
}

void TSVGGlyph::GetMetrics(TSVGGlyphMetrics& aMetrics) {
  aMetrics.HorizAdvX = GetHorizAdvX();
  aMetrics.VertOriginX = GetVertOriginX();
  aMetrics.VertOriginY = GetVertOriginY();
  aMetrics.VertAdvY = GetVertAdvY();
  aMetrics.Cell = GetBoundsRect();
}

void TSVGGlyph::AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) {
  if (!aSink) return;
  const std::string d = GetAttribute("d");
  if (d.empty()) return;
  TSVGPathStringParser parser(d, aMatrix);
  try {
    parser.ParsePath(*aSink);
  } catch (const ESvgParserException&) {
    // The outline keeps what was drawn before the error, like a path.
  }
}

void TSVGGlyph::UpdateCTM(ISVGRoot* /*aRoot*/) {}

void TSVGGlyph::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGObject::PaintContent(aRoot, aBuffered);
  if (!aRoot || aRoot->GetCSA()->GetVisibility() != vbVisible) return;
  if (!FPathData) {
    FPathData = aRoot->CreatePathData();
    if (auto* sink = dynamic_cast<ISVGPathDataSink*>(FPathData.get()))
      AddOutline(sink, TSVGMatrix::CreateIdentity());
  }
  if (!FPathData || FPathData->IsEmpty()) return;
  const TSVGRect bounds = GetBoundsRect();
  ISVGPathData* path = FPathData.get();
  aRoot->PaintServerFill(this, bounds, [path](ISVGRenderContext* aRC) { aRC->FillPath(path); });
  aRoot->PaintServerStroke(this, bounds, [path](ISVGRenderContext* aRC) { aRC->DrawPath(path); });
}

void TSVGGlyph::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  RefPtr<ISVGObjectCache> cache = GetCurCache();
  IXMLNodeList* children = GetChildNodes();
  for (int i = 0; children && i < children->GetCount(); ++i) {
    RefPtr<IXMLNode> child = children->Get(i);
    if (auto* object = dynamic_cast<ISVGObject*>(child.get()))
      object->Paint(aRoot, aBuffered, cache.get());
  }
}

// The font files its glyphs by unicode and name: a change of either, or of
// the outline, drops what was built from them.
void TSVGGlyph::GlyphAttributeChanged(TXMLNode* aNode) {
  if (!aNode) return;
  const std::string name = aNode->GetLocalName();
  if (name == "d") FPathData = nullptr;
  if (name != "unicode" && name != "glyph-name") return;
  if (TSVGFont* font = FontOf(*this)) font->ClearLookups();
}

void TSVGGlyph::AttributeNodeAdded(TXMLNode* aNode) {
  TSVGObject::AttributeNodeAdded(aNode);
  GlyphAttributeChanged(aNode);
}

void TSVGGlyph::AttributeNodeRemoved(TXMLNode* aNode) {
  TSVGObject::AttributeNodeRemoved(aNode);
  GlyphAttributeChanged(aNode);
}

void TSVGGlyph::AttributeNodeChanged(TXMLNode* aNode) {
  TSVGObject::AttributeNodeChanged(aNode);
  GlyphAttributeChanged(aNode);
}

// ---------------------------------------------------------------------------
// Kerning pairs

TSVGAttrDataType TSVGKern::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "u1" || aAttributeName == "g1" || aAttributeName == "u2" ||
      aAttributeName == "g2")
    return adtString;
  if (aAttributeName == "k") return adtNumber;
  return TSVGElement::AttributeDataType(aAttributeName);
}

double TSVGKern::GetK() { return NumberAttribute("k", 0); }

void TSVGKern::SetK(double aValue) { SetAttribute("k", ConvertNumber(aValue)); }

void TSVGKern::AttributeNodeAdded(TXMLNode* aNode) {
  TSVGElement::AttributeNodeAdded(aNode);
  if (TSVGFont* font = FontOf(*this)) font->ClearLookups();
}

void TSVGKern::AttributeNodeRemoved(TXMLNode* aNode) {
  TSVGElement::AttributeNodeRemoved(aNode);
  if (TSVGFont* font = FontOf(*this)) font->ClearLookups();
}

void TSVGKern::AttributeNodeChanged(TXMLNode* aNode) {
  TSVGElement::AttributeNodeChanged(aNode);
  if (TSVGFont* font = FontOf(*this)) font->ClearLookups();
}

void TSVGHKern::AfterConstruction() {
  TSVGKern::AfterConstruction();
  SetElementType(elHKern);
}

void TSVGVKern::AfterConstruction() {
  TSVGKern::AfterConstruction();
  SetElementType(elVKern);
}

}  // namespace vekt
