// The first step of a layout pass: the walk over the text element and its
// descendants that refreshes their styles, reads their positions and lists
// every character with the text node that holds it.

#include <sstream>

#include "Common/Core/StackGuard.h"
#include "Common/Core/StringUtils.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/TextElements/Text.h"
#include "Common/TextElements/TextChildren.h"
#include "Common/TextElements/TextLayoutPass.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

using platform::xml::IXMLNode;
using platform::xml::IXMLNodeList;
using platform::xml::ntCData;
using platform::xml::ntElement;
using platform::xml::ntText;

namespace {

std::vector<double> ResolveList(const TSVGDimArray& aList, ISVGRoot* aRoot, bool aVertical) {
  std::vector<double> result;
  result.reserve(aList.size());
  for (const TSVGDimension& dim : aList) result.push_back(aVertical ? aRoot->CalcDimAsY(dim) : aRoot->CalcDimAsX(dim));
  return result;
}

std::vector<double> PlainNumbers(const TSVGDimArray& aList) {
  std::vector<double> result;
  result.reserve(aList.size());
  for (const TSVGDimension& dim : aList) result.push_back(dim.DimValue);
  return result;
}

// The decorations a text-decoration value lists ("underline overline").
// The other words a value may hold, a colour, a line style or a thickness
// ("underline red", "line-through wavy 2px"), do not change which lines
// are drawn: the lines take the paint of the element that declares them.
uint8_t DecorationFlags(ISVGAttribute* aAttr) {
  if (!aAttr) return 0;
  std::istringstream words(aAttr->GetAsString());
  uint8_t flags = 0;
  for (std::string word; words >> word;) {
    if (SameTextNoCase(word, "underline")) flags |= kDecorationUnderline;
    else if (SameTextNoCase(word, "overline")) flags |= kDecorationOverline;
    else if (SameTextNoCase(word, "line-through")) flags |= kDecorationLineThrough;
  }
  return flags;
}

// xml:space on the node: 1 preserve, 0 default, -1 absent.
int XmlSpace(IXMLNode* aNode) {
  if (!aNode || aNode->GetNodeType() != ntElement || !aNode->HasAttribute("xml:space")) return -1;
  return aNode->GetAttribute("xml:space") == "preserve" ? 1 : 0;
}

// alignment-baseline: the baseline of the parent's font that the
// element's text sits on. It is not inherited.
TTextAlignment Alignment(ISVGAttribute* aAttr) {
  if (!aAttr) return talBaseline;
  const std::string value = aAttr->GetAsString();
  if (value == "before-edge" || value == "text-before-edge") return talBeforeEdge;
  if (value == "middle") return talMiddle;
  if (value == "central") return talCentral;
  if (value == "after-edge" || value == "text-after-edge" || value == "ideographic") return talAfterEdge;
  if (value == "hanging") return talHanging;
  if (value == "mathematical") return talMathematical;
  return talBaseline;
}

// Elements whose text is laid out: tspan, tref, textPath and links (an a
// element is built as a group, so it is known by its name).
bool TakesPart(ISVGElement& aElement) {
  const TSVGElementType type = aElement.GetElementType();
  return type == elTSpan || type == elTRef || type == elTextPath || type == elA ||
         (type == elG && aElement.GetLocalName() == "a");
}

}  // namespace

void TSVGTextLayoutPass::Gather() {
  FContent.Clear();
  FCache.CharInfoClear();
  TSVGRenderStateScope style(FRoot, {rspCSA});
  // unicode-bidi is not inherited: the style passes a group's value on, but
  // the text opens an embedding or override only when it declares one.
  RefPtr<ISVGAttribute> outerUnicodeBidi;
  if (TSVGElement* parent = SVGElementOf(FText.ParentNode()))
    outerUnicodeBidi = parent->GetSavedStyle(FRoot).AttrArray[atUnicodeBidi];
  const int32_t self = AddElement(&FText, -1, {nullptr, nullptr, outerUnicodeBidi.get()});
  const TTextContentElement& entry = FContent.Elements[self];
  FHasTextLength = entry.HasTextLength;
  FHasTextAnchor = FRoot->GetCSA()->GetAttribute(atTextAnchor) != nullptr || entry.Direction == drRtl;
  FHorizontal = IsHorizontal(entry.WritingMode);
  FContent.Items.push_back({tciBegin, self});
  TextSubtree(&FText, self, -1, false, 0);
  FContent.Elements[self].Count = FCache.GetCharInfoCount();
  FContent.Items.push_back({tciEnd, self});
}

