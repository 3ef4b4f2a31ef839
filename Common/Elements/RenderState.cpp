#include "Common/Elements/RenderState.h"

#include <string>

#include "Common/Core/IntfElements.h"
#include "Common/Elements/ElementCore.h"

namespace vekt {

namespace {

// What a spent budget of aKind says.
std::string SpentText(TSVGDiagnosticKind aKind, uint64_t aLimit) {
  const std::string limit = std::to_string(aLimit);
  switch (aKind) {
    case dkDrawnElements: return "more than " + limit + " elements drawn";
    case dkPatternStamps: return "more than " + limit + " pattern tiles placed";
    case dkFilterBufferPixels: return "filter buffers of more than " + limit + " pixels";
    default: return "filters drawing more than " + limit + " pixels";
  }
}

}  // namespace

TSVGWorkScope::TSVGWorkScope(ISVGRoot* aRoot) : FBudget(aRoot->GetRenderState().Budget) {
  if (FBudget.Walks++ > 0) return;
  const TSVGRenderLimits limits = FBudget.Limits;
  FBudget = TSVGWorkBudget{};
  FBudget.Limits = limits;
  FBudget.Walks = 1;
}

bool SVGChargeWork(ISVGRoot* aRoot, ISVGElement* aElement, TSVGDiagnosticKind aKind, double aAmount) {
  TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  if (budget.IsSpent()) return false;
  double* used = nullptr;
  uint64_t limit = 0;
  switch (aKind) {
    case dkDrawnElements:
      used = &budget.DrawnElements;
      limit = budget.Limits.DrawnElements;
      break;
    case dkPatternStamps:
      used = &budget.PatternStamps;
      limit = budget.Limits.PatternStamps;
      break;
    case dkFilterBufferPixels:
      used = &budget.FilterBufferPixels;
      limit = budget.Limits.FilterBufferPixels;
      break;
    case dkFilterDrawPixels:
      used = &budget.FilterDrawPixels;
      limit = budget.Limits.FilterDrawPixels;
      break;
    default:
      return true;
  }
  // Written so that a NaN amount does not fit either.
  if (aAmount >= 0 && *used + aAmount <= static_cast<double>(limit)) {
    *used += aAmount;
    return true;
  }
  budget.Spent = aKind;
  SVGReportLimit(aRoot, aElement, aKind, "Render stopped: " + SpentText(aKind, limit));
  return false;
}

void SVGReportLimit(ISVGRoot* aRoot, ISVGElement* aElement, TSVGDiagnosticKind aKind, const std::string& aText) {
  TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  const uint32_t bit = uint32_t{1} << aKind;
  if (budget.Reported & bit) return;
  budget.Reported |= bit;
  auto* element = dynamic_cast<TSVGElement*>(aElement);
  RefPtr<ISVGXMLDocument> doc = element ? element->GetDoc() : nullptr;
  aRoot->LogDiagnostic(doc.get(), TSVGDiagnostic{aKind, aElement, aText});
}

TSVGRenderStateScope::TSVGRenderStateScope(ISVGRoot* aRoot, TSVGRenderStateParts aParts,
                                           ISVGRenderContext* aRC)
    : FState(aRoot->GetRenderState()), FParts(aParts) {
  if (FParts.Contains(rspCTM)) FCTM = FState.CTM;
  if (FParts.Contains(rspCSA) && FState.CSA) FCSA.emplace(FState.CSA->GetStyleAttrRec());
  if (FParts.Contains(rspCVPS)) FCVPS = FState.CVPS;
  if (FParts.Contains(rspCVP)) FCVP = FState.CVP;
  if (FParts.Contains(rspCBBox)) FCBBox = FState.CBBox;
  if (FParts.Contains(rspBufferStack)) FBufferDepth = FState.RBStack.size();
  if (FParts.Contains(rspGroupBuffers)) {
    FCGB = FState.CGB;
    FCBB = FState.CBB;
  }
  if (FParts.Contains(rspClippathRendering)) FClippathRendering = FState.ClippathRendering;
  if (FParts.Contains(rspRenderMode)) FRenderMode = FState.RenderMode;
  if (FParts.Contains(rspUpdateRect)) FUpdateRectIndex = FState.UpdateRectIndex;
  if (FParts.Contains(rspRCMatrix)) {
    if (aRC)
      FRC = RefPtr<ISVGRenderContext>(aRC);
    else if (!FState.RBStack.empty())
      FRC = FState.RBStack.back()->GetRC();
    if (FRC) FRCMatrix = FRC->GetMatrix();
  }
}

TSVGRenderStateScope::~TSVGRenderStateScope() {
  for (; FClipRects > 0; --FClipRects) FClipRC->PopClipRect();
  if (FRC) FRC->SetMatrix(FRCMatrix);
  if (FParts.Contains(rspBufferStack) && FState.RBStack.size() > FBufferDepth) FState.RBStack.resize(FBufferDepth);
  if (FParts.Contains(rspGroupBuffers)) {
    FState.CGB = std::move(FCGB);
    FState.CBB = std::move(FCBB);
  }
  if (FParts.Contains(rspCBBox)) FState.CBBox = FCBBox;
  if (FParts.Contains(rspCVP)) FState.CVP = FCVP;
  if (FParts.Contains(rspCVPS)) FState.CVPS = FCVPS;
  if (FCSA) FState.CSA->SetStyleAttrRec(*FCSA);
  if (FParts.Contains(rspCTM)) FState.CTM = FCTM;
  if (FParts.Contains(rspClippathRendering)) FState.ClippathRendering = FClippathRendering;
  if (FParts.Contains(rspRenderMode)) FState.RenderMode = FRenderMode;
  if (FParts.Contains(rspUpdateRect)) FState.UpdateRectIndex = FUpdateRectIndex;
}

void TSVGRenderStateScope::Load(ISVGObjectCache* aCache) {
  FState.CTM = aCache->GetCTM();
  FState.CSA->SetStyleAttrRec(aCache->GetCSA());
  FState.CVP = aCache->GetCVP();
}

void TSVGRenderStateScope::PushClipRect(ISVGRenderContext* aRC, const TSVGRect& aRect) {
  if (FClipRects > 0 && FClipRC.get() != aRC) throw Exception("Clip rectangles of one scope go to one render context");
  aRC->PushClipRect(aRect);
  if (FClipRects == 0) FClipRC = RefPtr<ISVGRenderContext>(aRC);
  ++FClipRects;
}

}  // namespace vekt
