#pragma once
// Image lists: images of one size, each with an optional mask, drawn by
// index. Images are kept in the pixel format of the list's colour depth;
// 32-bit images hold premultiplied colour and blend when drawn, others use
// their mask (white: transparent) when the list is masked.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"
#include "platform/vcl/Bitmap.h"

namespace vekt::platform::vcl {

class EInvalidOperation : public rtl::Exception {
  using Exception::Exception;
};

enum TDrawingStyle : uint8_t { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType : uint8_t { itImage, itMask };
enum TColorDepth : uint8_t { cdDefault, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };

// The pixel format images of a colour depth are kept in.
TPixelFormat ColorDepthPixelFormat(TColorDepth aDepth);

using rtl::TNotifyEvent;

class TCustomImageList : public rtl::TComponent {
 public:
  TCustomImageList();
  TCustomImageList(int aWidth, int aHeight);

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  // A new size drops the images (they were made for the old one).
  void SetWidth(int aValue) { SetSize(aValue, FHeight); }
  void SetHeight(int aValue) { SetSize(FWidth, aValue); }
  virtual void SetSize(int aWidth, int aHeight);
  int GetCount() const { return static_cast<int>(FImages.size()); }

  // Adds the image (a strip wider than the list adds one image per list
  // width) and its mask (null: none); answers the first new index.
  int Add(const TBitmap* aImage, const TBitmap* aMask);
  // Adds the image with a mask of the pixels of aMaskColor.
  int AddMasked(const TBitmap* aImage, TColor aMaskColor);
  void Insert(int aIndex, const TBitmap* aImage, const TBitmap* aMask);
  // Raises EInvalidOperation "Failed to replace image" outside the list.
  void Replace(int aIndex, const TBitmap* aImage, const TBitmap* aMask);
  // Moves image aCurIndex to aNewIndex, shifting those in between.
  void Move(int aCurIndex, int aNewIndex);
  // -1 clears the list; raises EInvalidOperation "Invalid ImageList Index"
  // for another index outside it.
  void Delete(int aIndex);
  virtual void Clear();
  // Copies image aIndex (32 bits, premultiplied, for a 32-bit list) into
  // aImage; false outside the list.
  bool GetBitmap(int aIndex, TBitmap* aImage) const;
  // The mask of image aIndex; null when it has none.
  const TBitmap* GetMask(int aIndex) const;

  // Draws with the list's DrawingStyle and ImageType.
  void Draw(TCanvas& aCanvas, int aX, int aY, int aIndex, bool aEnabled = true);
  void Draw(TCanvas& aCanvas, int aX, int aY, int aIndex, TDrawingStyle aStyle, TImageType aImageType,
            bool aEnabled = true);

  TColor GetBkColor() const { return FBkColor; }
  void SetBkColor(TColor aValue);
  TColor GetBlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor aValue);
  TColorDepth GetColorDepth() const { return FColorDepth; }
  // Converts the images to the new depth.
  void SetColorDepth(TColorDepth aValue);
  bool GetMasked() const { return FMasked; }
  void SetMasked(bool aValue);
  int GetAllocBy() const { return FAllocBy; }
  void SetAllocBy(int aValue) { FAllocBy = aValue; }
  bool GetShareImages() const { return FShareImages; }
  void SetShareImages(bool aValue) { FShareImages = aValue; }
  TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle aValue);
  TImageType GetImageType() const { return FImageType; }
  void SetImageType(TImageType aValue);

  // Changes between BeginUpdate and the outermost EndUpdate raise
  // OnChange once, at the end.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int GetUpdateCount() const { return FUpdateCount; }
  // Raises OnChange now, or at the end of the update bracket.
  void Change();

  // Copies the settings and the images.
  virtual void Assign(const TCustomImageList& aSource);

  TNotifyEvent OnChange;

 protected:
  virtual void DoChange();
  // Draws one image; descendants may draw it themselves.
  virtual void DoDraw(int aIndex, TCanvas& aCanvas, int aX, int aY, TDrawingStyle aStyle, TImageType aImageType,
                      bool aEnabled);

 private:
  struct TImage {
    rtl::RefPtr<TBitmap> Image;
    rtl::RefPtr<TBitmap> Mask;
  };
  TImage MakeImage(const TBitmap& aSource, int aLeft, const TBitmap* aMask) const;
  void CheckIndex(int aIndex, const char* aMessage) const;

  int FWidth = 16, FHeight = 16;
  std::vector<TImage> FImages;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TColorDepth FColorDepth = cdDefault;
  bool FMasked = true;
  int FAllocBy = 4;
  bool FShareImages = false;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  int FUpdateCount = 0;
  bool FChanged = false;
};

// An image list that can also show one of its images while dragging.
class TDragImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
  // The image shown while dragging and the point of it under the mouse;
  // false for an index outside the list.
  bool SetDragImage(int aIndex, int aHotSpotX, int aHotSpotY);
  int GetDragIndex() const { return FDragIndex; }
  TPoint GetHotSpot() const { return FHotSpot; }

 private:
  int FDragIndex = -1;
  TPoint FHotSpot;
};

}  // namespace vekt::platform::vcl