int32_t TSVGTextLayoutPass::AddElement(ISVGElement* aElement, int32_t aParent, const TParentSlots& aParentSlots) {
  TTextContentElement entry;
  entry.Element = aElement;
  if (aElement != &FText) entry.Held = aElement;
  entry.Type = aElement->GetElementType();
  entry.First = FCache.GetCharInfoCount();
  entry.Parent = aParent;
  // Most tspans are styled as their parent or the element before them.
  TSVGStyleAttributeRec style = FRoot->CSASave();
  for (const int32_t like : {aParent, static_cast<int32_t>(FContent.Elements.size()) - 1}) {
    if (like < 0 || !FContent.Elements[like].Style || !(*FContent.Elements[like].Style == style)) continue;
    entry.Style = FContent.Elements[like].Style;
    break;
  }
  if (!entry.Style) entry.Style = std::make_shared<const TSVGStyleAttributeRec>(std::move(style));
  ReadStyle(entry);
  if (entry.Alignment != talBaseline) FHasAlignment = true;
  ReadPositions(entry);
  // A decoration applies to the text of every descendant.
  // Decorations propagate to the text of descendants; the element that
  // declares one paints it. The style passes the property on, so an element
  // declares it only where its value is not its parent's.
  const int32_t self = static_cast<int32_t>(FContent.Elements.size());
  const bool declared = aParent < 0 || FRoot->GetCSA()->GetAttribute(atTextDecoration).get() != aParentSlots.Decoration;
  if (!declared) entry.Decorations = 0;
  // An embedding or override opens where it is declared and holds for the
  // descendants' text; the style passes the value on, but a descendant that
  // opened it again would nest a second level and reorder its neighbours.
  if ((aParent >= 0 || aParentSlots.UnicodeBidi) &&
      FRoot->GetCSA()->GetAttribute(atUnicodeBidi).get() == aParentSlots.UnicodeBidi)
    entry.UnicodeBidi = ubNormal;
  for (int kind = 0; kind < 3; ++kind) {
    if (entry.Decorations & (1 << kind)) entry.DecorationOwner[kind] = self;
    else if (aParent >= 0) entry.DecorationOwner[kind] = FContent.Elements[aParent].DecorationOwner[kind];
  }
  if (aParent >= 0) entry.Decorations |= FContent.Elements[aParent].Decorations;
  // The style reads xml:space as white-space but drops "default", which
  // is no white-space value; an element's own xml:space decides, else the
  // parent's mode goes on while the element's white-space is its parent's.
  if (const int space = XmlSpace(dynamic_cast<IXMLNode*>(aElement)); space >= 0)
    entry.WhiteSpace = space == 1 ? wsPre : wsNormal;
  else if (aParent >= 0 && FRoot->GetCSA()->GetAttribute(atWhiteSpace).get() == aParentSlots.WhiteSpace)
    entry.WhiteSpace = FContent.Elements[aParent].WhiteSpace;
  FContent.Elements.push_back(std::move(entry));
  return static_cast<int32_t>(FContent.Elements.size()) - 1;
}

