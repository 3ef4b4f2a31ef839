/*
 * Combines the element base class with ISVGAnimation and ISMILAnimation and gives their methods
 * bodies, so a fake derived from it compiles with just the overrides it needs. Setters drop their
 * argument and getters return fixed results, so a value that was set cannot be read back. The
 * attribute name is the exception, as it is read from the XML node.
 */
#pragma once
// An animation element that answers every animation call with nothing: the
// base of the fake animations of the element tests, which override only
// the calls they record or steer. It targets nothing, never contributes
// and overwrites the animated value.

#include <string>

#include "Common/Core/IntfSmil.h"
#include "Common/Elements/ElementCore.h"

namespace vekt::test {

class TStubAnimation : public TSVGElement, public virtual ISVGAnimation, public virtual ISMILAnimation {
 public:
  using TSVGElement::TSVGElement;

  // The qualified call goes straight to TXMLNode's version, past any override. As SetAttributeName
  // does nothing, a test names the attribute through the element's XML.
  std::string GetAttributeName() override { return TXMLNode::GetAttribute("attributeName"); }
  void SetTargetElement(ISVGElement*) override {}
  RefPtr<ISVGElement> GetTargetElement() override { return nullptr; }
  // Returns false and leaves the caller's reference as it was.
  bool TargetElementTryFind(RefPtr<ISVGElement>&) override { return false; }
  int32_t GetDocumentOrderIndex() override { return 0; }
  void SetDocumentOrderIndex(int32_t) override {}
  RefPtr<ISMILTimedElement> GetTimedElement() override { return nullptr; }
  void SetTimedElement(ISMILTimedElement*) override {}
  void EventHandlersConnect() override {}
  void EventHandlersDisConnect() override {}

  // Empty braces value-initialise the result; for an enumeration that is the value zero, whichever
  // enumerator has it.
  TSVGAccumulate GetAccumulate() override { return {}; }
  TSVGAdditive GetAdditive() override { return {}; }
  TSVGAttrSource GetAttributeSource() override { return {}; }
  TSVGCalcMode GetCalcMode() override { return {}; }
  TSMILTime GetDur() override { return {}; }
  TSVGFill GetFill() override { return {}; }
  TSVGIri GetHRef() override { return {}; }
  TSMILTime GetMax() override { return {}; }
  TSMILTime GetMin() override { return {}; }
  TSMILRepeatCount GetRepeatCount() override { return {}; }
  TSMILTime GetRepeatDur() override { return {}; }
  TSVGRestart GetRestart() override { return {}; }
  void SetAccumulate(TSVGAccumulate) override {}
  void SetAdditive(TSVGAdditive) override {}
  void SetAttributeName(const std::string&) override {}
  void SetAttributeSource(TSVGAttrSource) override {}
  void SetCalcMode(TSVGCalcMode) override {}
  void SetDur(const TSMILTime&) override {}
  void SetFill(TSVGFill) override {}
  void SetHRef(const TSVGIri&) override {}
  void SetMax(const TSMILTime&) override {}
  void SetMin(const TSMILTime&) override {}
  void SetRepeatCount(const TSMILRepeatCount&) override {}
  void SetRepeatDur(const TSMILTime&) override {}
  void SetRestart(TSVGRestart) override {}

  void AnimatedValueClear() override {}
  void AnimatedValueReset() override {}
  // Zero ranks every pair as equal, so a fake that needs an order has to override this.
  int32_t Comparison(ISMILAnimation*, const TSMILTime&) override { return 0; }
  bool IsContributing(const TSMILTime&) override { return false; }
  void UpdateProgressState(const TSMILTime&) override {}
  void UpdateBeginTimes(ISMILTimedElement*) override {}
  void UpdateEndTimes(ISMILTimedElement*) override {}
  bool OverwritesAnimationValue() override { return true; }
  void ApplyAnimation(ISVGRoot*, ISMILAnimation*) override {}
  void ApplyResultsToTarget() override {}
};

}  // namespace vekt::test
