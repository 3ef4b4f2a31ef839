/*
 * Time flows one way through these helpers: TTimeline::At writes the sample time into the
 * document, then updates the container that was built on that document. Notifications travel the
 * other way, from a timed element to the document, which records them and passes them on to the
 * container. The document's remaining interface methods are inert stubs with fixed answers.
 */
#pragma once
// Test doubles and builders for the timing model: a document that hands
// syncbase notifications to its time container and records log lines, and
// helpers that build conditions and drive a container to a time.

#include <string>
#include <vector>

#include "Common/Animation/TimeContainer.h"
#include "Common/Animation/TimedElement.h"
#include "platform/xml/XMLDoc.h"

namespace vekt::test {

class TTestDocument : public platform::xml::TXMLDocument, public virtual ISVGXMLDocument {
 public:
  uint32_t SampleTime = 0;
  // A plain pointer that owns nothing. Whoever sets it must reset it before the container goes
  // away; while it is null, notifications are still recorded but go no further.
  ISMILTimeContainer* Container = nullptr;  // receives syncbase notifications
  std::vector<std::string> Log;
  std::vector<TSMILNotifyDependentsInfo> Notifications;

  uint32_t GetAnimationSampleTime() override { return SampleTime; }
  void SetAnimationSampleTime(uint32_t aValue) override { SampleTime = aValue; }
  void SyncbaseClientsNotify(ISMILTimedElement* aSender,
                             const TSMILNotifyDependentsInfo& aInfo) override {
    // Recorded before it is forwarded, because Notify may set off further notifications and the
    // list would otherwise show them ahead of their cause.
    Notifications.push_back(aInfo);
    if (Container) Container->Notify(aSender, aInfo);
  }
  void LogMsg(const std::string& aMsg) override { Log.push_back(aMsg); }

  // Not used by the timing model.
  const platform::rtl::TStringList& GetElementIndex() override { return FIndex; }
  size_t GetElementCount() override { return 0; }
  TSVGIri GetIri() override { return {}; }
  const std::string& GetIriPath() override {
    // The method returns a reference, so the string has to outlive the call.
    static const std::string kNone;
    return kNone;
  }
  TSMILSchedulingState GetSchedulingState() override { return ssIdle; }
  RefPtr<ICSSStyleSheet> GetStyleSheet() override { return nullptr; }
  ISVGRoot* GetSVGRoot() override { return nullptr; }
  RefPtr<ISMILTimeContainer> GetTimeContainer() override { return RefPtr<ISMILTimeContainer>(Container); }
  bool GetTimeContainerIsPaused() override { return false; }
  bool GetTimeContainerIsStarted() override { return false; }
  TSMILTime GetTimeContainerTime() override { return {}; }
  void SetIri(const TSVGIri&) override {}
  void SetSVGRoot(ISVGRoot*) override {}
  void SetTimeContainerIsPaused(bool) override {}
  void SetTimeContainerIsStarted(bool) override {}
  void SetTimeContainerTime(const TSMILTime&) override {}
  void StyleSheetClear() override {}
  void StyleSheetCreate() override {}
  void StyleSheetAdd(const std::string&) override {}
  void ElementRegister(ISVGElement*, bool) override {}
  void ElementUnregister(ISVGElement*, bool) override {}
  bool ElementTryFind(const std::string&, RefPtr<ISVGElement>&) override { return false; }
  bool HasSMILAnimation() override { return false; }
  bool HasCSSAnimation() override { return false; }
  void TimeContainerAdvanceFrame(uint32_t) override {}
  void TimeContainerUpdate(ISVGRoot*) override {}
  bool FindResource(const std::string&, const TProcLoadResource&,
                    const TProcFindElement&) override {
    return false;
  }
  void RootVersionInc() override {}
  uint32_t GetReferenceVersion() override { return 0; }
  void ReferencesChanged() override {}
  uint64_t GetSelectorVersion() override { return 0; }
  void SelectorsChanged() override {}

 private:
  platform::rtl::TStringList FIndex;
};

inline TSMILTime Ms(int32_t aMs) {
  TSMILTime t;
  t.Init(aMs);
  return t;
}

inline TSMILTime Indef() {
  TSMILTime t;
  t.InitIndefinite();
  return t;
}

inline TSMILTime Unres() {
  TSMILTime t;
  t.InitUnresolved();
  return t;
}

inline TSMILTiming Offset(int32_t aMs) {
  TSMILTiming t;
  t.Init(Ms(aMs), true);
  return t;
}

// Builds a condition relative to another element, named by its ID. For example, an aOffset of 500
// means 500 ms after the given symbol of that element. Init runs first, so the kind and the fields
// set after it are the ones that remain.
inline TSMILTiming Syncbase(const std::string& aID, TSMILTimeSymbol aSymbol, int32_t aOffset = 0,
                            int32_t aRepeat = 0) {
  TSMILTiming t;
  t.Init(Ms(aOffset), true);
  t.Kind = tkSyncbase;
  t.ElementID = aID;
  t.Symbol = aSymbol;
  t.RepeatCount = aRepeat;
  return t;
}

// Works like Syncbase, but the offset counts from an event of the given type and no element ID is
// set.
inline TSMILTiming Event(TSVGEventType aType, int32_t aOffset = 0) {
  TSMILTiming t;
  t.Init(Ms(aOffset), true);
  t.Kind = tkEvent;
  t.EventType = aType;
  return t;
}

// A document, its time container (started at sample time 0) and helpers to
// add animations and move the clock.
struct TTimeline {
  // Must stay declared ahead of Container, whose initializer uses it. Members are destroyed in
  // reverse, so the document's reference is also the later one to be released.
  RefPtr<TTestDocument> Doc = MakeRef<TTestDocument>();
  RefPtr<TSMILTimeContainer> Container = MakeRef<TSMILTimeContainer>(Doc.get());

  TTimeline() {
    // Connected before the start, so that a notification raised while starting already reaches the
    // container.
    Doc->Container = Container.get();
    Container->SetIsStarted(true);
  }
  // Runs before the members are released, so the document cannot forward to a container that is
  // being torn down.
  ~TTimeline() { Doc->Container = nullptr; }

  // A negative aDur stands for an indefinite duration. With no begin conditions the element begins
  // at 0, which the repeat counts in the seek tests depend on. The parent is set last, so the
  // element enters the already started container with its ID, duration and conditions complete.
  RefPtr<TSMILTimedElement> Add(const std::string& aID, int32_t aDur,
                                std::vector<TSMILTiming> aBegin = {},
                                std::vector<TSMILTiming> aEnd = {}) {
    auto e = MakeRef<TSMILTimedElement>(Doc.get());
    e->SetID(aID);
    e->SetDur(aDur < 0 ? Indef() : Ms(aDur));
    e->InstanceListInit(aBegin, true);
    e->InstanceListInit(aEnd, false);
    e->SetParent(Container.get());
    return e;
  }

  // aMs is an absolute sample time, not a step: At(100) twice leaves the clock at 100. The sample
  // time has to be written before Update, which works from it.
  void At(uint32_t aMs) {
    Doc->SampleTime = aMs;
    Container->Update(nullptr);
  }
};

}  // namespace vekt::test
