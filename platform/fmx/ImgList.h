#pragma once
// The toolkit's multi-resolution image list. Its images are not stored one
// by one: the Source collection holds named multi-resolution bitmaps (a base
// size and one bitmap item per scale), and each item of Destination is one
// image made of layers, each cutting a rectangle, given in base units, out
// of a source. Drawing an image picks the bitmap item that fits the scale
// asked for and cuts the layer's rectangle out of it.
//
// A bitmap item's bitmap keeps its own pixel memory rather than one cairo
// surface, so a sheet may be taller or wider than cairo's 32767 pixels (an
// image list of many large icons); only the cut-out pieces become surfaces.
// Its memory is bounded instead.
//
// Source and Destination are collections of the runtime library, so form
// files store them: a source's name, base size and bitmap items (each its
// Scale and its pixels as "PNG"), a destination's layers (each its Name and
// SourceRect).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Types.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"

namespace vekt::platform::fmx {

class TCanvas;

// Pixels of a bitmap item: premultiplied B, G, R, A, rows top down.
class TBitmapOfItem {
 public:
  // The most pixel memory one bitmap item may hold.
  static constexpr int64_t kMaxBytes = int64_t{1} << 30;
  // Raises rtl::EArgumentException for negative sizes or sizes past
  // kMaxBytes, naming the size.
  static void CheckSize(int64_t aWidth, int64_t aHeight);

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  bool IsEmpty() const noexcept { return FWidth == 0 || FHeight == 0; }
  bool SamePixels(const TBitmapOfItem& aOther) const noexcept {
    return FWidth == aOther.FWidth && FHeight == aOther.FHeight && FPixels == aOther.FPixels;
  }
  // Resizes and clears to transparent; checks first, so a refused size
  // leaves the bitmap as it was.
  void SetSize(int aWidth, int aHeight);
  float BitmapScale() const noexcept { return FBitmapScale; }
  void SetBitmapScale(float aScale) noexcept;

  // Copies aSource's rectangle (x, y, w, h) to (aX, aY), clipped to both,
  // replacing what was there. aSource may be this bitmap only when the
  // rectangles do not overlap.
  void CopyFrom(const TBitmapOfItem& aSource, int aX, int aY, int aWidth, int aHeight, int aToX, int aToY);
  // The whole of aSource at (aX, aY), clipped, replacing what was there.
  void CopyFrom(TBitmap& aSource, int aToX, int aToY);
  void ClearRect(int aX, int aY, int aWidth, int aHeight);
  // Inserts aCount transparent rows before row aAt, or deletes aCount rows
  // from aAt, moving the rows below in place (no copy of the bitmap).
  // Positions are clamped to the bitmap; growing past kMaxBytes raises.
  void InsertRows(int aAt, int aCount);
  void DeleteRows(int aAt, int aCount);
  // aTarget becomes the rectangle (x, y, w, h) clipped to this bitmap;
  // empty when nothing is left.
  void CopyTo(int aX, int aY, int aWidth, int aHeight, TBitmap& aTarget) const;

  void Assign(const TBitmapSurface& aSurface);
  // Raises for sheets past the surfaces' limits.
  void AssignTo(TBitmapSurface& aSurface) const;
  // Straight ARGB of one pixel (0 outside).
  TAlphaColor Pixel(int aX, int aY) const;
  const uint8_t* Scanline(int aY) const noexcept { return FPixels.data() + static_cast<size_t>(aY) * Pitch(); }
  uint8_t* Scanline(int aY) noexcept { return FPixels.data() + static_cast<size_t>(aY) * Pitch(); }
  size_t Pitch() const noexcept { return static_cast<size_t>(FWidth) * 4; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  float FBitmapScale = 1;
  std::vector<uint8_t> FPixels;
};

// A collection of the runtime library holding T items, with the item type's
// accessors. Index checks raise rtl::EListError.
template <class T>
class TImageListCollection : public rtl::TOwnedCollection {
 public:
  explicit TImageListCollection(rtl::TPersistent* aOwner) : rtl::TOwnedCollection(aOwner, rtl::CollectionItemsOf<T>()) {}
  int Count() const noexcept { return GetCount(); }
  T& Items(int aIndex) const { return static_cast<T&>(*GetItem(aIndex)); }
  T& Add() { return static_cast<T&>(*rtl::TCollection::Add()); }
};

class TBitmapItem : public rtl::TCollectionItem {
 public:
  explicit TBitmapItem(rtl::TCollection& aCollection) : rtl::TCollectionItem(aCollection) {}
  std::string ClassName() const override { return "TBitmapItem"; }
  float Scale() const noexcept { return FScale; }
  // Scales that are not finite and above 0 are refused
  // (rtl::EArgumentException).
  void SetScale(float aScale);
  TBitmapOfItem& Bitmap() noexcept { return FBitmap; }
  const TBitmapOfItem& Bitmap() const noexcept { return FBitmap; }
  void Assign(const rtl::TPersistent* aSource) override;

  // Scale, and the pixels as "PNG" (straight alpha, read back into the
  // codecs' bounds). A scale read that is not usable marks the item, and
  // its bitmap drops it once all items are read.
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;
  void DefineProperties(rtl::TFiler& aFiler) override;
  bool GetScaleRefused() const noexcept { return FScaleRefused; }

 private:
  float FScale = 1;
  bool FScaleRefused = false;
  TBitmapOfItem FBitmap;
};

// A base size in whole units and one bitmap item per scale.
class TMultiResBitmap : public TImageListCollection<TBitmapItem> {
 public:
  // Form files store base sides up to this.
  static constexpr int kMaxStoredSide = 16384;

