#pragma once
// Scope guards for the root's render state: each saves what a walk step
// changes and puts it back when the scope ends, also when the step raises.
// Used by the paint, measure and hit-test walks of renderable objects.

#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Elements/Objects.h"

namespace vekt::elements_detail {

// Saves the render context's matrix and the root's matrix; both come back
// when the scope ends.
class TMatrixGuard {
 public:
  TMatrixGuard(ISVGRoot* aRoot, ISVGRenderContext* aRC)
      : FRoot(aRoot), FRC(aRC), FRCMatrix(aRC->GetMatrix()), FCTM(aRoot->CTMSave()) {}
  ~TMatrixGuard() {
    FRoot->CTMRestore(FCTM);
    FRC->SetMatrix(FRCMatrix);
  }
  TMatrixGuard(const TMatrixGuard&) = delete;
  TMatrixGuard& operator=(const TMatrixGuard&) = delete;

 private:
  ISVGRoot* FRoot;
  RefPtr<ISVGRenderContext> FRC;
  TSVGMatrix FRCMatrix;
  TSVGMatrix FCTM;
};

// Saves the root's matrix; it comes back when the scope ends.
class TCTMGuard {
 public:
  explicit TCTMGuard(ISVGRoot* aRoot) : FRoot(aRoot), FCTM(aRoot->CTMSave()) {}
  ~TCTMGuard() { FRoot->CTMRestore(FCTM); }
  TCTMGuard(const TCTMGuard&) = delete;
  TCTMGuard& operator=(const TCTMGuard&) = delete;

 private:
  ISVGRoot* FRoot;
  TSVGMatrix FCTM;
};

// Saves the root's matrix and style record (the parent's computed style
// for the element about to apply its own).
class TStyleGuard {
 public:
  explicit TStyleGuard(ISVGRoot* aRoot) : FRoot(aRoot), FCTM(aRoot->CTMSave()), FCSA(aRoot->CSASave()) {}
  ~TStyleGuard() {
    FRoot->CSARestore(FCSA);
    FRoot->CTMRestore(FCTM);
  }
  TStyleGuard(const TStyleGuard&) = delete;
  TStyleGuard& operator=(const TStyleGuard&) = delete;
  const TSVGStyleAttributeRec& ParentStyle() const noexcept { return FCSA; }

 private:
  ISVGRoot* FRoot;
  TSVGMatrix FCTM;
  TSVGStyleAttributeRec FCSA;
};

// Saves the root's matrix and viewport around a walk into the children.
class TChildrenGuard {
 public:
  explicit TChildrenGuard(ISVGRoot* aRoot) : FRoot(aRoot), FCTM(aRoot->CTMSave()), FCVP(aRoot->GetCVP()) {}
  ~TChildrenGuard() {
    FRoot->CVPSet(FCVP);
    FRoot->CTMRestore(FCTM);
  }
  TChildrenGuard(const TChildrenGuard&) = delete;
  TChildrenGuard& operator=(const TChildrenGuard&) = delete;

 private:
  ISVGRoot* FRoot;
  TSVGMatrix FCTM;
  TSVGRect FCVP;
};

// Saves the root's matrix, style record and viewport and replaces them by
// those the last paint stored in aCache; all three come back at the end.
class TCacheStateGuard {
 public:
  TCacheStateGuard(ISVGRoot* aRoot, ISVGObjectCache* aCache)
      : FRoot(aRoot), FCTM(aRoot->CTMSave()), FCSA(aRoot->CSASave()), FCVP(aRoot->GetCVP()) {
    aRoot->CTMRestore(aCache->GetCTM());
    aRoot->CSARestore(aCache->GetCSA());
    aRoot->CVPSet(aCache->GetCVP());
  }
  ~TCacheStateGuard() {
    FRoot->CVPSet(FCVP);
    FRoot->CSARestore(FCSA);
    FRoot->CTMRestore(FCTM);
  }
  TCacheStateGuard(const TCacheStateGuard&) = delete;
  TCacheStateGuard& operator=(const TCacheStateGuard&) = delete;

 private:
  ISVGRoot* FRoot;
  TSVGMatrix FCTM;
  TSVGStyleAttributeRec FCSA;
  TSVGRect FCVP;
};

// Saves the root's matrix and object bounding box.
class TCTMBBoxGuard {
 public:
  explicit TCTMBBoxGuard(ISVGRoot* aRoot) : FRoot(aRoot), FCTM(aRoot->CTMSave()), FBBox(aRoot->CBBoxSave()) {}
  ~TCTMBBoxGuard() {
    FRoot->CBBoxRestore(FBBox);
    FRoot->CTMRestore(FCTM);
  }
  TCTMBBoxGuard(const TCTMBBoxGuard&) = delete;
  TCTMBBoxGuard& operator=(const TCTMBBoxGuard&) = delete;

 private:
  ISVGRoot* FRoot;
  TSVGMatrix FCTM;
  TSVGRect FBBox;
};

// Saves the root's matrix, style record and viewport around measuring one
// element; the saved style is the parent's computed style.
class TMeasureGuard {
 public:
  explicit TMeasureGuard(ISVGRoot* aRoot)
      : FRoot(aRoot), FCTM(aRoot->CTMSave()), FCSA(aRoot->CSASave()), FCVP(aRoot->GetCVP()) {}
  ~TMeasureGuard() {
    FRoot->CVPSet(FCVP);
    FRoot->CSARestore(FCSA);
    FRoot->CTMRestore(FCTM);
  }
  TMeasureGuard(const TMeasureGuard&) = delete;
  TMeasureGuard& operator=(const TMeasureGuard&) = delete;
  const TSVGStyleAttributeRec& ParentStyle() const noexcept { return FCSA; }

 private:
  ISVGRoot* FRoot;
  TSVGMatrix FCTM;
  TSVGStyleAttributeRec FCSA;
  TSVGRect FCVP;
};

}  // namespace vekt::elements_detail
