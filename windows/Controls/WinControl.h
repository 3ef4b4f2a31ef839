#pragma once
// The desktop widget set's windowed control that shows one SVG document in
// its own window. Directly on a form, with Direct3D 11 usable and not at
// design time, it renders through a swap chain on its window and presents
// at once, outside the widget set's paint cycle; anywhere else it shows a
// message saying so instead of the document.

#include "windows/Controls/ViewControl.h"
#include "windows/ElementsVCL/ElementsVCL.h"

namespace vekt::vcl {

class TVektCustomWinControl : public TVektViewControl<platform::vcl::TCustomControl>,
                              public virtual ISVGPersistentControl {
 public:
  static constexpr const char* kNotOnFormMessage = "The DirectX d3d11 control only works if put directly on a form.";

  // 105 x 105 pixels, black, with a new root.
  TVektCustomWinControl();
  ~TVektCustomWinControl() override;

  // A TVektCustomWinControl: its source and settings, a copy of its root
  // in the same timer, its parent. Null resets the control without a root.
  // Any other source goes to the widget set's Assign, which raises
  // EConvertError unless the source knows how to copy itself here.
  void Assign(const platform::rtl::TPersistent* aSource) override;

  // Decided at construction: not designing and Direct3D 11 usable.
  bool GetSwapChainEnabled() const { return FSwapChainEnabled; }
  void SetSwapChainEnabled(bool aValue) { FSwapChainEnabled = aValue; }

  // ISVGPersistentControl
  const platform::rtl::TStringList& GetSVG() override { return FView.GetSVG(); }
  void SetSVG(const platform::rtl::TStringList& aValue) override { FView.SetSVG(aValue); }

  // On the swap chain (and without an error to show) nothing waits for a
  // paint: changes are presented at once.
  void Invalidate() override;
  void Repaint() override;
  // A new size renders at once at that size, with a new context.
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  void ChangeScale(int aM, int aD, bool aIsDpiChange) override;
  void WndProc(platform::vcl::TMessage& aMessage) override;

  // Form files: the view's settings, the source and the text ("SVGComp").
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void DefineProperties(platform::rtl::TFiler& aFiler) override;

 protected:
  void CreateParams(platform::vcl::TCreateParams& aParams) override;
  void CreateHandle() override;
  void Paint() override;
  void DoViewInvalidate() override;
  bool DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) override;

 private:
  bool OnSwapChain() const;
  // Parses when due and renders now.
  void RenderNow();
  // The canvas's device context, for the device-context target.
  bool GetDestHDC(HDC& aDC);

  bool FSwapChainEnabled = false;
};

class TVektWinControl : public TVektCustomWinControl {
 public:
  std::string ClassName() const override { return "TVektWinControl"; }
};

}  // namespace vekt::vcl