  explicit TMultiResBitmap(rtl::TPersistent* aOwner = nullptr) : TImageListCollection<TBitmapItem>(aOwner) {}
  std::string ClassName() const override { return "TMultiResBitmap"; }
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  // Negative sizes count as 0.
  void SetWidth(int aValue) noexcept { FWidth = aValue > 0 ? aValue : 0; }
  void SetHeight(int aValue) noexcept { FHeight = aValue > 0 ? aValue : 0; }
  // The item of the scale asked for, else the one of the smallest scale
  // above it, else the one of the largest scale; null without items.
  const TBitmapItem* ItemByScale(float aScale) const;
  // Width, Height and the bitmap items as "Items".
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;

 protected:
  // Drops the items read with a scale that is not usable, one logged line
  // each.
  void Update(rtl::TCollectionItem* aItem) override;

 private:
  int FWidth = 0;
  int FHeight = 0;
};

class TCustomSourceItem : public rtl::TCollectionItem {
 public:
  explicit TCustomSourceItem(rtl::TCollection& aCollection)
      : rtl::TCollectionItem(aCollection), FMultiResBitmap(this) {}
  std::string ClassName() const override { return "TCustomSourceItem"; }
  std::string GetDisplayName() const override { return Name; }
  std::string Name;
  TMultiResBitmap& MultiResBitmap() noexcept { return FMultiResBitmap; }
  const TMultiResBitmap& MultiResBitmap() const noexcept { return FMultiResBitmap; }
  void Assign(const rtl::TPersistent* aSource) override;
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;

 private:
  TMultiResBitmap FMultiResBitmap;
};

class TLayer : public rtl::TCollectionItem {
 public:
  explicit TLayer(rtl::TCollection& aCollection) : rtl::TCollectionItem(aCollection) {}
  std::string ClassName() const override { return "TLayer"; }
  std::string Name;
  // In the source's base units.
  TRectF SourceRect;
  void Assign(const rtl::TPersistent* aSource) override;
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;
};

class TCustomDestinationItem : public rtl::TCollectionItem {
 public:
  explicit TCustomDestinationItem(rtl::TCollection& aCollection) : rtl::TCollectionItem(aCollection), Layers(this) {}
  std::string ClassName() const override { return "TCustomDestinationItem"; }
  TImageListCollection<TLayer> Layers;
  TLayer& AddLayer(const std::string& aName, const TRectF& aSourceRect);
  void Assign(const rtl::TPersistent* aSource) override;
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;
};

using TSourceCollection = TImageListCollection<TCustomSourceItem>;
using TDestinationCollection = TImageListCollection<TCustomDestinationItem>;

class TCustomImageList;

// Follows one image of a list for a control: the list tells its links of
// every change and of its end, so a link never points at a list that went.
class TImageLink {
 public:
  TImageLink() = default;
  ~TImageLink();
  TImageLink(const TImageLink&) = delete;
  TImageLink& operator=(const TImageLink&) = delete;

  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* aValue);
  int ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int aValue);
  // The list, the index or the list's images changed, or the list went.
  std::function<void()> OnChange;

 private:
  friend class TCustomImageList;
  void Change() const;

  TCustomImageList* FImages = nullptr;
  int FImageIndex = -1;
};

class TCustomImageList : public rtl::TComponent {
 public:
  TCustomImageList();
  ~TCustomImageList() override;

  std::string ClassName() const override { return "TCustomImageList"; }
  // Source and Destination.
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;
  // The images read are new: the change is announced.
  void Loaded() override;

  TSourceCollection& Source() noexcept { return FSource; }
  const TSourceCollection& Source() const noexcept { return FSource; }
  TDestinationCollection& Destination() noexcept { return FDestination; }
  const TDestinationCollection& Destination() const noexcept { return FDestination; }
  // The number of images: one per destination.
  int Count() const noexcept { return FDestination.Count(); }
  // The source named aName (letter case ignored); null when none is.
  const TCustomSourceItem* SourceByName(const std::string& aName) const;

  // Draws image aIndex into aRect of aCanvas, from the bitmap item that
  // fits the rectangle at the canvas's scale; false when there is nothing
  // to draw. Each layer's rectangle is clipped to its bitmap.
  bool Draw(TCanvas& aCanvas, const TRectF& aRect, int aIndex, float aOpacity = 1);
  // Image aIndex as a bitmap of that size (kept until ClearCache); null
  // for an index out of range, an empty size or an image with nothing to
  // draw.
  TBitmap* Bitmap(int aWidth, int aHeight, int aIndex);
  // Drops the kept bitmaps of image aIndex, or of every image for -1.
  void ClearCache(int aIndex = -1);

  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const noexcept { return FUpdateCount; }
  // The images changed: raised at once, or at the outermost EndUpdate.
  void Change();

  std::function<void(TCustomImageList&)> OnChange;
  // After OnChange and the links heard of the change.
  std::function<void(TCustomImageList&)> OnChanged;

 protected:
  // Clears the cache and raises OnChange.
  virtual void DoChange();

 private:
  friend class TImageLink;
  // The layers of image aIndex drawn into aTarget's canvas at aRect.
  bool DrawLayers(TCanvas& aCanvas, const TRectF& aRect, int aIndex, float aOpacity, float aScale);

  TSourceCollection FSource;
  TDestinationCollection FDestination;
  int FUpdateCount = 0;
  bool FChangePending = false;
  std::map<std::pair<int, std::pair<int, int>>, std::unique_ptr<TBitmap>> FCache;
  std::vector<TImageLink*> FLinks;
};

}  // namespace vekt::platform::fmx
