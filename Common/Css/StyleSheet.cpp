#include "Common/Css/StyleSheet.h"

#include <optional>
#include <tuple>

#include "Common/Attributes/Attributes.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Core/IntfText.h"
#include "Common/Css/CssText.h"
#include "Common/Css/RuleIndex.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace vekt {

using namespace css;
using platform::xml::IXMLNode;

namespace {

// Nesting of @media blocks read; deeper blocks are skipped unread.
constexpr int kMaxMediaDepth = 16;
// @import rules followed per sheet; later ones are ignored.
constexpr int kMaxImports = 32;

bool IsNameChar(char aChar) {
  const auto c = static_cast<unsigned char>(aChar);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c >= 0x80;
}

std::string_view TrimSpace(std::string_view aText) {
  while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.back())) aText.remove_suffix(1);
  return aText;
}

// A static document is shown on a screen: a media query list applies when
// it is empty or one of its queries is plainly "all" or "screen". Queries
// with conditions cannot be evaluated here and do not apply.
bool MediaApplies(std::string_view aPrelude) {
  const std::string prelude = AsciiLower(TrimSpace(aPrelude));
  if (prelude.empty()) return true;
  size_t start = 0;
  while (start <= prelude.size()) {
    size_t end = prelude.find(',', start);
    if (end == std::string::npos) end = prelude.size();
    std::string_view query = TrimSpace(std::string_view(prelude).substr(start, end - start));
    if (query.substr(0, 5) == "only ") query = TrimSpace(query.substr(5));
    if (query == "all" || query == "screen") return true;
    start = end + 1;
  }
  return false;
}

// The text of a stream, decoded by its byte-order mark (UTF-8 without one).
std::string ReadStreamText(platform::rtl::TStream& aStream) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const int64_t count = aStream.Read(buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  size_t preamble = 0;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const platform::rtl::TEncoding* encoding =
      platform::rtl::TEncoding::GetBufferEncoding(data, bytes.size(), preamble);
  if (encoding == nullptr) encoding = platform::rtl::TEncoding::UTF8();
  return encoding->GetString(data + preamble, bytes.size() - preamble);
}

// Whether specificity aNew weighs at least as much as aOld, comparing ids,
// then classes, then elements, so that no number of classes outweighs an id.
bool NotLighter(const TCSSSpecificity& aNew, const TCSSSpecificity& aOld) {
  return std::tie(aNew.IDCount, aNew.ClassCount, aNew.ElementCount) >=
         std::tie(aOld.IDCount, aOld.ClassCount, aOld.ElementCount);
}

}  // namespace

// ---- TCSSDeclaration ----

TCSSDeclaration::TCSSDeclaration(ICSSStyleSheet* aStyleSheet,
                                 TCSSNotificationProc aNotificationProc)
    : FWStyleSheet(aStyleSheet), FNotificationProc(std::move(aNotificationProc)) {}

TCSSDeclaration::~TCSSDeclaration() { ClearAttributes(); }

RefPtr<TCSSDeclaration> TCSSDeclaration::Create(ICSSStyleSheet* aStyleSheet,
                                                TCSSNotificationProc aNotificationProc) {
  return MakeRef<TCSSDeclaration>(aStyleSheet, std::move(aNotificationProc));
}

void TCSSDeclaration::ParseCSS(TSVGCssParser& aParser) {
  bool endedAtComma = false;
  aParser.SkipWhiteSpace();
  while (!AtEnd(aParser) && Current(aParser) != '{') {
    const char c = Current(aParser);
    if (TSVGStringParser::IsWhiteSpace(c)) {
      Step(aParser);
      continue;
    }
    if (c == '/' && aParser.ReadCSSComment()) continue;
    const int32_t start = aParser.GetPos();
    RefPtr<TCSSSelectorList> selector = TCSSSelectorList::Create();
    selector->ParseCSS(aParser);
    if (!selector->GetValid()) FValid = false;
    if (selector->GetCount() > 0) FSelectorListList.push_back(selector);
    endedAtComma = selector->GetEndedAtComma();
    if (aParser.GetPos() == start) Step(aParser);
  }
  // A group that ends in a comma lacks a selector; a rule without a body
  // is no rule.
  if (endedAtComma || AtEnd(aParser)) FValid = false;
  if (!Accept(aParser, '{')) return;
  ParseDeclarationItems(aParser);
  // A block left open at the end of the text ends there.
  Accept(aParser, '}');
}

