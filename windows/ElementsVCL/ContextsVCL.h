#pragma once
// The Direct2D contexts that copy their picture to and from the widget
// set's objects: a bitmap (both ways), a device context handed out by the
// owner when a picture is finished, and a window.

#include <utility>

#include "windows/ElementsVCL/ElementsVCL.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"
#include "windows/Render/ContextD2d3D11Window.h"

namespace vekt::vcl {

// Copies min(size) pixels at the origin between a device context and a
// bitmap, or between two device contexts, replacing what was there. A
// bitmap that is not 32-bit premultiplied is converted (its straight
// colours premultiplied on the way in, divided out on the way back).
void CopyBitmapToDC(TBitmap& aBitmap, HDC aDC);
void CopyDCToBitmap(HDC aDC, TBitmap& aBitmap);
void CopyDCToDC(HDC aSrce, HDC aDest, int aWidth, int aHeight);

// Lends the target's pixels to aContext's DoGetHDC within an open drawing;
// when that raises, the drawing is ended (aEndDrawing) before the error
// passes on, so the target is not left drawing.
template <class TContext, class TEndDrawing>
void LendPixels(TContext& aContext, const TEndDrawing& aEndDrawing) {
  try {
    aContext.GetHDC();
  } catch (...) {
    aEndDrawing();
    throw;
  }
}

// Keeps a bitmap and the target in step: the outermost scene's end copies
// the target into the bitmap; with preserve-content, its start first
// copies the bitmap into the target, so what it held is the background.
// Nested scenes copy nothing.
template <class TBase>
class TSVGContextBitmapVcl : public TBase {
 public:
  template <class... TArgs>
  TSVGContextBitmapVcl(TBitmap* aBitmap, bool aPreserveContent, TArgs&&... aArgs)
      : TBase(std::forward<TArgs>(aArgs)...), FBitmap(aBitmap), FPreserveContentBitmap(aPreserveContent) {}

  TBitmap* GetVclBitmap() const { return FBitmap.get(); }
  bool GetPreserveContentBitmap() const { return FPreserveContentBitmap; }

  void DoGetHDC(HDC& aDC) override {
    platform::vcl::TCanvas& canvas = FBitmap->GetCanvas();
    canvas.Lock();
    try {
      if (FCopyToBitmap)
        CopyDCToBitmap(aDC, *FBitmap);
      else
        CopyBitmapToDC(*FBitmap, aDC);
    } catch (...) {
      canvas.Unlock();
      throw;
    }
    canvas.Unlock();
  }

 protected:
  bool DoBeginScene() override {
    if (!TBase::DoBeginScene()) return false;
    if (this->GetBeginSceneCount() != 0 || !FPreserveContentBitmap) return true;
    FCopyToBitmap = false;
    LendPixels(*this, [this] { TBase::DoEndScene(); });
    return true;
  }
  int DoEndScene() override {
    if (this->GetBeginSceneCount() == 1) {
      FCopyToBitmap = true;
      LendPixels(*this, [this] { TBase::DoEndScene(); });
    }
    return TBase::DoEndScene();
  }

 private:
  RefPtr<TBitmap> FBitmap;
  bool FCopyToBitmap = false;
  bool FPreserveContentBitmap;
};

// Copies the finished picture, at the outermost scene's end, to the device
// context the owner's callback hands out; nothing when there is no
// callback or it answers false.
template <class TBase>
class TSVGContextDcVcl : public TBase {
 public:
  template <class... TArgs>
  TSVGContextDcVcl(TSVGGetDestHDCEvent aProcGetDestHDC, TArgs&&... aArgs)
      : TBase(std::forward<TArgs>(aArgs)...), FProcGetDestHDC(std::move(aProcGetDestHDC)) {}

  void DoGetHDC(HDC& aDC) override {
    HDC dest = nullptr;
    if (FProcGetDestHDC && FProcGetDestHDC(dest) && dest) CopyDCToDC(aDC, dest, this->GetWidth(), this->GetHeight());
  }

 protected:
  int DoEndScene() override {
    if (this->GetBeginSceneCount() == 1) LendPixels(*this, [this] { TBase::DoEndScene(); });
    return TBase::DoEndScene();
  }

 private:
  TSVGGetDestHDCEvent FProcGetDestHDC;
};

class TSVGContextD2dWicBitmapVcl final : public TSVGContextBitmapVcl<TSVGContextD2dWic> {
 public:
  TSVGContextD2dWicBitmapVcl(TBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied,
                             TSVGBufferQuality aQuality, bool aPreserveContent);
};

class TSVGContextD2dWicDcVcl final : public TSVGContextDcVcl<TSVGContextD2dWic> {
 public:
  TSVGContextD2dWicDcVcl(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                         bool aPremultiplied, TSVGBufferQuality aQuality);
};

class TSVGContextD2d3D11BitmapVcl final : public TSVGContextBitmapVcl<TSVGContextD2d3D11Bitmap> {
 public:
  TSVGContextD2d3D11BitmapVcl(TBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied,
                              TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions, bool aPreserveContent);
};

class TSVGContextD2d3D11DcVcl final : public TSVGContextDcVcl<TSVGContextD2d3D11Bitmap> {
 public:
  TSVGContextD2d3D11DcVcl(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                          bool aPremultiplied, TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions);
};

// The swap-chain context on a window (an X11 window here).
class TSVGContextD2d3D11WindowVcl final : public TSVGContextD2d3D11Window {
 public:
  TSVGContextD2d3D11WindowVcl(HWND aWindowHandle, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                              bool aPremultiplied, TSVGBufferQuality aQuality);
};

}  // namespace vekt::vcl
