#pragma once
// What the widget-set packages share in binding the engine to a back end:
// the bases of their render-context and font-system factories (one
// instance per back end, picked by the package's manager), the requests
// the manager forwards to them, and the root template whose factory
// operations go to that manager.

#include <typeinfo>

#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfText.h"
#include "Common/Elements/Root.h"

namespace vekt {

// The operations every back end's render-context factory offers; a package
// adds those on its own widget set's objects (bitmaps, device contexts).
class TSVGBaseRenderContextFactory {
 public:
  virtual ~TSVGBaseRenderContextFactory() = default;
  // The class of the contexts the factory makes.
  virtual const std::type_info& GetRenderContextClass() const = 0;
  virtual void InitializeGraphics() const {}
  virtual void FinalizeGraphics() const {}
  // Raises ESvgException: command lists are not supported.
  virtual RefPtr<ISVGRenderContextCmdList> CreateCmdList() const;
  virtual RefPtr<ISVGRenderContext> CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList, double aWidth,
                                                               double aHeight, TSVGBufferQuality aQuality,
                                                               TSVGTextFormattingOptions aOptions) const;
  // Raises ESvgException: printing is not supported.
  virtual RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, TSVGBufferQuality aQuality,
                                              TSVGTextFormattingOptions aOptions) const;
  virtual RefPtr<ISVGPathData> CreatePathData() const = 0;
  virtual RefPtr<ISVGPathDataList> CreatePathDataList() const = 0;
};

class TSVGFontSystemFactory {
 public:
  virtual ~TSVGFontSystemFactory() = default;
  // The engine's own layout, without a platform shaper.
  virtual RefPtr<ISVGTextLayout> CreateTextLayout() const;
  // Raises ESvgException: web fonts are not supported.
  virtual RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() const;
  virtual void RegisterFontCollections(ISVGFontSource* aFontSource) const = 0;
};

// The class operations every package's manager forwards unchanged to the
// factories it selected: TManager (which derives from this) supplies
// GetRenderContextFactoryClass and GetFontSystemFactoryClass.
template <class TManager>
class TSVGManagerForwarding {
 public:
  // The selected factory's context class (selecting first when needed).
  static const std::type_info& GetRenderContextClass() {
    return TManager::GetRenderContextFactoryClass().GetRenderContextClass();
  }
  static void InitializeGraphics() { TManager::GetRenderContextFactoryClass().InitializeGraphics(); }
  static void FinalizeGraphics() { TManager::GetRenderContextFactoryClass().FinalizeGraphics(); }
  static RefPtr<ISVGRenderContextCmdList> CreateCmdList() {
    return TManager::GetRenderContextFactoryClass().CreateCmdList();
  }
  static RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, TSVGBufferQuality aQuality,
                                             TSVGTextFormattingOptions aOptions) {
    return TManager::GetRenderContextFactoryClass().CreatePrintJob(aJobName, aQuality, aOptions);
  }
  static RefPtr<ISVGPathData> CreatePathData() { return TManager::GetRenderContextFactoryClass().CreatePathData(); }
  static RefPtr<ISVGPathDataList> CreatePathDataList() {
    return TManager::GetRenderContextFactoryClass().CreatePathDataList();
  }
  static RefPtr<ISVGTextLayout> CreateTextLayout() { return TManager::GetFontSystemFactoryClass().CreateTextLayout(); }
  static RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() {
    return TManager::GetFontSystemFactoryClass().CreateCustomFontCollection();
  }
  static void RegisterFontCollections(ISVGFontSource* aFontSource) {
    TManager::GetFontSystemFactoryClass().RegisterFontCollections(aFontSource);
  }
};

// The platform's monotonic millisecond tick count (wraps after 49.7 days).
uint32_t SVGPackageTickCount();

// A package's document root: TManager's class operations answer the
// engine's factory operations, and new roots and copies are TSelf (which
// derives from this).
template <class TManager, class TSelf>
class TSVGManagedRoot : public TSVGRoot {
 public:
  uint32_t GetTimerTime() override { return SVGPackageTickCount(); }
  RefPtr<ISVGTextLayout> CreateTextLayout() override { return TManager::CreateTextLayout(); }
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override {
    return TManager::CreateCustomFontCollection();
  }
  RefPtr<ISVGPathData> CreatePathData() override { return TManager::CreatePathData(); }
  RefPtr<ISVGPathDataList> CreatePathDataList() override { return TManager::CreatePathDataList(); }
  void RegisterFontCollections(ISVGFontSource* aFontSource) override {
    TManager::RegisterFontCollections(aFontSource);
  }
  // A new empty root; the IRI is not needed to make one.
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri&) override { return MakeRef<TSelf>(); }
  // A new root holding what Assign copies from this one.
  RefPtr<ISVGRoot> CreateCopy() override {
    auto copy = MakeRef<TSelf>();
    copy->Assign(this);
    return copy;
  }
};

}  // namespace vekt