void TCSSDeclaration::ParseDeclarationItems(TSVGCssParser& aParser) {
  for (;;) {
    SkipSpaceAndComments(aParser);
    if (AtEnd(aParser) || Current(aParser) == '}') return;
    if (Accept(aParser, ';')) continue;
    const int32_t start = aParser.GetPos();
    const bool vendor = LooksAt(aParser, "-webkit-") || LooksAt(aParser, "-moz-") ||
                        LooksAt(aParser, "-ms-") || LooksAt(aParser, "-o-");
    if (!vendor && ParseDeclarationItem(aParser)) continue;
    aParser.SetPos(start);
    SkipDeclaration(aParser);
    if (aParser.GetPos() == start) Step(aParser);
  }
}

bool TCSSDeclaration::ParseDeclarationItem(TSVGCssParser& aParser) {
  // The name must reach its ":" before the declaration or block ends;
  // otherwise the name reader would run on into the next declaration.
  const std::string_view text = aParser.View();
  size_t pos = static_cast<size_t>(aParser.GetPos());
  while (pos < text.size() && text[pos] != ':') {
    if (text[pos] == ';' || text[pos] == '{' || text[pos] == '}') return false;
    if (text[pos] == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      const size_t close = text.find("*/", pos + 2);
      if (close == std::string_view::npos) return false;
      pos = close + 2;
      continue;
    }
    ++pos;
  }
  if (pos >= text.size()) return false;

  const bool custom = LooksAt(aParser, "--");
  const std::string name = aParser.ReadCSSPropertyName();
  if (name.empty() || !Accept(aParser, ':')) return false;
  for (char c : name) {
    if (!IsNameChar(c) && c != '\\') return false;
  }
  if (custom) {
    FVariableList.push_back({name, aParser.ReadCSSPropertyValue()});
    return true;
  }
  const std::string lower = AsciiLower(name);
  const int32_t valueStart = aParser.GetPos();
  auto rawValue = [&] {
    return text.substr(static_cast<size_t>(valueStart),
                       static_cast<size_t>(aParser.GetPos() - valueStart));
  };
  if (lower == "font" || lower == "animation") {
    // A shorthand that does not read adds none of its longhands.
    std::vector<TCSSProperty> longhands;
    try {
      if (lower == "font") {
        aParser.ReadCSSShorthandFont(longhands);
      } else {
        aParser.ReadCSSShorthandAnimation(longhands);
      }
    } catch (const Exception&) {
      return false;
    }
    const bool important = CSSDeclarationIsImportant(rawValue());
    for (TCSSProperty& longhand : longhands) {
      AddProperty(std::move(longhand.Name), std::move(longhand.Value), important);
    }
    return true;
  }
  std::string value = aParser.ReadCSSPropertyValue();
  // A declaration without a value is read and dropped: it must not replace
  // an earlier declaration of the property in the block.
  if (value.empty()) return true;
  if (lower == "marker") {
    std::vector<TCSSProperty> longhands;
    AddMarkerLonghands(value, longhands);
    const bool important = CSSDeclarationIsImportant(rawValue());
    for (TCSSProperty& longhand : longhands) {
      AddProperty(std::move(longhand.Name), std::move(longhand.Value), important);
    }
    return true;
  }
  AddProperty(name, std::move(value), CSSDeclarationIsImportant(rawValue()));
  return true;
}

