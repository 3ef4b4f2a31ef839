#pragma once
// SVG as one of the widget set's picture formats: pictures load, draw,
// copy through the clipboard and save SVG files. The graphic keeps the SVG
// text; its view parses it into a root when needed and renders it into a
// buffer bitmap of the size last drawn, which drawing copies onto the
// canvas. Drawing again at the same size renders nothing.

#include <cstdint>
#include <string>

#include "windows/Controls/ViewComponent.h"
#include "platform/gdi/GlobalMemory.h"
#include "platform/vcl/Bitmap.h"

namespace vekt::vcl {

class TVektGraphic : public TVektViewComponent<platform::vcl::TGraphic> {
 public:
  // A new root and no text: empty, 100 x 100.
  TVektGraphic();
  ~TVektGraphic() override;

  // A TVektGraphic: its text, settings and size, a copy of its root (a new
  // empty one when it has none) and a copy of its buffer. Null resets the
  // graphic to a new one's settings without a root. Any other source raises
  // EConvertError.
  void Assign(platform::rtl::IInterface* aSource);
  // Another TVektGraphic with the same SVG text.
  bool Equals(const platform::rtl::IInterface* aOther) const;

  // ---- TGraphic ----
  // No root, or neither a document nor text.
  bool GetEmpty() const override;
  // The document's size (a pending parse happens first), rounded.
  int GetWidth() const override;
  int GetHeight() const override;
  // The size the document is fitted into; nothing is parsed or drawn.
  void SetWidth(int aValue) override { FView.SetWidth(aValue); }
  void SetHeight(int aValue) override { FView.SetHeight(aValue); }
  void SetSize(int aWidth, int aHeight) override;
  bool GetSupportsPartialTransparency() const override { return true; }
  // Renders into the buffer when the size changed or a parse or repaint
  // is due, then blends the buffer onto the canvas at aRect's top left;
  // while an error stands, its message instead. An empty rectangle draws
  // nothing.
  void Draw(platform::vcl::TCanvas& aCanvas, const platform::vcl::TRect& aRect) override;
  // The text of an SVG file (its encoding from the byte-order mark or the
  // XML declaration); a fresh root takes it on the next parse.
  void LoadFromFile(const std::string& aFileName) override;
  // Written beside the file first, then renamed over it: a failed save
  // leaves the old file as it was.
  void SaveToFile(const std::string& aFileName) const override;
  void LoadFromStream(platform::rtl::TStream& aStream) override;
  void SaveToStream(platform::rtl::TStream& aStream) const override;
  // The drawing at the bitmap's size.
  bool AssignToBitmap(platform::vcl::TBitmap& aBitmap) const override;

  // Unicode text (format 13) only; a zero handle or another format
  // changes nothing. The text is read within the block.
  void LoadFromClipboardFormat(uint16_t aFormat, platform::gdi::HGLOBAL aData);
  // The text as a new block, handed to the clipboard.
  void SaveToClipboardFormat(uint16_t& aFormat, platform::gdi::HGLOBAL& aData) const;

  // The buffer (owned by the graphic).
  platform::vcl::TBitmap* GetBitmap() const { return FBitmap.get(); }

  // Pointer input in the graphic's area, as the view takes it.
  bool DoMouseDown(TMouseButton aButton, TShiftState aShift, float aClientX, float aClientY, float aScreenX,
                   float aScreenY);
  bool DoMouseMove(TShiftState aShift, float aClientX, float aClientY, float aScreenX, float aScreenY);
  bool DoMouseUp(TMouseButton aButton, TShiftState aShift, float aClientX, float aClientY, float aScreenX,
                 float aScreenY);

 protected:
  void DoViewInvalidate() override {}
  bool DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) override;
  // The view's size becomes the document's.
  void DoAfterParse() override;

 private:
  void CreateRoot();
  // New text: a fresh root parses it when it is next needed.
  void TextLoaded(const platform::rtl::TStringList& aLines);
  // Renders into the buffer at aRect's size when needed.
  void UpdateBitmap(const platform::vcl::TRect& aRect);
  // A pending parse now (sizes are read from const operations).
  void ParseNow() const;

  RefPtr<platform::vcl::TBitmap> FBitmap;
  bool FNeedsSize = false;
};

}  // namespace vekt::vcl