void TSVGTextLayoutPass::ReadStyle(TTextContentElement& aEntry) {
  RefPtr<ISVGStyleAttributes> csa = FRoot->GetCSA();
  aEntry.WhiteSpace = csa->GetWhiteSpace();
  aEntry.UnicodeBidi = csa->GetUnicodeBidi();
  aEntry.Direction = csa->GetDirection();
  aEntry.TextAnchor = csa->GetTextAnchor();
  aEntry.WritingMode = csa->GetWritingMode();
  aEntry.Decorations = DecorationFlags(csa->GetAttribute(atTextDecoration).get());
  aEntry.FontFamily = csa->GetFontFamily();
  aEntry.FontSize = csa->GetFontSize();
  aEntry.FontStyle = csa->GetFontStyle();
  aEntry.FontWeight = csa->GetFontWeight();
  aEntry.FontStretch = csa->GetFontStretch();
  aEntry.BaselineShift = csa->GetBaselineShift();
  aEntry.Alignment = Alignment(csa->GetAttribute(atAlignmentBaseline).get());
  const TSVGSpacing spacing = csa->GetLetterSpacing();
  aEntry.LetterSpacing = spacing.Normal ? 0 : FRoot->CalcDimAsLength(spacing.Space);
  if (!(aEntry.LetterSpacing == aEntry.LetterSpacing)) aEntry.LetterSpacing = 0;
}

void TSVGTextLayoutPass::ReadPositions(TTextContentElement& aEntry) {
  TSVGDimArray x, y, dx, dy, rotate;
  TSVGDimension textLength = SVGDimUndefined();
  if (auto* span = dynamic_cast<TSVGSpan*>(aEntry.Element)) {
    x = span->GetX(), y = span->GetY(), dx = span->GetDx(), dy = span->GetDy(), rotate = span->GetRotate();
    textLength = span->GetTextLength();
    aEntry.LengthAdjust = span->GetLengthAdjust();
  } else if (auto* textPath = dynamic_cast<TSVGTextPath*>(aEntry.Element)) {
    textLength = textPath->GetTextLength();
    aEntry.LengthAdjust = textPath->GetLengthAdjust();
  } else if (auto* text = dynamic_cast<TSVGText*>(aEntry.Element)) {
    x = text->GetX(), y = text->GetY(), dx = text->GetDx(), dy = text->GetDy(), rotate = text->GetRotate();
    textLength = text->GetTextLength();
    aEntry.LengthAdjust = text->GetLengthAdjust();
  }
  if (x.size() + y.size() + dx.size() + dy.size() + rotate.size() > 0) {
    auto lists = std::make_shared<TTextPositionLists>();
    lists->X = ResolveList(x, FRoot, false);
    lists->Y = ResolveList(y, FRoot, true);
    lists->Dx = ResolveList(dx, FRoot, false);
    lists->Dy = ResolveList(dy, FRoot, true);
    lists->Rotate = PlainNumbers(rotate);
    aEntry.Positions = std::move(lists);
  }
  if (!textLength.IsUndefined()) {
    aEntry.TextLength = FRoot->CalcDimAsLength(textLength);
    // A length of zero or less is ignored: no text with glyphs fits it, and
    // meeting it would pile every glyph onto one point or squash them away.
    aEntry.HasTextLength = aEntry.TextLength > 0;
  }
}