void TCSSDeclaration::AddProperty(std::string aName, TCSSValueText aValue, bool aImportant) {
  // Property names are not case-sensitive: FILL and fill are one property,
  // which a later declaration of either spelling overrides.
  aName = AsciiLower(aName);
  // A normal declaration does not override an important one of the same
  // property written before it in the block.
  if (!aImportant && IsImportant(aName)) return;
  if (aImportant) {
    if (!FImportance) FImportance = std::make_unique<TImportance>();
    FImportance->Names.insert(aName);
    FImportance->Flags.resize(FPropertyList.size() + 1);
    FImportance->Flags.back() = true;
  }
  FPropertyList.push_back({std::move(aName), std::move(aValue)});
}

bool TCSSDeclaration::GetImportant(int32_t aIndex) const {
  return FImportance && aIndex >= 0 && static_cast<size_t>(aIndex) < FImportance->Flags.size() &&
         FImportance->Flags[static_cast<size_t>(aIndex)];
}

bool TCSSDeclaration::IsImportant(const std::string& aName) const {
  return FImportance && FImportance->Names.count(aName) != 0;
}

TSVGAttributeDict& TCSSDeclaration::GetStyleAttributeList() {
  if (!FAttributeListMade) CreateAttributeList();
  return FStyleAttributeList;
}

void TCSSDeclaration::RefreshAttributeList() {
  if (FNotificationProc) return CreateAttributeList();
  ClearAttributes();
  FAttributeListMade = false;
}

void TCSSDeclaration::ClearAttributes() {
  TSVGAttributeDict removed;
  removed.swap(FStyleAttributeList);
  if (!FNotificationProc) return;
  for (auto& [name, attribute] : removed) {
    FNotificationProc(attribute.get(), TCollectionNotification::cnRemoved);
  }
}

void TCSSDeclaration::CreateAttributeList() {
  ClearAttributes();
  FAttributeListMade = true;
  for (const TCSSProperty& property : FPropertyList) {
    RefPtr<ISVGAttribute> attribute = MakeRef<TSVGAttribute>(property.Name);
    attribute->SetNodeValue(property.Value);
    auto [slot, added] = FStyleAttributeList.try_emplace(property.Name, attribute);
    if (!added) {
      // A value that does not read is dropped, as CSS drops the whole
      // declaration: an earlier declaration of the property that reads stays.
      if (!attribute->GetValid() && slot->second->GetValid()) continue;
      RefPtr<ISVGAttribute> previous = std::move(slot->second);
      slot->second = attribute;
      if (FNotificationProc) FNotificationProc(previous.get(), TCollectionNotification::cnRemoved);
    }
    if (FNotificationProc) FNotificationProc(attribute.get(), TCollectionNotification::cnAdded);
  }
}

bool TCSSDeclaration::PropertyApplies(const std::string& aName) {
  const TSVGAttributeDict& attributes = GetStyleAttributeList();
  const auto found = attributes.find(aName);
  if (found == attributes.end() || !found->second) return true;
  ISVGAttribute& attribute = *found->second;
  // The animation properties hold lists that the animation set-up reads
  // from the text itself; unknown names apply to nothing either way.
  const TSVGAttrType type = attribute.GetAttrType();
  if (type == atUnknown || (type >= atAnimationName && type <= atAnimationPlayState)) return true;
  return attribute.GetValid();
}

// ---- TCSSStyleSheet ----

TCSSStyleSheet::TCSSStyleSheet(platform::xml::IXMLDocument* aOwnerDocument,
                               TCSSNotificationProc aNotificationProc)
    : FWXMLDocument(aOwnerDocument), FNotificationProc(std::move(aNotificationProc)) {}

RefPtr<TCSSStyleSheet> TCSSStyleSheet::Create(platform::xml::IXMLDocument* aOwnerDocument,
                                              TCSSNotificationProc aNotificationProc) {
  return MakeRef<TCSSStyleSheet>(aOwnerDocument, std::move(aNotificationProc));
}

