#pragma once
// The node base of every node of a parsed SVG document and the element core:
// identity, element type, the three attribute dictionaries (typed
// attributes, inline style, animated values), typed attributes made from
// the DOM attributes and kept in step with them, fragments and clearing.
// Also the three elements that never render: title, desc and style.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <memory>
#include <utility>
#include <optional>
#include <type_traits>
#include <vector>

#include "Common/Attributes/AttributeListener.h"
#include "Common/Core/Base.h"
#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfSmil.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

struct TCSSProperty;
enum TSVGLogOnce : uint8_t;

using platform::xml::TNodeChange;
using platform::xml::TNodeListOperation;
using platform::xml::TXMLDocument;
using platform::xml::TXMLNode;
using platform::xml::TXMLNodeList;

class TSVGXmlNode : public TXMLNode, public virtual ISVGXMLNode {
 public:
  TSVGXmlNode(const RefPtr<platform::xml::IDOMNode>& domNode, TXMLNode* parentNode, TXMLDocument* ownerDoc);

  // True while the node belongs to a document.
  bool GetIsConnected() override;
  // The first non-empty "xml:base" of this node or an ancestor; empty when
  // there is none.
  TSVGIri FindBaseUrl() override;

 protected:
  RefPtr<TXMLNodeList> CreateChildList() override;
  RefPtr<TXMLNode> CreateAttributeNode(const RefPtr<platform::xml::IDOMNode>& domNode) override;
  void ChildListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                       bool beforeOperation) override;
  void AttributeListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                           bool beforeOperation) override;

  virtual void AttributeNodeAdded(TXMLNode* node);
  virtual void AttributeNodeRemoved(TXMLNode* node);
  virtual void AttributeNodeChanged(TXMLNode* node);
  virtual void ChildAdded(TXMLNode* node);
  virtual void ChildRemoved(TXMLNode* node);

  // The owner document as an SVG document; null for another kind.
  ISVGXMLDocument* SVGDocument() { return OwnerDocument() ? FSVGDocument : nullptr; }
  // True when the parent chain reaches the document node.
  bool InDocumentTree();

 private:
  static ISVGXMLDocument* SVGDocumentOf(TXMLNode* parentNode, TXMLDocument* ownerDoc);

 private:
  // A node's owner document is set once, when the node is made, and only
  // ever cleared; so its SVG interface is looked up once.
  ISVGXMLDocument* FSVGDocument;
};

// One event listener of an element.
struct TSVGListenerItem {
  TSVGEventType EventType = etNone;
  TProcSVGEvent Handler;
  std::string Value;
};

