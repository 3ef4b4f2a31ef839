#pragma once
// The style sheet of a document: rules (a group of selectors with their
// declarations) in source order, @font-face and @keyframes rules, and the
// evaluation that tells which declarations apply to one element.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/IntfAttributes.h"
#include "Common/Css/CssAnimations.h"
#include "Common/Css/FontFaceRules.h"
#include "Common/Css/KeyframesRules.h"
#include "Common/Css/Selectors.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

class TCSSRuleIndex;

enum class TCollectionNotification : uint8_t { cnAdded, cnRemoved };

// Told of every attribute a rule's attribute dictionary gains or loses.
using TCSSNotificationProc =
    std::function<void(ISVGAttribute* aAttribute, TCollectionNotification aAction)>;

class TCSSDeclaration : public virtual ICSSDeclaration {
 public:
  TCSSDeclaration(ICSSStyleSheet* aStyleSheet, TCSSNotificationProc aNotificationProc);
  ~TCSSDeclaration() override;
  static RefPtr<TCSSDeclaration> Create(ICSSStyleSheet* aStyleSheet,
                                        TCSSNotificationProc aNotificationProc);

  const std::vector<TCSSProperty>& GetPropertyList() override { return FPropertyList; }
  const std::vector<RefPtr<ICSSSelectorList>>& GetSelectorListList() override {
    return FSelectorListList;
  }
  // The attributes of the properties, made at the first call: a sheet's
  // rules mostly match no element, and those need none.
  TSVGAttributeDict& GetStyleAttributeList() override;
  const std::vector<TCSSVariable>& GetVariableList() override { return FVariableList; }
  // Reads the selectors up to "{" and the declarations of the block. A
  // malformed declaration is dropped up to its ";" as CSS recovers; a
  // selector that is not well formed makes the rule invalid (GetValid).
  void ParseCSS(TSVGCssParser& aParser) override;

  bool GetValid() const { return FValid; }
  ICSSStyleSheet* GetStyleSheet() const { return FWStyleSheet; }
  // Whether property aIndex was declared "!important" (the value reader
  // drops the marker from the value itself).
  bool GetImportant(int32_t aIndex) const;
  // Whether some property of that name was declared "!important".
  bool IsImportant(const std::string& aName) const;
  // Whether the rule's declaration of property aName takes part in the
  // cascade: false when its value does not read (and no earlier
  // declaration of it in the rule does).
  bool PropertyApplies(const std::string& aName);
  // Rebuilds the attribute dictionary from the properties.
  void CreateAttributeList();
  // Makes the attribute dictionary again from the properties: at once when
  // a notification procedure is told of its attributes, otherwise at the
  // next GetStyleAttributeList.
  void RefreshAttributeList();

 private:
  void ParseDeclarationItems(TSVGCssParser& aParser);
  // Reads one "name: value" item; false when it is malformed.
  bool ParseDeclarationItem(TSVGCssParser& aParser);
  void ClearAttributes();
  void AddProperty(std::string aName, TCSSValueText aValue, bool aImportant);

  ICSSStyleSheet* FWStyleSheet;
  std::vector<RefPtr<ICSSSelectorList>> FSelectorListList;
  std::vector<TCSSProperty> FPropertyList;
  // Which properties were declared "!important", kept apart since few rules
  // have any and a sheet holds many rules.
  struct TImportance {
    std::vector<bool> Flags;  // one per property, up to the last important one
    // The cascade asks for each property of a rule, which must not cost a
    // walk over the whole rule.
    std::unordered_set<std::string> Names;
  };
  std::unique_ptr<TImportance> FImportance;
  std::vector<TCSSVariable> FVariableList;
  TSVGAttributeDict FStyleAttributeList;
  TCSSNotificationProc FNotificationProc;
  bool FValid = true;
  bool FAttributeListMade = false;
};

class TCSSStyleSheet : public virtual ICSSStyleSheet {
 public:
  TCSSStyleSheet(platform::xml::IXMLDocument* aOwnerDocument,
                 TCSSNotificationProc aNotificationProc);
  static RefPtr<TCSSStyleSheet> Create(platform::xml::IXMLDocument* aOwnerDocument,
                                       TCSSNotificationProc aNotificationProc = nullptr);

