/*
 * Keeps a list of equally sized pictures, each in its own bitmap with an optional one-bit mask,
 * and draws them with masking, tinting and greying. Images added, inserted or replaced pass
 * through MakeImage, which cuts out one tile and converts it to the list's colour depth. DoDraw
 * builds a temporary premultiplied 32-bit picture from a stored entry and gives that to the
 * canvas. Mutators report through Change, and BeginUpdate and EndUpdate gather those reports into
 * one OnChange.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <cstring>

namespace vekt::platform::vcl {

namespace {

// Copies the four raw bytes of a pixel, so it suits 32-bit bitmaps only, and the caller keeps the
// coordinates in range. memcpy avoids reading the byte buffer through a pointer of another type.
uint32_t ReadPremultiplied(const TBitmap& aBitmap, int aX, int aY) {
  uint32_t v;
  std::memcpy(&v, aBitmap.ScanLine(aY) + aX * 4, 4);
  return v;
}

void WritePremultiplied(TBitmap& aBitmap, int aX, int aY, uint32_t aValue) {
  std::memcpy(aBitmap.ScanLine(aY) + aX * 4, &aValue, 4);
}

uint32_t ColorRGB(TColor aColor) {
  const TColor rgb = ColorToRGB(aColor);
  // A TColor has red in its low byte while the pixels here have blue there, so the channels are
  // swapped: 0x0000FF, pure red, becomes 0xFF0000. ColorToRGB comes first to turn system colours
  // into real ones.
  return uint32_t(GetRValue(rgb)) << 16 | uint32_t(GetGValue(rgb)) << 8 | GetBValue(rgb);
}

}  // namespace

TPixelFormat ColorDepthPixelFormat(TColorDepth aDepth) {
  switch (aDepth) {
    case cdDefault:
    case cd4Bit: return pf4bit;
    case cd8Bit: return pf8bit;
    case cd16Bit: return pf16bit;
    case cd24Bit: return pf24bit;
    default: return pf32bit;
  }
}

TCustomImageList::TCustomImageList() = default;

TCustomImageList::TCustomImageList(int aWidth, int aHeight) { SetSize(aWidth, aHeight); }

void TCustomImageList::SetSize(int aWidth, int aHeight) {
  // Sizes from 1 to 32768 pass. The lower limit also keeps the division by FWidth in Add valid.
  if (aWidth < 1 || aHeight < 1 || aWidth > 32768 || aHeight > 32768)
    throw EInvalidOperation("Invalid image size");
  // Setting the same size keeps the images; a real change discards them all, because each stored
  // bitmap has the list's size.
  if (aWidth == FWidth && aHeight == FHeight) return;
  FWidth = aWidth;
  FHeight = aHeight;
  FImages.clear();
  Change();
}

void TCustomImageList::CheckIndex(int aIndex, const char* aMessage) const {
  if (aIndex < 0 || aIndex >= GetCount()) throw EInvalidOperation(aMessage);
}

// Cuts the tile that starts at column aLeft out of the source, and out of the mask at the same
// place, so a mask strip must be laid out like its image strip.
TCustomImageList::TImage TCustomImageList::MakeImage(const TBitmap& aSource, int aLeft, const TBitmap* aMask) const {
  TImage result;
  result.Image = rtl::MakeRef<TBitmap>();
  TBitmap& image = *result.Image;
  const TPixelFormat format = ColorDepthPixelFormat(FColorDepth);
  image.SetPixelFormat(format);
  if (format == pf32bit) image.SetAlphaFormat(afPremultiplied);
  image.SetSize(FWidth, FHeight);
  // 32-bit sources other than straight-alpha ones hold premultiplied
  // colour (the way rendered pictures come); their bytes are kept.
  const bool copyBytes =
      format == pf32bit && aSource.GetPixelFormat() == pf32bit && aSource.GetAlphaFormat() != afDefined;
  // A source smaller than the tile fills only its top left part: 10 columns of source in a 16-wide
  // tile write columns 0 to 9.
  const int width = std::min(FWidth, aSource.GetWidth() - aLeft), height = std::min(FHeight, aSource.GetHeight());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (copyBytes)
        WritePremultiplied(image, x, y, ReadPremultiplied(aSource, aLeft + x, y));
      else
        image.SetPixelARGB(x, y, aSource.GetPixelARGB(aLeft + x, y));
    }
  // An empty mask bitmap counts as no mask, leaving result.Mask null.
  if (aMask && !aMask->GetEmpty()) {
    result.Mask = rtl::MakeRef<TBitmap>();
    TBitmap& mask = *result.Mask;
    mask.SetPixelFormat(pf1bit);
    mask.SetSize(FWidth, FHeight);
    const int mw = std::min(FWidth, aMask->GetWidth() - aLeft), mh = std::min(FHeight, aMask->GetHeight());
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x)
        if ((aMask->GetPixelARGB(aLeft + x, y) & 0xFFFFFF) == 0xFFFFFF) mask.SetPixelARGB(x, y, 0xFFFFFFFFu);
  }
  return result;
}

int TCustomImageList::Add(const TBitmap* aImage, const TBitmap* aMask) {
  if (!aImage || aImage->GetEmpty()) throw EInvalidOperation("Failed to read ImageList data from stream");
  const int first = GetCount();
  // A wide bitmap is taken as a strip of tiles: 50 columns at width 16 give 3 images and the last
  // 2 columns are dropped. A bitmap narrower than one tile still gives one image.
  const int pieces = std::max(1, aImage->GetWidth() / FWidth);
  for (int i = 0; i < pieces; ++i) FImages.push_back(MakeImage(*aImage, i * FWidth, aMask));
  Change();
  // The index of the first new image; the others follow it directly.
  return first;
}

int TCustomImageList::AddMasked(const TBitmap* aImage, TColor aMaskColor) {
  // Add makes the same check, but the source is already dereferenced here to build the mask.
  if (!aImage || aImage->GetEmpty()) throw EInvalidOperation("Failed to read ImageList data from stream");
  auto mask = rtl::MakeRef<TBitmap>();
  mask->Assign(*aImage);
  // The brush colour has to be in place before the switch to monochrome, which turns the copy into
  // the mask handed to Add.
  mask->GetCanvas().Brush().SetColor(aMaskColor);
  mask->SetMonochrome(true);
  return Add(aImage, mask.get());
}

void TCustomImageList::Insert(int aIndex, const TBitmap* aImage, const TBitmap* aMask) {
  // An index equal to the count is allowed and appends. Unlike Add, this takes only the tile at
  // the left edge, however wide the bitmap is.
  if (aIndex < 0 || aIndex > GetCount()) throw EInvalidOperation("Invalid ImageList Index");
  if (!aImage || aImage->GetEmpty()) throw EInvalidOperation("Failed to read ImageList data from stream");
  FImages.insert(FImages.begin() + aIndex, MakeImage(*aImage, 0, aMask));
  Change();
}

void TCustomImageList::Replace(int aIndex, const TBitmap* aImage, const TBitmap* aMask) {
  CheckIndex(aIndex, "Failed to replace image");
  if (!aImage || aImage->GetEmpty()) throw EInvalidOperation("Failed to replace image");
  FImages[size_t(aIndex)] = MakeImage(*aImage, 0, aMask);
  Change();
}

void TCustomImageList::Move(int aCurIndex, int aNewIndex) {
  CheckIndex(aCurIndex, "Invalid ImageList Index");
  CheckIndex(aNewIndex, "Invalid ImageList Index");
  if (aCurIndex == aNewIndex) return;
  TImage moving = std::move(FImages[size_t(aCurIndex)]);
  FImages.erase(FImages.begin() + aCurIndex);
  // The new index is the final position, counted after the removal: moving 0 to 2 in A B C gives B
  // C A.
  FImages.insert(FImages.begin() + aNewIndex, std::move(moving));
  Change();
}

void TCustomImageList::Delete(int aIndex) {
  // Index -1 stands for the whole list; other invalid indexes throw.
  if (aIndex == -1) {
    Clear();
    return;
  }
  CheckIndex(aIndex, "Invalid ImageList Index");
  FImages.erase(FImages.begin() + aIndex);
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  Change();
}

// Hands out a copy through Assign and reports a bad index by returning false, where the editing
// methods throw.
bool TCustomImageList::GetBitmap(int aIndex, TBitmap* aImage) const {
  if (!aImage || aIndex < 0 || aIndex >= GetCount()) return false;
  aImage->Assign(*FImages[size_t(aIndex)].Image);
  return true;
}

// Null means either a bad index or an image without a mask. The pointer still belongs to the list,
// so it shouldn't be kept across changes to it.
const TBitmap* TCustomImageList::GetMask(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount()) return nullptr;
  return FImages[size_t(aIndex)].Mask.get();
}

void TCustomImageList::Draw(TCanvas& aCanvas, int aX, int aY, int aIndex, bool aEnabled) {
  Draw(aCanvas, aX, aY, aIndex, FDrawingStyle, FImageType, aEnabled);
}

void TCustomImageList::Draw(TCanvas& aCanvas, int aX, int aY, int aIndex, TDrawingStyle aStyle,
                            TImageType aImageType, bool aEnabled) {
  // Drawing a missing image is silently skipped. DoDraw indexes FImages without a check of its own
  // and depends on this one.
  if (aIndex < 0 || aIndex >= GetCount()) return;
  DoDraw(aIndex, aCanvas, aX, aY, aStyle, aImageType, aEnabled);
}

void TCustomImageList::DoDraw(int aIndex, TCanvas& aCanvas, int aX, int aY, TDrawingStyle aStyle,
                              TImageType aImageType, bool aEnabled) {
  const TImage& entry = FImages[size_t(aIndex)];
  // The mask is drawn as it is, so style, blend colour and the enabled flag have no effect on it.
  if (aImageType == itMask) {
    if (entry.Mask) aCanvas.Draw(aX, aY, entry.Mask.get());
    return;
  }
  // The image as premultiplied pixels with every effect applied, blended
  // onto the canvas.
  auto picture = rtl::MakeRef<TBitmap>();
  picture->SetPixelFormat(pf32bit);
  picture->SetAlphaFormat(afPremultiplied);
  picture->SetSize(FWidth, FHeight);
  const TBitmap& image = *entry.Image;
  const bool premultiplied = image.GetPixelFormat() == pf32bit;
  const bool masked = FMasked && entry.Mask;
  // Masked pixels become transparent if there is no background colour or the style asks for it;
  // otherwise they take the opaque background colour.
  const bool clearBackground = FBkColor == clNone || aStyle == dsTransparent;
  const uint32_t background = 0xFF000000u | ColorRGB(FBkColor);
  const bool blend = (aStyle == dsFocus || aStyle == dsSelected) && FBlendColor != clNone;
  // Weights out of 256: a selected image takes half of the blend colour, a focused one a quarter.
  const uint32_t blendFactor = aStyle == dsSelected ? 128 : 64;
  const uint32_t blendRGB = ColorRGB(FBlendColor);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      // Images of lower depth are treated as fully opaque, so their alpha byte is forced to 255.
      uint32_t p = premultiplied ? ReadPremultiplied(image, x, y) : image.GetPixelARGB(x, y) | 0xFF000000u;
      if (masked && (entry.Mask->GetPixelARGB(x, y) & 0xFFFFFF) == 0xFFFFFF) p = clearBackground ? 0 : background;
      // Read after masking, so a pixel just cleared has alpha 0 and is left out of the tinting
      // below.
      const uint32_t a = p >> 24;
      if (!aEnabled) {
        // Grey, half as opaque.
        const uint32_t grey = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        // Colour is halved along with alpha, since premultiplied channels must not exceed it.
        // Opaque 100, 150, 200 gives grey 14050 / 100 = 140, stored as alpha 127 and 70 in each
        // channel.
        p = (a / 2) << 24 | (grey / 2) << 16 | (grey / 2) << 8 | (grey / 2);
      } else if (blend && a) {
        auto mix = [&](int aShift) {
          // The blend colour is scaled by the pixel's alpha first, to be premultiplied like the
          // pixel it mixes with. For an opaque pixel with channel 200 and blend channel 100, the
          // selected style gives (200 * 128 + 100 * 128) >> 8 = 150, the focused one 175.
          const uint32_t c = (p >> aShift) & 0xFF, target = ((blendRGB >> aShift) & 0xFF) * a / 255;
          return ((c * (256 - blendFactor) + target * blendFactor) >> 8) << aShift;
        };
        p = a << 24 | mix(16) | mix(8) | mix(0);
      }
      WritePremultiplied(*picture, x, y, p);
    }
  aCanvas.Draw(aX, aY, picture.get());
}

void TCustomImageList::SetBkColor(TColor aValue) {
  if (FBkColor == aValue) return;
  FBkColor = aValue;
  Change();
}

void TCustomImageList::SetBlendColor(TColor aValue) {
  if (FBlendColor == aValue) return;
  FBlendColor = aValue;
  Change();
}

void TCustomImageList::SetColorDepth(TColorDepth aValue) {
  if (FColorDepth == aValue) return;
  FColorDepth = aValue;
  // FColorDepth is already new here, as MakeImage reads it. Each image is fully rebuilt from its
  // stored version before that is replaced, so colours lost at a low depth don't return when the
  // depth is raised again.
  for (TImage& entry : FImages) entry = MakeImage(*entry.Image, 0, entry.Mask.get());
  Change();
}

void TCustomImageList::SetMasked(bool aValue) {
  if (FMasked == aValue) return;
  FMasked = aValue;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle aValue) {
  if (FDrawingStyle == aValue) return;
  FDrawingStyle = aValue;
  Change();
}

void TCustomImageList::SetImageType(TImageType aValue) {
  if (FImageType == aValue) return;
  FImageType = aValue;
  Change();
}

void TCustomImageList::BeginUpdate() { ++FUpdateCount; }

void TCustomImageList::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  // Only the outermost EndUpdate reports, and only if something changed: two nested BeginUpdate
  // calls with three changes inside give a single OnChange at the second EndUpdate.
  if (FUpdateCount == 0 && FChanged) {
    // Cleared before the handler runs, so a change the handler makes in an update block of its own
    // is recorded afresh.
    FChanged = false;
    DoChange();
  }
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  DoChange();
}

void TCustomImageList::DoChange() {
  if (OnChange) OnChange(this);
}

void TCustomImageList::Assign(const TCustomImageList& aSource) {
  // Without this, clearing FImages below would empty the source as well.
  if (&aSource == this) return;
  BeginUpdate();
  // Fields are copied directly, not through the setters, which would notify one by one and convert
  // or discard images on the way.
  FWidth = aSource.FWidth;
  FHeight = aSource.FHeight;
  FBkColor = aSource.FBkColor;
  FBlendColor = aSource.FBlendColor;
  FColorDepth = aSource.FColorDepth;
  FMasked = aSource.FMasked;
  FAllocBy = aSource.FAllocBy;
  FShareImages = aSource.FShareImages;
  FDrawingStyle = aSource.FDrawingStyle;
  FImageType = aSource.FImageType;
  FImages.clear();
  for (const TImage& entry : aSource.FImages) {
    TImage copy;
    // Each bitmap is duplicated, so later edits to one list don't show in the other.
    copy.Image = rtl::MakeRef<TBitmap>();
    copy.Image->Assign(*entry.Image);
    if (entry.Mask) {
      copy.Mask = rtl::MakeRef<TBitmap>();
      copy.Mask->Assign(*entry.Mask);
    }
    FImages.push_back(std::move(copy));
  }
  Change();
  EndUpdate();
}

bool TDragImageList::SetDragImage(int aIndex, int aHotSpotX, int aHotSpotY) {
  // A bad index returns false and leaves the earlier drag image and hot spot as they were.
  if (aIndex < 0 || aIndex >= GetCount()) return false;
  FDragIndex = aIndex;
  FHotSpot = {aHotSpotX, aHotSpotY};
  return true;
}

}  // namespace vekt::platform::vcl