class TSVGElement : public TSVGXmlNode,
                    private TSVGAttributeListener,
                    public virtual ISVGReferer,
                    public virtual ISVGElement {
 public:
  TSVGElement(const RefPtr<platform::xml::IDOMNode>& domNode, TXMLNode* parentNode, TXMLDocument* ownerDoc);
  ~TSVGElement() override;

  void AfterConstruction() override;

  // ISVGReferer
  TSVGIri GetBaseIri() override { return FindBaseUrl(); }
  RefPtr<ISVGXMLDocument> GetDoc() override;

  // Sets the DOM attribute and keeps the typed attribute in step: no value
  // removes both. The typed attribute's key is the name without its prefix.
  void SetAttribute(const std::string& name, const std::optional<std::string>& value) override;
  // The DOM attribute text; for "class", the animated value while there
  // is one.
  std::string GetAttribute(const std::string& name) override;

  TSVGAttributeDict& GetAnimatedAttrList() override;
  // True while an animation holds a value for the attribute (valid or not).
  bool HasAnimatedAttribute(std::string_view aName) const {
    return FAnimatedAttrList && FAnimatedAttrList->count(aName) != 0;
  }
  TSVGMatrix GetAnimatedTransform() override;
  TSVGAttributeDict& GetAttributeList() override;
  void* GetData() override { return FData; }
  TSVGElementType GetElementType() override { return FElementType; }
  bool GetHasAnimatedChildren() override;
  bool GetHasEvents() override { return FExtras && !FExtras->ListenerList.empty(); }
  std::string GetID() override { return FID; }
  TSVGAttributeDict& GetInlineStyle() override;
  bool GetIsAnimated() override { return FIsAnimated; }
  ISVGElement* GetPtr() override { return this; }
  const TSVGStyleAttributeRec& GetSavedStyle(ISVGRoot* aRoot) override;
  // The step count of this element's CSS animations (0 without any), and
  // noting it for the style being saved.
  uint64_t CSSAnimationStep() const;
  void SavedStyleStepMark();
  const std::vector<RefPtr<ISVGAnimation>>& GetSMILAnimationList() override;
  // The evaluated style-sheet properties of this element, evaluated on
  // first use and again after the document's sheet was rebuilt; null
  // without an SVG document.
  RefPtr<ICSSEvaluatedStyleSheet> GetStyleSheetStyle() override;
  void SetAnimatedTransform(const TSVGMatrix& aValue) override;
  void SetData(void* aValue) override { FData = aValue; }
  void SetIsAnimated(bool aValue) override { FIsAnimated = aValue; }
  void SetID(const std::string& aValue) override { SetAttribute("id", aValue); }
  void Clear() override;
  bool IsEmpty(ISVGRoot* aRoot) override;
  // Evaluates aStyleSheet for this element: the winning declaration per
  // property and a keyframes run per matched animation name.
  void EvaluateStyleSheet(ICSSStyleSheet* aStyleSheet) override;
  // The cascade with the document root's current style as the parent's
  // computed style; nothing without a root.
  void ApplyStyle() override;
  // The cascade: builds this element's computed style into the root's
  // current style, starting from the parent's computed record.
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  // Copies the root's current style into the saved style.
  void SaveStyle(ISVGRoot* aRoot) override;
  void AddFragment(const std::string& aValue) override;
  void EventListenerAdd(TSVGEventType aEventType, const TProcSVGEvent& aHandler,
                        const std::string& aValue) override;
  void EventListenerRemove(TSVGEventType aEventType, const TProcSVGEvent& aHandler,
                           const std::string& aValue) override;
  TSVGEventTypeSet CheckEventTypes() override;
  void ProcessEvent(ISVGRoot* aRoot, ISVGEvent* aEvent) override;
  // Conditional processing: True without the attribute; False for an
  // empty list; otherwise every feature (extension) must be supported, or
  // one of the languages must match the system language.
  bool EvaluateRequiredFeatures() override;
  bool EvaluateRequiredExtensions() override;
  bool EvaluateSystemLanguage() override;
  bool TryCreateAttribute(const std::string& aName, TSVGAttrSource aSource,
                          RefPtr<ISVGAttribute>& aAttribute) override;
  bool TryGetAttribute(const std::string& aName, RefPtr<ISVGAttribute>& aAttribute) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  void AnimatedAttributeClear(const std::string& aName) override;
  // Detaches every animation, drops the sandwiches and the animated
  // values.
  void SMILAnimationReset() override;
  // Drops the saved style so that it is rebuilt with the animated values.
  void SMILAnimationPrepare() override;
  // Brings every sandwich to aTime and lets it write its values; True when
  // some value was written.
  bool SMILAnimationsApply(ISVGRoot* aRoot, const TSMILTime& aTime) override;
  // Attaches an animation that targets this element: it joins the sandwich
  // of its attribute. Adding one that is already attached does nothing.
  void SMILAnimationAdd(ISVGAnimation* aAnimation) override;
  // Detaches an animation; its sandwich goes when it becomes empty.
  void SMILAnimationRemove(ISVGAnimation* aAnimation) override;
  void IsAnimatedInc() override {}
  void IsAnimatedDec() override {}

  // The document's IRI with the element id as fragment.
  virtual TSVGIri GetIri();
  bool GetIsDocumentElement();
  bool HasChildElements();
  void LogMsg(const std::string& aText);
  // Logs aText through the element's document the first time aLogged is
  // found unset, and sets it, so that a refusal met on every render is
  // logged once.
  void LogOnce(bool& aLogged, const std::string& aText);
  // Logs aText through aRoot, the root that draws the element, the first
  // time that root's renders find the element refusing for aReason (kept in
  // the root's render state).
  void LogOnce(ISVGRoot* aRoot, TSVGLogOnce aReason, const std::string& aText);
  void RootVersionInc();
  // Drops the evaluated style-sheet style so that the next request
  // evaluates the sheet again, and the saved style computed with it.
  void StyleSheetStyleClear();
  // An element put into the child list at aIndex, or taken out from there,
  // can change which rules match this element (:empty), the children from
  // there on (positions, sibling combinators), the ones before it that were
  // or become the last (of their name), and everything below them.
  void ChildElementsChanged(int aIndex, TXMLNode* aChild, bool aInserted);
  // Drops the saved style; it is rebuilt on next use.
  void SavedStyleClear() { FSavedStyle = nullptr; }
  // The saved style's record, made when missing (null without a root). A
  // dropped or replaced saved style is made again as a new record, so what
  // was read from one is current while the record is the same.
  const std::shared_ptr<TSVGStyleAttributeRec>& SavedStyleRecord(ISVGRoot* aRoot) {
    GetSavedStyle(aRoot);
    return FSavedStyle;
  }
  // Makes the saved style the root's current style.
  void ApplySavedStyle(ISVGRoot* aRoot);
  // The style the cascade gives this element and its parent, worked out
  // from the outermost element down without the saved styles, which an
  // animation step may have outdated. The root's current style is kept.
  void CalcComputedStyle(ISVGRoot* aRoot, TSVGStyleAttributeRec& aParentRec, TSVGStyleAttributeRec& aRec);
  // The document's style sheet; False without an SVG document.
  bool TryGetStyleSheet(RefPtr<ICSSStyleSheet>& aStyleSheet);
  const std::vector<std::pair<std::string, RefPtr<ISMILAnimationSandwich>>>&
  GetSMILSandwichList() const;
  bool GetDestroying() const { return FDestroying; }

  // Drops what this element derived from its markup text (the typed
  // attributes, the inline style, the saved style and, in classes below,
  // what they made from them) once nothing needs it any more; asked again,
  // the element reads the same text again and answers the same. Nothing
  // is dropped where that would not hold: an animated element or one with
  // listeners, an attribute changed other than through the markup, one
  // whose attribute or value somebody else holds, or an element whose
  // text gave messages when read (reading it again would repeat them).
  // True when the data was dropped.
  virtual bool DerivedDataRelease();
  // True while the typed attributes are first read from the markup: their
  // change hooks then report no change to the document.
  bool BuildingAttributes() const { return FBuildingAttributes; }

 protected:
  void SetElementType(TSVGElementType aValue) { FElementType = aValue; }
  void SetParentNode(TXMLNode* value) override;
  void AttributeNodeAdded(TXMLNode* node) override;
  void AttributeNodeRemoved(TXMLNode* node) override;
  void AttributeNodeChanged(TXMLNode* node) override;

  virtual void AttributeAdded(ISVGAttribute* aAttr);
  virtual void AttributeRemoved(ISVGAttribute* aAttr);
  void AttributeChanged(ISVGAttribute* aAttr) override;

  // Adds or removes a typed attribute with the added/removed hooks.
  void AttributeListAdd(const std::string& aKey, const RefPtr<ISVGAttribute>& aAttr);
  void AttributeListRemove(const std::string& aKey);
  // Frees the inline-style, attribute and animated dictionaries and the
  // listeners.
  void AttributesClear();

  // The attribute (its animated value first) when it holds a value of
  // aDataType; null when it is absent, did not read, or holds another kind.
  RefPtr<ISVGAttribute> TypedAttribute(const std::string& aName, TSVGAttrDataType aDataType);
  // What aGet (an ISVGAttribute getter) reads from the attribute
  // TypedAttribute finds, or aDefault where it finds none.
  template <class TGet>
  std::invoke_result_t<TGet, ISVGAttribute&> TypedAttributeOr(const std::string& aName, TSVGAttrDataType aDataType,
                                                              TGet aGet,
                                                              std::invoke_result_t<TGet, ISVGAttribute&> aDefault) {
    RefPtr<ISVGAttribute> attr = TypedAttribute(aName, aDataType);
    return attr ? std::invoke(aGet, *attr) : std::move(aDefault);
  }
  // The attribute's dimension, or aDefault where TypedAttribute finds none.
  TSVGDimension DimensionAttribute(const std::string& aName, const TSVGDimension& aDefault);
  // The attribute's number, or aDefault where TypedAttribute finds none.
  double NumberAttribute(const std::string& aName, double aDefault);
  // The attribute's text as it stands now: the value an animation gives
  // it while one does, else the text in the markup.
  std::string AnimatedText(const std::string& aName);
  // Keeps the derived data for good: reading the element's text gave a
  // message, which reading it again would repeat.
  void DerivedDataKeep() { FKeepDerived = true; }

 private:
  // Parses aValue into a new typed attribute of aKey and adds it when it
  // reads; otherwise logs the invalid value under aLogName.
  void AttributeCreateFromText(const std::string& aKey, const std::string& aLogName,
                               const std::string& aValue);
  // Gives an existing typed attribute a new text; removes it when the text
  // does not read.
  void AttributeUpdateFromText(const std::string& aKey, const std::string& aLogName,
                               const std::string& aValue);
  void LogInvalidValue(const std::string& aName, const std::string& aValue);
  // The typed attribute aKey follows the DOM's text for it: a name without
  // a prefix wins over a prefixed one (href over xlink:href), whichever is
  // set, changed or removed last. aGoing names a DOM attribute about to be
  // removed, which no longer counts.
  void AttributeFollowDom(const std::string& aKey, const std::string& aGoing = {});
  // The cascade behind ApplyStyle, also used to build the saved style.
  void CascadeStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec);
  // Reads a conditional-processing attribute: no valid attribute gives
  // nullopt.
  std::optional<std::string> ConditionalText(const std::string& aName);
  // Detaches every animation and drops the sandwiches.
  void SMILAnimationListClear();
  void IdChanged(const std::string& aNewID);
  void InlineStyleRebuild(ISVGAttribute* aAttr);
  // Puts one declaration of the style attribute into aStyle.
  void InlineStyleSet(TSVGAttributeDict& aStyle, const TCSSProperty& aProperty, bool aImportant);
  // A change of the attribute aName (a local name: the class, the id, any
  // other attribute selectors read) can change which rules match this
  // element and its descendants, and its later siblings and theirs when a
  // sibling combinator reads the attribute of the elements before them.
  void AttributeMatchesChanged(std::string_view aName);
  // The same with the document's style sheet, null for none.
  void AttributeMatchesChanged(std::string_view aName, ICSSStyleSheet* aSheet);
  // Restyles as a class change does when the document's style rules may
  // read the attribute aKey: any attribute the engine does not read (lang,
  // data-*), and a typed one (fill) that an attribute selector names.
  void SelectorAttributeChanged(const std::string& aKey);
  // Moves the element in the document's id index to aID, for an id changed
  // on the DOM while the typed attributes are not built (they follow the
  // DOM when built).
  void IdFollowDom(const std::string& aID);
  // Whether the document's style sheet holds any rule.
  bool HasStyleRules();
  // The document's style sheet when it holds any rule, else null.
  RefPtr<ICSSStyleSheet> StyleRules();
  // Drops the evaluated style-sheet styles of every child and every element
  // below them.
  void ChildrenStyleSheetStylesClear();

  std::string FID;
  void* FData = nullptr;
  // The type shares a word with the flags below.
  TSVGElementType FElementType = elNone;
  bool FIsAnimated = false;
  bool FDestroying = false;
  // Set while SetAttribute updates the typed attribute itself, so that the
  // DOM notifications it causes do not update it a second time.
  bool FSettingAttribute = false;
  // Set while the attribute dictionary is first filled from the DOM.
  bool FBuildingAttributes = false;
  // Set when the typed attributes were dropped (DerivedDataRelease): the
  // emptied dictionaries are filled from the DOM again on next use. They
  // stay allocated, so that a reference to them stays valid.
  bool FAttributesReleased = false;
  // Set when a DOM attribute changed while the typed attributes were
  // released: reading them again then reports them as changed.
  bool FReleasedAttributeChanged = false;
  // See DerivedDataKeep.
  bool FKeepDerived = false;
  std::unique_ptr<TSVGAttributeDict> FAttributeList;
  // The computed style of this element: the record alone, as a saved style
  // needs none of the defaults a style object carries.
  std::shared_ptr<TSVGStyleAttributeRec> FSavedStyle;
  std::unique_ptr<TSVGAttributeDict> FAnimatedAttrList;
  // The evaluation of the document's style sheet for this element. Made
  // with the first evaluation: documents whose sheet has no rules never
  // evaluate one.
  struct TStyleSheetEvaluation {
    RefPtr<ICSSEvaluatedStyleSheet> Style;
    // The sheet Style was evaluated from: a rebuilt sheet makes the
    // evaluation stale even if nobody dropped it.
    RefPtr<ICSSStyleSheet> Source;
    // The class text the evaluation matched with.
    std::string Class;
    // The step of Style's animations the saved style was worked out at.
    uint64_t SavedStep = 0;
  };
  std::unique_ptr<TStyleSheetEvaluation> FStyleSheetEvaluation;
  std::unique_ptr<TSVGAttributeDict> FInlineStyle;

  // What only animation targets and elements with listeners use. It is
  // made on first use: a drawing's many plain elements carry one pointer
  // instead of a matrix and three lists each.
  struct TExtras {
    TSVGMatrix AnimatedMatrix = TSVGMatrix::CreateIdentity();
    std::vector<RefPtr<ISVGAnimation>> SMILAnimationList;
    // One sandwich per animated attribute, in the order they were created.
    std::vector<std::pair<std::string, RefPtr<ISMILAnimationSandwich>>> SMILSandwichList;
    std::vector<TSVGListenerItem> ListenerList;
  };
  TExtras& Extras();
  std::unique_ptr<TExtras> FExtras;
};