void TSVGTextLayoutPass::TextSubtree(IXMLNode* aNode, int32_t aHolder, int32_t aPath, bool aExcluded,
                                        int aDepth) {
  if (aDepth > TSVGObject::kMaxNestingDepth || SVGStackNearlyFull() || !aNode->GetHasChildNodes()) return;
  IXMLNodeList* children = aNode->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) {
    RefPtr<IXMLNode> child = children->Get(i);
    const uint16_t type = child->GetNodeType();
    if (type == ntText || type == ntCData) {
      GatherText(platform::rtl::Utf8ToUtf16(child->GetNodeValue()), aHolder, aPath, aExcluded);
      continue;
    }
    auto* element = ElementAs<TSVGElement>(child.get());
    if (!element || !TakesPart(*element)) continue;
    RefPtr<ISVGAttribute> parentDecoration = FRoot->GetCSA()->GetAttribute(atTextDecoration);
    RefPtr<ISVGAttribute> parentWhiteSpace = FRoot->GetCSA()->GetAttribute(atWhiteSpace);
    RefPtr<ISVGAttribute> parentUnicodeBidi = FRoot->GetCSA()->GetAttribute(atUnicodeBidi);
    TSVGRenderStateScope style(FRoot, {rspCSA});
    element->ApplyStyle(FRoot, style.SavedCSA());
    if (FRoot->GetCSA()->GetDisplay() == dpNone) continue;
    // A text child whose conditions fail (a language not the user's) is
    // not rendered, as an element outside a text is not.
    if (!(element->EvaluateSystemLanguage() && element->EvaluateRequiredFeatures() &&
          element->EvaluateRequiredExtensions()))
      continue;
    if (FRoot->GetCSA()->GetAttribute(atTextAnchor)) FHasTextAnchor = true;
    int32_t path = aPath;
    bool excluded = aExcluded;
    RefPtr<ISVGElement> reference;
    std::shared_ptr<const TSVGTextPathGeometry> geometry;
    if (auto* textPath = dynamic_cast<TSVGTextPath*>(element)) {
      // A textPath belongs to the text itself (a link between them does
      // not count): one inside another textPath or inside a tspan is not
      // laid out at all.
      if (aPath >= 0 || InsideSpan(aHolder)) continue;
      RefPtr<ISVGPathDataList> list = textPath->GetPath(FRoot);
      if (list && list->GetCount() > 0) {
        geometry = textPath->CalcGeometry(FRoot, &FPathGeometries);
        FHasTextPath = true;
      } else {
        // Without a usable path the characters are not drawn, but they
        // still separate the white space around them.
        excluded = true;
      }
    } else if (auto* tref = dynamic_cast<TSVGTextRef*>(element)) {
      reference = tref->GetRef(FRoot);
    }
    const int32_t index =
        AddElement(element, aHolder, {parentDecoration.get(), parentWhiteSpace.get(), parentUnicodeBidi.get()});
    TTextContentElement& entry = FContent.Elements[index];
    if (entry.HasTextLength) FHasTextLength = true;
    if (auto* textPath = dynamic_cast<TSVGTextPath*>(element); textPath && !excluded && geometry) {
      entry.Path = textPath;
      entry.PathOffset = textPath->GetCalculatedOffset();
      entry.PathGeometry = std::move(geometry);
      path = index;
    }
    const bool isTRef = entry.Type == elTRef;
    FContent.Items.push_back({tciBegin, index});
    if (isTRef) {
      if (reference) GatherText(SVGTextContent(dynamic_cast<IXMLNode*>(reference.get())), index, path, excluded);
    } else {
      TextSubtree(child.get(), index, path, excluded, aDepth + 1);
    }
    FContent.Elements[index].Count = FCache.GetCharInfoCount() - FContent.Elements[index].First;
    FContent.Items.push_back({tciEnd, index});
  }
}

bool TSVGTextLayoutPass::InsideSpan(int32_t aHolder) const {
  for (int32_t e = aHolder; e > 0; e = FContent.Elements[e].Parent)
    if (FContent.Elements[e].Type == elTSpan || FContent.Elements[e].Type == elTRef) return true;
  return false;
}

void TSVGTextLayoutPass::GatherText(const std::u16string& aText, int32_t aHolder, int32_t aPath, bool aExcluded) {
  if (aText.empty()) return;
  // Counted before its records are made: a text past the budget stops the
  // render before it takes the time and memory of its layout.
  if (!SVGChargeWork(FRoot, &FText, dkTextCharacters, static_cast<double>(aText.size()))) return;
  const int32_t item = static_cast<int32_t>(FContent.Items.size());
  const int32_t first = FCache.GetCharInfoCount();
  const TSVGWhiteSpace whiteSpace = FContent.Elements[aHolder].WhiteSpace;
  FCache.CharInfoReserve(static_cast<size_t>(first) + aText.size());
  for (size_t i = 0; i < aText.size(); ++i)
    FCache.CharInfoSet(aText[i], first + static_cast<int32_t>(i), whiteSpace);
  FContent.CharItem.insert(FContent.CharItem.end(), aText.size(), item);
  FContent.Items.push_back({tciText, aHolder, first, static_cast<int32_t>(aText.size()), aPath, aExcluded});
}

}  // namespace vekt
