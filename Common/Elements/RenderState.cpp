/*
 * Keeps the shared render state on the root consistent while a drawing is walked. The outermost
 * work scope starts a fresh budget and memo, the walk charges its work against that budget, and
 * the first charge that does not fit marks it spent, so that later charges fail too. Further
 * scopes record which elements and objects are in progress, so that reference cycles are noticed,
 * and hold the selector and style caches for a pass or an animation step. TSVGRenderStateScope
 * saves chosen parts of the state and puts them back in its destructor, which makes the nesting of
 * scopes the order of restoring.
 */
#include "Common/Elements/RenderState.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "Common/Core/Exceptions.h"
#include "Common/Core/IntfElements.h"
#include "Common/Elements/ElementCore.h"

namespace vekt {

namespace {

// Each budget: what it counts, its limit and what it says when spent.
struct TBudgetLine {
  // Member pointers let one routine charge each kind: the row picks the counter in the budget and
  // its limit in the settings.
  double TSVGWorkBudget::*Used;
  uint64_t TSVGRenderLimits::*Limit;
  const char* Before;
  const char* After;
};

// In the order of the kinds dkDrawnElements ... dkBufferPixels.
constexpr TBudgetLine kBudgetLines[] = {
    {&TSVGWorkBudget::DrawnElements, &TSVGRenderLimits::DrawnElements, "more than ", " elements drawn"},
    {&TSVGWorkBudget::PatternStamps, &TSVGRenderLimits::PatternStamps, "more than ", " pattern tiles placed"},
    {&TSVGWorkBudget::FilterBufferPixels, &TSVGRenderLimits::FilterBufferPixels, "filter buffers of more than ",
     " pixels"},
    {&TSVGWorkBudget::FilterDrawPixels, &TSVGRenderLimits::FilterDrawPixels, "filter work of more than ",
     " pixel passes"},
    {&TSVGWorkBudget::TextCharacters, &TSVGRenderLimits::TextCharacters, "more than ", " characters of text laid out"},
    {&TSVGWorkBudget::MaskBufferPixels, &TSVGRenderLimits::MaskBufferPixels, "masks of more than ", " pixels"},
    {&TSVGWorkBudget::ImagePixels, &TSVGRenderLimits::ImagePixels, "pictures of more than ", " pixels decoded"},
    {&TSVGWorkBudget::BufferPixels, &TSVGRenderLimits::BufferPixels, "offscreen buffers of more than ",
     " pixels held at once"},
};
// This checks the number of rows, not their order. Rows are found by aKind - dkDrawnElements, so a
// new kind needs its row at the matching place.
static_assert(std::size(kBudgetLines) == dkBufferPixels - dkDrawnElements + 1);

}  // namespace

TSVGWorkScope::TSVGWorkScope(ISVGRoot* aRoot, double aCanvasPixels) : FState(aRoot->GetRenderState()) {
  TSVGWorkBudget& budget = FState.Budget;
  // A walk started inside another one shares the outer budget and memo; it only raises the count
  // that its destructor lowers again.
  if (budget.Walks++ > 0) return;
  const TSVGRenderLimits limits = budget.Limits;
  // The whole record is replaced, Walks included, which is why the limits are saved and put back
  // and Walks is set to 1 further down.
  budget = TSVGWorkBudget{};
  budget.Limits = limits;
  budget.DrawnElementsLimit = limits.DrawnElements;
  if (RefPtr<ISVGXMLDocument> doc = aRoot->GetDoc()) {
    const uint64_t count = doc->GetElementCount();
    const uint64_t perElement = limits.DrawnElementsPerElement;
    // Saturates rather than wraps for absurd settings.
    const uint64_t scaled = perElement != 0 && count > UINT64_MAX / perElement ? UINT64_MAX : count * perElement;
    // The larger of the two holds. With a limit of 1000 and 10 per element, a document of 500
    // elements may draw 5000, while one of 50 elements keeps 1000.
    budget.DrawnElementsLimit = std::max(budget.DrawnElementsLimit, scaled);
  }
  // A canvas of four times CanvasPixels gets a scale of 4, by which SVGWorkLimit raises the pixel
  // limits. A CanvasPixels of 0 turns the scaling off.
  if (limits.CanvasPixels != 0 && aCanvasPixels > static_cast<double>(limits.CanvasPixels))
    budget.CanvasScale = aCanvasPixels / static_cast<double>(limits.CanvasPixels);
  budget.Walks = 1;
  FState.Memo.Clear();
}

TSVGWorkScope::~TSVGWorkScope() {
  // Only the end of the outermost walk drops the memo, so its entries do not outlast the render
  // they were made for.
  if (--FState.Budget.Walks == 0) FState.Memo.Clear();
}

TSVGRenderMemo* SVGRenderMemo(ISVGRoot* aRoot) {
  if (!aRoot) return nullptr;
  TSVGRenderState& state = aRoot->GetRenderState();
  // Outside a walk there is no memo, and callers must be ready for null.
  return state.Budget.Walks > 0 ? &state.Memo : nullptr;
}

TSVGStylePass::TSVGStylePass(ISVGRoot* aRoot) {
  if (!aRoot) return;
  TSVGRenderState& state = aRoot->GetRenderState();
  // A nested pass uses the outer one's cache and leaves its own FState null, so its destructor
  // does not unhook a cache that is still in use.
  if (state.StylePass) return;
  state.StylePass = &FSelectors;
  FState = &state;
}

TSVGStylePass::~TSVGStylePass() {
  if (FState) FState->StylePass = nullptr;
}

TCSSMatchCache* SVGSelectorCache(ISVGRoot* aRoot) {
  if (!aRoot) return nullptr;
  TSVGRenderState& state = aRoot->GetRenderState();
  // During a walk the memo's cache takes precedence over that of a style pass. Outside both the
  // answer is null.
  return state.Budget.Walks > 0 ? &state.Memo.Selectors : state.StylePass;
}

TSVGAnimationStepScope::TSVGAnimationStepScope(ISVGRoot* aRoot)
    : FStyles(aRoot ? &aRoot->GetRenderState().StepStyles : nullptr) {
  // Nested steps share the styles; they are emptied when the outermost step begins and again when
  // it ends.
  if (FStyles && FStyles->Steps++ == 0) FStyles->Clear();
}

TSVGAnimationStepScope::~TSVGAnimationStepScope() {
  if (FStyles && --FStyles->Steps == 0) FStyles->Clear();
}

TSVGStepStyles* SVGStepStyles(ISVGRoot* aRoot) {
  if (!aRoot) return nullptr;
  TSVGStepStyles& styles = aRoot->GetRenderState().StepStyles;
  return styles.Steps > 0 ? &styles : nullptr;
}

TSVGInUseScope::TSVGInUseScope(ISVGRoot* aRoot, const ISVGElement* aElement) : FElement(aElement) {
  TSVGRenderState& state = aRoot->GetRenderState();
  // An element already marked is not marked twice: FState stays null and the destructor leaves the
  // outer scope's mark alone. The meeting is counted, so comparing InUseMet before and after some
  // work tells whether a cycle was met in it.
  if (std::find(state.InUse.begin(), state.InUse.end(), aElement) != state.InUse.end()) {
    ++state.InUseMet;
    return;
  }
  state.InUse.push_back(aElement);
  FState = &state;
}

TSVGInUseScope::~TSVGInUseScope() {
  if (!FState) return;
  // Scopes end in the reverse order of their beginning: the mark is the
  // last one.
  const auto it = std::find(FState->InUse.rbegin(), FState->InUse.rend(), FElement);
  // The base of a reverse iterator points one place past its element, so stepping on by one first
  // gives the forward iterator to the mark itself.
  if (it != FState->InUse.rend()) FState->InUse.erase(std::next(it).base());
}

TSVGWalkScope::TSVGWalkScope(ISVGRoot* aRoot, const ISVGObject* aObject, bool aReenterThroughMasking) {
  TSVGRenderState& state = aRoot->GetRenderState();
  // SVGIsInWalk comes first and counts the meeting in InUseMet even when the re-entry is then
  // allowed through a mask or clip path.
  if (SVGIsInWalk(state, aObject) && !(aReenterThroughMasking && SVGReentersThroughMasking(state, aObject))) return;
  state.Walking.push_back(aObject);
  FState = &state;
}

// Gives the current chain of walked objects a number that is the same whenever the same chain
// comes up again under one memo. Each step is keyed by the number of the chain before it: A gets
// 1, A-B gets 2, A-C gets 3, and a return to A-B finds 2 again. An empty walk is 0.
uint64_t SVGWalkPath(TSVGRenderState& aState) {
  std::vector<uint64_t>& numbers = aState.Memo.WalkingPaths;
  // Only steps added since the last call are numbered, which relies on WalkingPaths being cut back
  // whenever Walking shrinks.
  for (size_t i = numbers.size(); i < aState.Walking.size(); ++i) {
    const TSVGWalkStep step{numbers.empty() ? 0 : numbers.back(), aState.Walking[i]};
    const uint64_t next = aState.Memo.WalkPaths.size() + 1;
    // The new number is used only if the step is unknown; otherwise try_emplace returns the
    // existing entry with its earlier number.
    numbers.push_back(aState.Memo.WalkPaths.try_emplace(step, next).first->second);
  }
  return numbers.empty() ? 0 : numbers.back();
}

bool SVGIsInWalk(const TSVGRenderState& aState, const ISVGObject* aObject) {
  if (std::find(aState.Walking.begin(), aState.Walking.end(), aObject) == aState.Walking.end()) return false;
  ++aState.InUseMet;
  return true;
}

// Tells whether a mask or clip path was entered after the object's single place in the walk. For
// g, mask the object g may be entered again; for g, use it may not, nor for g, mask, g, mask,
// where it already stands twice.
bool SVGReentersThroughMasking(const TSVGRenderState& aState, const ISVGObject* aObject) {
  // Once only: content that reaches the object again through the clip
  // paths and masks of its own content would otherwise multiply with each.
  if (std::count(aState.Walking.begin(), aState.Walking.end(), aObject) != 1) return false;
  const auto last = std::find(aState.Walking.rbegin(), aState.Walking.rend(), aObject);
  for (auto it = aState.Walking.rbegin(); it != last; ++it) {
    const TSVGElementType type = const_cast<ISVGObject*>(*it)->GetElementType();
    if (type == elMask || type == elClippath) return true;
  }
  return false;
}

bool SVGIsInUse(ISVGRoot* aRoot, const ISVGElement* aElement) {
  const TSVGRenderState& state = aRoot->GetRenderState();
  if (std::find(state.InUse.begin(), state.InUse.end(), aElement) == state.InUse.end()) return false;
  ++state.InUseMet;
  return true;
}

bool SVGFirstInRender(ISVGRoot* aRoot, const ISVGElement* aElement, TSVGLogOnce aReason) {
  // The insertion succeeds only for a pair not yet in the set, so the first request for an element
  // and reason gets true and repeats get false.
  return aRoot->GetRenderState().LoggedOnce.insert(TSVGLoggedOnce{aElement, aReason}).second;
}

bool SVGChargeWork(ISVGRoot* aRoot, ISVGElement* aElement, TSVGDiagnosticKind aKind, double aAmount) {
  TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  // Tested before the kind, so that once one budget is spent every charge fails, whatever its
  // kind, and the walk can wind down.
  if (budget.IsSpent()) return false;
  if (aKind < dkDrawnElements || aKind > dkBufferPixels) return true;
  const TBudgetLine& line = kBudgetLines[aKind - dkDrawnElements];
  double& used = budget.*line.Used;
  const uint64_t limit = SVGWorkLimit(budget, aKind);
  // Written so that a NaN amount does not fit either.
  if (aAmount >= 0 && used + aAmount <= static_cast<double>(limit)) {
    used += aAmount;
    // Filter buffers give their pixels back through SVGReleaseFilterBufferPixels, so the highest
    // level has to be kept apart from the current one.
    if (aKind == dkFilterBufferPixels) budget.FilterBufferPeak = std::max(budget.FilterBufferPeak, used);
    return true;
  }
  budget.Spent = aKind;
  SVGReportLimit(aRoot, aElement, aKind,
                 std::string("Render stopped: ") + line.Before + std::to_string(limit) + line.After);
  return false;
}

// Unlike SVGChargeWork this takes the total held at the moment, not an addition: it is compared
// with the limit by itself, and the budget keeps the largest total seen.
bool SVGHoldBufferPixels(ISVGRoot* aRoot, ISVGElement* aElement, double aPixels) {
  TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  if (budget.IsSpent()) return false;
  const uint64_t limit = SVGWorkLimit(budget, dkBufferPixels);
  // Written so that a NaN count does not fit either.
  if (aPixels >= 0 && aPixels <= static_cast<double>(limit)) {
    budget.BufferPixels = std::max(budget.BufferPixels, aPixels);
    return true;
  }
  const TBudgetLine& line = kBudgetLines[dkBufferPixels - dkDrawnElements];
  budget.Spent = dkBufferPixels;
  SVGReportLimit(aRoot, aElement, dkBufferPixels,
                 std::string("Render stopped: ") + line.Before + std::to_string(limit) + line.After);
  return false;
}

void SVGReleaseFilterBufferPixels(TSVGWorkBudget& aBudget, double aPixels) noexcept {
  // Never below nothing held: a buffer that outlived the render it was
  // charged in gives back to a budget that started afresh.
  aBudget.FilterBufferPixels = std::max(0.0, aBudget.FilterBufferPixels - aPixels);
}

// Charges a document loaded during a walk as if it were drawn elements; a load outside a walk is
// free. Beside the fixed kDocumentLoadElements, 2500 bytes with 10 elements cost 3 + 10, as each
// started 1024 bytes count as one element. A negative size counts as 0.
bool SVGChargeDocumentLoad(ISVGRoot* aRoot, ISVGElement* aElement, int64_t aBytes, size_t aElements) {
  if (aRoot->GetRenderState().Budget.Walks == 0) return true;
  constexpr double kMarkupBytesPerElement = 1024;
  const double markup = std::ceil(static_cast<double>(std::max<int64_t>(aBytes, 0)) / kMarkupBytesPerElement);
  return SVGChargeWork(aRoot, aElement, dkDrawnElements,
                       kDocumentLoadElements + static_cast<double>(aElements) + markup);
}

// The kind must be one of those in kBudgetLines, as the index is not checked here.
uint64_t SVGWorkLimit(const TSVGWorkBudget& aBudget, TSVGDiagnosticKind aKind) {
  const uint64_t limit = aBudget.Limits.*kBudgetLines[aKind - dkDrawnElements].Limit;
  switch (aKind) {
    case dkDrawnElements:
      // Before the first render the grown limit is not set yet (0): the set
      // limit holds.
      return std::max(limit, aBudget.DrawnElementsLimit);
    case dkFilterBufferPixels:
    case dkFilterDrawPixels:
    case dkMaskBufferPixels:
    case dkBufferPixels: {
      const double scaled = static_cast<double>(limit) * aBudget.CanvasScale;
      // Saturates rather than wraps for absurd settings.
      return scaled >= 0x1p63 ? uint64_t{1} << 63 : std::max(limit, static_cast<uint64_t>(scaled));
    }
    default:
      return limit;
  }
}

void SVGReportLimit(ISVGRoot* aRoot, ISVGElement* aElement, TSVGDiagnosticKind aKind, const std::string& aText) {
  TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  const uint32_t bit = uint32_t{1} << aKind;
  // One bit per kind keeps a limit from being reported more than once per budget; the outermost
  // walk starts with a new record.
  if (budget.Reported & bit) return;
  budget.Reported |= bit;
  // A null element, or one that is not a TSVGElement, is still reported, but without a document.
  auto* element = dynamic_cast<TSVGElement*>(aElement);
  RefPtr<ISVGXMLDocument> doc = element ? element->GetDoc() : nullptr;
  aRoot->LogDiagnostic(doc.get(), TSVGDiagnostic{aKind, aElement, aText});
}

TSVGRenderStateScope::TSVGRenderStateScope(ISVGRoot* aRoot, TSVGRenderStateParts aParts,
                                           ISVGRenderContext* aRC)
    : FRoot(aRoot), FState(aRoot->GetRenderState()), FParts(aParts) {
  if (FParts.Contains(rspCTM)) FCTM = FState.CTM;
  // The style is copied by value, since the walk goes on changing the same style object in place.
  if (FParts.Contains(rspCSA) && FState.CSA) FCSA.emplace(FState.CSA->GetStyleAttrRec());
  if (FParts.Contains(rspCVPS)) FCVPS = FState.CVPS;
  if (FParts.Contains(rspCVP)) FCVP = FState.CVP;
  if (FParts.Contains(rspCBBox)) FCBBox = FState.CBBox;
  // The depth is enough for the buffer stack: what the scope's code pushes lies above it and is
  // cut off at the end.
  if (FParts.Contains(rspBufferStack)) FBufferDepth = FState.RBStack.size();
  if (FParts.Contains(rspGroupBuffers)) {
    FCGB = FState.CGB;
    FCBB = FState.CBB;
  }
  if (FParts.Contains(rspClippathRendering)) FClippathRendering = FState.ClippathRendering;
  if (FParts.Contains(rspRenderMode)) FRenderMode = FState.RenderMode;
  if (FParts.Contains(rspUpdateRect)) FUpdateRectIndex = FState.UpdateRectIndex;
  // Without a given context the matrix is that of the topmost buffer. The counted reference keeps
  // that context alive until its matrix is restored, even if the buffer leaves the stack earlier.
  if (FParts.Contains(rspRCMatrix)) {
    if (aRC)
      FRC = RefPtr<ISVGRenderContext>(aRC);
    else if (!FState.RBStack.empty())
      FRC = FState.RBStack.back()->GetRC();
    if (FRC) FRCMatrix = FRC->GetMatrix();
  }
}

template <class F>
void TSVGRenderStateScope::Guarded(F&& aRestore) noexcept {
  try {
    aRestore();
  } catch (const std::exception& e) {
    // Logging can itself throw, and an exception leaving this noexcept function would end the
    // program.
    try {
      FRoot->LogMsg(nullptr, std::string("Render state not restored: ") + e.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

// The context and style calls may fail (memory, a lost device): each is
// caught and logged, so that the rest of the state is restored whatever
// happens and no failure leaves the destructor.
TSVGRenderStateScope::~TSVGRenderStateScope() {
  Guarded([this] {
    for (; FClipRects > 0; --FClipRects) FClipRC->PopClipRect();
  });
  if (FRC) Guarded([this] { FRC->SetMatrix(FRCMatrix); });
  // The size test matters, as resize on a stack that is already shorter would append empty
  // entries.
  if (FParts.Contains(rspBufferStack) && FState.RBStack.size() > FBufferDepth) FState.RBStack.resize(FBufferDepth);
  if (FParts.Contains(rspGroupBuffers)) {
    FState.CGB = std::move(FCGB);
    FState.CBB = std::move(FCBB);
  }
  if (FParts.Contains(rspCBBox)) FState.CBBox = FCBBox;
  if (FParts.Contains(rspCVP)) FState.CVP = FCVP;
  if (FParts.Contains(rspCVPS)) FState.CVPS = FCVPS;
  if (FCSA) Guarded([this] { FState.CSA->SetStyleAttrRec(*FCSA); });
  if (FParts.Contains(rspCTM)) FState.CTM = FCTM;
  if (FParts.Contains(rspClippathRendering)) FState.ClippathRendering = FClippathRendering;
  if (FParts.Contains(rspRenderMode)) FState.RenderMode = FRenderMode;
  if (FParts.Contains(rspUpdateRect)) FState.UpdateRectIndex = FUpdateRectIndex;
}

// Switches the state to a cached path but saves nothing: the scope must have been made with
// rspCTM, rspCSA and rspCVP for the former values to return. The root's style object must exist.
void TSVGRenderStateScope::Load(ISVGObjectCache* aCache) {
  FState.CTM = aCache->GetCTM();
  FState.CSA->SetStyleAttrRec(aCache->GetCSA());
  FState.CVP = aCache->GetCVP();
}

void TSVGRenderStateScope::PushClipRect(ISVGRenderContext* aRC, const TSVGRect& aRect) {
  // The destructor pops all rectangles from the one remembered context, so a second context cannot
  // be mixed in.
  if (FClipRects > 0 && FClipRC.get() != aRC) throw Exception("Clip rectangles of one scope go to one render context");
  aRC->PushClipRect(aRect);
  if (FClipRects == 0) FClipRC = RefPtr<ISVGRenderContext>(aRC);
  // Counted only after the push succeeded, so that a push that throws is not popped later.
  ++FClipRects;
}

// Ends a scene that End did not reach, as when an exception passes. Failures are swallowed, since
// throwing during unwinding would terminate the program.
TSVGSceneScope::~TSVGSceneScope() {
  if (!FRC) return;
  try {
    FRC->EndScene();
  } catch (...) {
  }
}

void TSVGSceneScope::End() {
  if (!FRC) return;
  // The context is taken out before the scene ends, so that after a failure here the destructor
  // does not end it a second time. Another call to End then does nothing.
  const RefPtr<ISVGRenderContext> rc = std::move(FRC);
  if (!rc->EndScene()) throw ESvgRcException("Drawing into a buffer failed");
}

}  // namespace vekt
