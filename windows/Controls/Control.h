#pragma once
// The desktop widget set's graphic control that shows one SVG document.
// It paints on its parent's canvas from a buffer bitmap (32 bits,
// premultiplied) into which its view renders the document; the buffer is
// rendered again only when the view says a repaint is due. With Clipping
// the buffer covers only the part of the content area the parent can show.
//
// TVektBaseControl is the common base (also of the image control);
// TVektCustomControl adds the stored SVG text ("SVGComp") and clips by
// default; TVektControl is the component programs place on forms.

#include "platform/vcl/Bitmap.h"
#include "windows/Controls/ViewControl.h"

namespace vekt::vcl {

class TVektBaseControl : public TVektViewControl<platform::vcl::TGraphicControl> {
 public:
  // Builds with CreateComponent; 105 x 105 pixels with a new root.
  TVektBaseControl() : TVektBaseControl(false, false) {}
  ~TVektBaseControl() override;

  // A TVektBaseControl: its source, settings, padding, size and buffer,
  // with a copy of its root in the same timer. Null resets the control to
  // 105 x 105 without a root (it shows nothing until one is attached).
  // Any other source goes to the widget set's Assign, which raises
  // EConvertError unless the source knows how to copy itself here.
  void Assign(const platform::rtl::TPersistent* aSource) override;

  bool GetClipping() const { return FView.GetClipping(); }
  void SetClipping(bool aValue) { FView.SetClipping(aValue); }
  // The buffer; null before the first paint.
  platform::vcl::TBitmap* GetBitmap() const { return FBitmap.get(); }
  // Integer margins around the drawing; a change repaints.
  platform::vcl::TPadding& GetPadding() { return FPadding; }
  void SetPadding(const platform::vcl::TPadding& aValue) { FPadding.Assign(aValue); }

  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  // Marks a repaint due and paints (not while a paint runs).
  void Repaint() override;
  // Position, size, padding and the drawing's scale by M / D, without an
  // intermediate repaint.
  void ChangeScale(int aM, int aD, bool aIsDpiChange) override;

  // Raised at the end of every paint.
  platform::rtl::TNotifyEvent OnPaint;

  // Form files: the view's settings and the padding.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;

 protected:
  TVektBaseControl(bool aClipping, bool aAutoViewbox);

  void Paint() override;
  void DoViewInvalidate() override { Invalidate(); }
  bool DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) override;

 private:
  // Sizes the buffer to the visible content area; nothing without a
  // parent window.
  void UpdateBitmap();
  void BufferCreate(int aWidth, int aHeight);
  void BufferDispose();
  void DoPaddingChange();
  // Sets the padding without the repaint a change makes.
  void SetPaddingQuietly(int aLeft, int aTop, int aRight, int aBottom);

  RefPtr<platform::vcl::TBitmap> FBitmap;
  platform::vcl::TPadding FPadding;
  int FRecursion = 0;
};

class TVektCustomControl : public TVektBaseControl, public virtual ISVGPersistentControl {
 public:
  TVektCustomControl() : TVektBaseControl(true, false) {}

  // ISVGPersistentControl
  const platform::rtl::TStringList& GetSVG() override { return FView.GetSVG(); }
  void SetSVG(const platform::rtl::TStringList& aValue) override { FView.SetSVG(aValue); }

  // Form files: besides the settings, the source and the text ("SVGComp").
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void DefineProperties(platform::rtl::TFiler& aFiler) override;

 protected:
  TVektCustomControl(bool aClipping, bool aAutoViewbox) : TVektBaseControl(aClipping, aAutoViewbox) {}
  bool DefaultClipping() const override { return true; }
};

class TVektControl : public TVektCustomControl {
 public:
  std::string ClassName() const override { return "TVektControl"; }
};

}  // namespace vekt::vcl