  const std::vector<RefPtr<ICSSDeclaration>>& GetDeclarationList() override {
    return FDeclarationList;
  }
  int32_t GetKeyframeCount() override { return static_cast<int32_t>(FKeyframesList.size()); }
  // Raises EListError for an index outside the rule list.
  TSVGAttributeDict& GetStyleAttributes(int32_t aIndex) override;
  const std::unordered_map<std::string, RefPtr<ICSSKeyFrames>>& GetKeyframeList() override {
    return FKeyframesList;
  }
  platform::xml::IXMLDocument* GetOwnerDocument() override { return FWXMLDocument; }
  const std::vector<RefPtr<ICSSFontFace>>& GetFontFaceList() { return FFontFaceList; }
  // Makes the rules' attribute lists again (see RefreshAttributeList).
  void CreateAttributeLists() override;
  // Reads style text and appends its rules. A rule that does not read is
  // dropped and reading goes on after it.
  void ParseCSS(TSVGCssParser& aParser) override;
  void SelectFontFaceSrc(const std::string& aFontFamily,
                         std::vector<TCssFontFaceSrc>& aList) override;
  void Evaluate(platform::xml::IXMLNode* aNode, TCSSEvaluatedPropertyDict& aList,
                TCSSMatchCache* aCache) override;

  // Removes every rule.
  void Clear();
  // Moves the text of the next sheet an @import rule loaded, not read yet,
  // into aText; false when none is left. The owner reads each into this
  // sheet after its other texts, in the order loaded; the imports of an
  // imported sheet join the end of the queue.
  bool TakeImport(std::string& aText);
  bool ReadsAttribute(std::string_view aName) override;
  // See TCSSRuleIndex::SiblingsRead.
  bool SiblingsRead(std::string_view aName) override;
  // What the CSS animations of the elements evaluated against this sheet
  // hold of keyframe segments.
  const std::shared_ptr<TCSSKeyframeBudget>& GetKeyframeBudget() const { return FKeyframeBudget; }

 private:
  // Whether an evaluated entry came from an "!important" declaration of
  // this sheet.
  bool EntryIsImportant(const TCSSRuleIndex& aIndex, const TCSSEvaluatedProperty& aEntry) const;
  // Reads rules up to the end, or, inside an @media block (aDepth > 0), up
  // to its "}" (consumed).
  void ParseRules(TSVGCssParser& aParser, int aDepth);
  void ParseRule(TSVGCssParser& aParser);
  void ParseAtRule(TSVGCssParser& aParser, int aDepth);
  void ParseImport(TSVGCssParser& aParser);
  void ParseFontFace(TSVGCssParser& aParser);
  void ParseKeyframes(TSVGCssParser& aParser);
  void ParseMedia(TSVGCssParser& aParser, int aDepth);
  void LoadFontFace(TCSSFontFace& aFontFace);
  // The rules sorted for matching, made at the first evaluation after the
  // rules change.
  std::shared_ptr<const TCSSRuleIndex> RuleIndex();
  void RuleIndexClear();

  platform::xml::IXMLDocument* FWXMLDocument;
  std::vector<RefPtr<ICSSDeclaration>> FDeclarationList;
  int32_t FSheetIndex = 0;
  std::vector<RefPtr<ICSSFontFace>> FFontFaceList;
  std::unordered_map<std::string, RefPtr<ICSSKeyFrames>> FKeyframesList;
  TCSSNotificationProc FNotificationProc;
  // @import rules followed so far: a total bound stops sheets that
  // (directly or not) import themselves.
  int FImportCount = 0;
  // The texts the @import rules loaded, and how many were taken. They
  // belong to this sheet, so a sheet made again reads its imports again
  // instead of adding to those of the one before.
  std::vector<std::string> FImports;
  size_t FImportsTaken = 0;
  std::mutex FRuleIndexLock;
  std::shared_ptr<const TCSSRuleIndex> FRuleIndex;
  std::shared_ptr<TCSSKeyframeBudget> FKeyframeBudget = std::make_shared<TCSSKeyframeBudget>();
};

}  // namespace vekt