TSVGAttributeDict& TCSSStyleSheet::GetStyleAttributes(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int32_t>(FDeclarationList.size())) {
    throw platform::rtl::EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  }
  return FDeclarationList[static_cast<size_t>(aIndex)]->GetStyleAttributeList();
}

void TCSSStyleSheet::CreateAttributeLists() {
  for (const auto& declaration : FDeclarationList) {
    if (auto* own = dynamic_cast<TCSSDeclaration*>(declaration.get())) own->RefreshAttributeList();
  }
}

void TCSSStyleSheet::Clear() {
  RuleIndexClear();
  FDeclarationList.clear();
  FFontFaceList.clear();
  FKeyframesList.clear();
}

void TCSSStyleSheet::ParseCSS(TSVGCssParser& aParser) {
  RuleIndexClear();
  ParseRules(aParser, 0);
  RuleIndexClear();
}

std::shared_ptr<const TCSSRuleIndex> TCSSStyleSheet::RuleIndex() {
  const std::lock_guard<std::mutex> lock(FRuleIndexLock);
  if (!FRuleIndex) FRuleIndex = std::make_shared<const TCSSRuleIndex>(FDeclarationList);
  return FRuleIndex;
}

bool TCSSStyleSheet::ReadsAttribute(std::string_view aName) { return RuleIndex()->ReadsAttribute(aName); }

bool TCSSStyleSheet::SiblingsRead(std::string_view aName) { return RuleIndex()->SiblingsRead(aName); }

void TCSSStyleSheet::RuleIndexClear() {
  const std::lock_guard<std::mutex> lock(FRuleIndexLock);
  FRuleIndex = nullptr;
}

void TCSSStyleSheet::ParseRules(TSVGCssParser& aParser, int aDepth) {
  while (!AtEnd(aParser)) {
    aParser.SkipWhiteSpace();
    if (AtEnd(aParser)) return;
    const char c = Current(aParser);
    if (c == '/' && aParser.ReadCSSComment()) continue;
    if (c == '}') {
      // Closes the @media block being read.
      Step(aParser);
      if (aDepth > 0) return;
      // At the top level a stray "}" begins the selector of the next rule,
      // which it spoils: that rule is dropped, as CSS recovers.
      SkipRule(aParser, false);
      continue;
    }
    // The comment markers that hid a sheet from old HTML readers are passed
    // over at the top level.
    if (aDepth == 0 && (LooksAt(aParser, "<!--") || LooksAt(aParser, "-->"))) {
      aParser.SetPos(aParser.GetPos() + (c == '<' ? 4 : 3));
      continue;
    }
    const int32_t start = aParser.GetPos();
    try {
      if (c == '@') {
        ParseAtRule(aParser, aDepth);
      } else {
        ParseRule(aParser);
      }
    } catch (const Exception&) {
      // The rule is dropped and reading goes on after it, as CSS recovers.
      aParser.SetPos(start);
      SkipRule(aParser, c == '@');
      if (aParser.GetPos() == start) Step(aParser);
    }
    aParser.SetErrorState(0);
  }
}

void TCSSStyleSheet::ParseRule(TSVGCssParser& aParser) {
  RefPtr<TCSSDeclaration> declaration = TCSSDeclaration::Create(this, FNotificationProc);
  declaration->ParseCSS(aParser);
  if (declaration->GetValid() && !declaration->GetSelectorListList().empty() &&
      aParser.GetErrorState() == 0) {
    FDeclarationList.push_back(declaration);
  }
}

