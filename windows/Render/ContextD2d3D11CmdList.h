#pragma once
// Recording: a context whose drawing goes into a Direct2D command list,
// closed when its outermost scene ends, and the engine's command list that
// carries it to DrawCmdList or a print job.

#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

class TSVGCmdListD2D1 : public TInterfacedObject, public virtual ISVGCmdListD2D1 {
 public:
  explicit TSVGCmdListD2D1(d2d::ID2D1CommandList* aCmdList = nullptr) : FCmdList(aCmdList) {}
  RefPtr<d2d::ID2D1CommandList> GetD2dCmdList() override { return FCmdList; }
  void SetD2dCmdList(d2d::ID2D1CommandList* aCmdList) override { FCmdList = aCmdList; }
  void Close() override;

 private:
  RefPtr<d2d::ID2D1CommandList> FCmdList;
};

class TSVGContextD2d3D11CmdList : public TSVGContextD2d3D11 {
 public:
  TSVGContextD2d3D11CmdList(ISVGCmdListD2D1* aCmdList, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                            bool aPremultiplied, double aDPIX, double aDPIY, TSVGBufferQuality aQuality,
                            TSVGTextFormattingOptions aTextFormattingOptions);
  TSVGContextD2d3D11CmdList(ISVGCmdListD2D1* aCmdList, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                            bool aPremultiplied, TSVGBufferQuality aQuality);
  ~TSVGContextD2d3D11CmdList() override;

  TSVGColorSpace GetColorSpace() override { return csSRGB; }
  bool GetPremultiplied() override { return true; }
  RefPtr<d2d::ID2D1Bitmap1> GetID2D1Bitmap() override { return nullptr; }
  RefPtr<d2d::ID2D1Image> GetID2D1Image() override { return nullptr; }
  RefPtr<ISVGCmdListD2D1> GetCmdList() const { return FCmdList; }

  // Offscreen buffers of a recording are bitmap contexts.
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override;

  void CreateResources() override;
  void DisposeResources() override;

 protected:
  bool DoMap(std::unique_ptr<TSVGMapData>&, TSVGMapAccess) override { return false; }
  void DoUnmap(std::unique_ptr<TSVGMapData>& Data) override { Data.reset(); }
  // The outermost scene's end closes the list.
  int DoEndScene() override;

 private:
  RefPtr<ISVGCmdListD2D1> FCmdList;
};

}  // namespace vekt