class TSVGTitle : public TSVGElement, public virtual ISVGTitle {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
};

class TSVGDesc : public TSVGElement, public virtual ISVGDesc {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
};

// A style element: any change of its text makes the document rebuild its
// style sheet.
class TSVGStyle : public TSVGElement, public virtual ISVGStyle {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;

 protected:
  void DoNodeChange(TNodeChange change, bool beforeChange) override;
};

// Drops the evaluated style-sheet style of aNode and every element below it.
void SVGStyleSheetStylesClear(IXMLNode* aNode);
// Drops the saved style of aNode and every element below it.
void SVGSavedStylesClear(IXMLNode* aNode);

// The user's language as a language tag ("en-US"), which systemLanguage
// tests match. Read on first use from the locale environment (LC_ALL,
// LC_MESSAGES, LANG, the first that is set); the C and POSIX locales and
// an unset environment count as English. Safe to call from any thread.
std::string SVGGetSystemLanguage();
// Replaces the system language for the whole process. Takes a language tag
// or a locale name ("de_CH.UTF-8"); an empty text means no language is
// known, and every systemLanguage test then fails.
void SVGSetSystemLanguage(const std::string& aLanguage);
// The language tag of a locale name: "en_US.UTF-8" gives "en-US", "C" and
// "POSIX" give "en", the codeset and modifier are dropped.
std::string SVGLanguageFromLocale(std::string_view aLocale);
// Whether a systemLanguage value (a comma-separated list of language tags)
// matches aLanguage: a tag matches when it equals the language or one is a
// prefix of the other followed by "-" ("en" matches "en-US"), ignoring
// letter case. An empty language or list matches nothing.
bool SVGSystemLanguageMatches(std::string_view aValue, std::string_view aLanguage);

}  // namespace vekt