void TCSSStyleSheet::ParseAtRule(TSVGCssParser& aParser, int aDepth) {
  Step(aParser);  // the at sign
  const std::string_view text = aParser.View();
  size_t end = static_cast<size_t>(aParser.GetPos());
  while (end < text.size() && IsNameChar(text[end])) ++end;
  const std::string name = AsciiLower(text.substr(static_cast<size_t>(aParser.GetPos()),
                                                  end - static_cast<size_t>(aParser.GetPos())));
  aParser.SetPos(static_cast<int32_t>(end));
  if (name == "import") return ParseImport(aParser);
  if (name == "font-face") return ParseFontFace(aParser);
  if (name == "keyframes") return ParseKeyframes(aParser);
  if (name == "media") return ParseMedia(aParser, aDepth);
  // Vendor-prefixed and unknown at-rules are skipped whole.
  SkipRule(aParser, true);
}

void TCSSStyleSheet::ParseImport(TSVGCssParser& aParser) {
  std::string url;
  if (!aParser.ReadUrl(url)) {
    SkipRule(aParser, true);
    return;
  }
  aParser.SkipWhiteSpace();
  Expect(aParser, ')');
  auto* document = dynamic_cast<ISVGXMLDocument*>(FWXMLDocument);
  if (document != nullptr && aParser.GetErrorState() == 0 && FImportCount < kMaxImports) {
    ++FImportCount;
    document->FindResource(
        url,
        [this](ISVGRoot*, TSVGMimeType, platform::rtl::TStream& aStream) {
          FImports.push_back(ReadStreamText(aStream));
        },
        nullptr);
  }
  aParser.SkipWhiteSpace();
  if (!AtEnd(aParser)) Expect(aParser, ';');
}

bool TCSSStyleSheet::TakeImport(std::string& aText) {
  if (FImportsTaken >= FImports.size()) return false;
  aText = std::move(FImports[FImportsTaken]);
  FImports[FImportsTaken++].clear();
  return true;
}

void TCSSStyleSheet::ParseFontFace(TSVGCssParser& aParser) {
  SkipSpaceAndComments(aParser);
  Expect(aParser, '{');
  RefPtr<TCSSFontFace> fontFace = TCSSFontFace::Create();
  fontFace->ParseCSS(aParser);
  if (aParser.GetErrorState() != 0) return;
  FFontFaceList.push_back(fontFace);
  LoadFontFace(*fontFace);
}

void TCSSStyleSheet::LoadFontFace(TCSSFontFace& aFontFace) {
  auto* document = dynamic_cast<ISVGXMLDocument*>(FWXMLDocument);
  if (document == nullptr) return;
  auto* fontSource = dynamic_cast<ISVGFontSource*>(FWXMLDocument);
  for (const TCssFontFaceSrc& source : aFontFace.GetSrc()) {
    if (source.Url.empty()) continue;
    try {
      // A source whose data the font collection refuses (no font, or a
      // damaged one) gives way to the next one as a missing source does.
      bool loaded = true;
      const bool found = document->FindResource(
          source.Url,
          [fontSource, &aFontFace, &loaded](ISVGRoot*, TSVGMimeType, platform::rtl::TStream& aStream) {
            if (fontSource != nullptr)
              loaded = fontSource->FontCollectionAddCustomFont(aStream, aFontFace.GetFontFamily());
          },
          nullptr);
      if (found && loaded) return;
    } catch (const Exception&) {
      // A source that cannot be loaded gives way to the next one.
    }
  }
}

void TCSSStyleSheet::ParseKeyframes(TSVGCssParser& aParser) {
  aParser.SkipWhiteSpace();
  std::string name;
  if (!aParser.ReadCSSIdent(name)) throw Exception("Identifier expected.");
  SkipSpaceAndComments(aParser);
  Expect(aParser, '{');
  RefPtr<TCSSKeyFrames> keyframes = TCSSKeyFrames::Create();
  keyframes->SetKeyframesName(name);
  keyframes->ParseCSS(aParser);
  if (aParser.GetErrorState() == 0) FKeyframesList[name] = keyframes;
  if (!AtEnd(aParser)) Expect(aParser, '}');
}

void TCSSStyleSheet::ParseMedia(TSVGCssParser& aParser, int aDepth) {
  const std::string_view text = aParser.View();
  const size_t start = static_cast<size_t>(aParser.GetPos());
  const size_t brace = text.find_first_of("{;", start);
  if (brace == std::string_view::npos || text[brace] == ';') {
    SkipRule(aParser, true);
    return;
  }
  aParser.SetPos(static_cast<int32_t>(brace));
  if (aDepth + 1 > kMaxMediaDepth || !MediaApplies(text.substr(start, brace - start))) {
    SkipRule(aParser, false);
    return;
  }
  Step(aParser);
  ParseRules(aParser, aDepth + 1);
}

void TCSSStyleSheet::SelectFontFaceSrc(const std::string& aFontFamily,
                                       std::vector<TCssFontFaceSrc>& aList) {
  const std::string family = AsciiLower(aFontFamily);
  for (const auto& fontFace : FFontFaceList) {
    if (AsciiLower(fontFace->GetFontFamily()) != family) continue;
    const auto& sources = fontFace->GetSrc();
    aList.insert(aList.end(), sources.begin(), sources.end());
  }
}

bool TCSSStyleSheet::EntryIsImportant(const TCSSRuleIndex& aIndex,
                                      const TCSSEvaluatedProperty& aEntry) const {
  if (aEntry.StyleSheetIndex != FSheetIndex) return false;
  const TCSSDeclaration* declaration = aIndex.Declaration(aEntry.DeclarationIndex);
  return declaration != nullptr && declaration->IsImportant(aEntry.Name);
}

void TCSSStyleSheet::Evaluate(IXMLNode* aNode, TCSSEvaluatedPropertyDict& aList, TCSSMatchCache* aCache) {
  const std::shared_ptr<const TCSSRuleIndex> index = RuleIndex();
  if (aNode == nullptr) return;
  const TCSSElementKeys keys(aNode);
  std::vector<uint32_t> candidates;
  index->Candidates(keys, candidates);
  // Read only when some candidate asks something of the ancestors.
  std::optional<TCSSAncestorKeys> ancestors;
  for (const uint32_t position : candidates) {
    const TCSSRuleEntry& entry = index->Entry(position);
    if (TCSSRuleIndex::NeedsAncestors(entry)) {
      if (!ancestors) ancestors.emplace(aNode);
      if (!index->AncestorsMayMatch(entry, *ancestors)) continue;
    }
    const TCSSSelectorList& selector = *entry.Selector;
    TCSSSpecificity specificity = TCSSSpecificity::NotQualify();
    EvaluateSelector(keys, ancestors ? &ancestors->GetAncestors() : nullptr, selector,
                     static_cast<int32_t>(selector.GetCompounds().size()) - 1, specificity, aCache);
    if (!specificity.Qualifies()) continue;
    TCSSDeclaration* declaration = index->Declaration(entry.DeclarationIndex);
    if (declaration == nullptr) continue;
    const auto& properties = declaration->GetPropertyList();
    for (size_t p = 0; p < properties.size(); ++p) {
      const TCSSProperty& property = properties[p];
      // A declaration that does not read takes no part in the cascade, so
      // a lighter rule's value of the property still applies.
      if (!declaration->PropertyApplies(property.Name)) continue;
      const auto evaluated = [&] {
        return TCSSEvaluatedProperty{property.Name, property.Value, specificity, FSheetIndex,
                                     entry.DeclarationIndex};
      };
      auto found = aList.find(property.Name);
      if (found == aList.end()) {
        aList.emplace(property.Name, evaluated());
        continue;
      }
      // Important declarations win over normal ones; among equals the
      // heavier selector, then the later declaration wins.
      const bool important = declaration->GetImportant(static_cast<int32_t>(p));
      const bool oldImportant = EntryIsImportant(*index, found->second);
      if (important != oldImportant ? !important
                                    : !NotLighter(specificity, found->second.Specificity)) {
        continue;
      }
      found->second = evaluated();
    }
  }
}

}  // namespace vekt
