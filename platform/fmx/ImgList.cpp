/*
 * Cuts images out of scaled bitmap sheets, draws them on a canvas, and streams the sheets through
 * form files as PNG. A draw goes from a destination's layers by name to a source, from there to
 * the bitmap item whose scale fits, and then copies a clipped piece of its pixels to the canvas.
 * Bitmaps rendered on request stay in a cache owned by the list. Whoever changes the images has to
 * let Change run, at once or through the last EndUpdate, because that empties the cache before the
 * handlers and links are told.
 */
#include "platform/fmx/ImgList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <utility>

#include "platform/fmx/Canvas.h"
#include "platform/codecs/ImageCodecs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"

namespace vekt::platform::fmx {

// The bounds on each side come first so that the product cannot overflow: at most 2^29 * 2^31 * 4
// = 2^62, which fits 64 bits. 16384 x 16384 takes exactly 2^30 bytes and passes; one more row is
// refused. Zero sides pass.
void TBitmapOfItem::CheckSize(int64_t aWidth, int64_t aHeight) {
  if (aWidth < 0 || aHeight < 0 || aWidth > INT32_MAX / 4 || aHeight > INT32_MAX ||
      aWidth * aHeight * 4 > kMaxBytes)
    throw rtl::EArgumentException("Image list bitmap too large: " + std::to_string(aWidth) + " x " +
                                  std::to_string(aHeight) + " pixels");
}

void TBitmapOfItem::SetSize(int aWidth, int aHeight) {
  CheckSize(aWidth, aHeight);
  // The new memory is allocated before any field changes, so a failed allocation also leaves the
  // old pixels and size in place.
  std::vector<uint8_t> pixels(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight) * 4, 0);
  FPixels.swap(pixels);
  FWidth = aWidth;
  FHeight = aHeight;
}

void TBitmapOfItem::SetBitmapScale(float aScale) noexcept {
  // Unusable scales are ignored and the old one stays, unlike TBitmapItem::SetScale, which raises.
  if (std::isfinite(aScale) && aScale > 0) FBitmapScale = aScale;
}

namespace {

// Clips a copy of (x, y, w, h) at (toX, toY) to a source and a target of
// the given sizes; false when nothing is left.
bool ClipCopy(int aSourceW, int aSourceH, int aTargetW, int aTargetH, int& aX, int& aY, int& aW, int& aH, int& aToX,
              int& aToY) {
  // Sums are done in 64 bits, since a position plus a size near the int limits would overflow.
  // Cutting a negative start on one side moves the start on the other by the same amount, which
  // keeps source and target pixels paired. With a source 10 wide, a target 6 wide, x = -2, w = 8
  // and toX = 1, the first step gives x = 0, w = 6, tx = 3, and the target's edge then cuts w to
  // 3.
  int64_t x = aX, y = aY, w = aW, h = aH, tx = aToX, ty = aToY;
  if (x < 0) { w += x; tx -= x; x = 0; }
  if (y < 0) { h += y; ty -= y; y = 0; }
  if (tx < 0) { w += tx; x -= tx; tx = 0; }
  if (ty < 0) { h += ty; y -= ty; ty = 0; }
  w = std::min({w, int64_t{aSourceW} - x, int64_t{aTargetW} - tx});
  h = std::min({h, int64_t{aSourceH} - y, int64_t{aTargetH} - ty});
  // A start past the right or bottom edge makes the size negative here, so this test covers it
  // too. The caller's values are written only on success.
  if (w <= 0 || h <= 0) return false;
  aX = int(x), aY = int(y), aW = int(w), aH = int(h), aToX = int(tx), aToY = int(ty);
  return true;
}

}  // namespace

void TBitmapOfItem::CopyFrom(const TBitmapOfItem& aSource, int aX, int aY, int aWidth, int aHeight, int aToX,
                             int aToY) {
  if (!ClipCopy(aSource.FWidth, aSource.FHeight, FWidth, FHeight, aX, aY, aWidth, aHeight, aToX, aToY)) return;
  // Rows go top down, and memmove copes with overlap only inside one row. Copying onto overlapping
  // rows further down would read rows already replaced, hence the rule on overlap for callers.
  for (int row = 0; row < aHeight; ++row)
    std::memmove(Scanline(aToY + row) + size_t(aToX) * 4, aSource.Scanline(aY + row) + size_t(aX) * 4,
                 size_t(aWidth) * 4);
}

void TBitmapOfItem::CopyFrom(TBitmap& aSource, int aToX, int aToY) {
  int x = 0, y = 0, w = aSource.Width(), h = aSource.Height();
  // Clipping comes before Map, so no mapping is opened when there is nothing to copy; each path
  // after a successful Map must reach Unmap.
  if (!ClipCopy(aSource.Width(), aSource.Height(), FWidth, FHeight, x, y, w, h, aToX, aToY)) return;
  TBitmapData data;
  if (!aSource.Map(TMapAccess::Read, data)) return;
  // The mapped pitch may be wider than the pixels of a row, so the rows cannot be copied as one
  // block.
  for (int row = 0; row < h; ++row)
    std::memcpy(Scanline(aToY + row) + size_t(aToX) * 4, data.Data + size_t(y + row) * data.Pitch + size_t(x) * 4,
                size_t(w) * 4);
  aSource.Unmap(data);
}

void TBitmapOfItem::ClearRect(int aX, int aY, int aWidth, int aHeight) {
  // The bitmap serves as source and target at the same position, which turns ClipCopy into a plain
  // clip to the bounds. In a bitmap 5 wide, x = -3 with width 10 becomes x = 0 with width 5.
  int toX = aX, toY = aY;
  if (!ClipCopy(FWidth, FHeight, FWidth, FHeight, aX, aY, aWidth, aHeight, toX, toY)) return;
  for (int row = 0; row < aHeight; ++row) std::memset(Scanline(aY + row) + size_t(aX) * 4, 0, size_t(aWidth) * 4);
}

void TBitmapOfItem::InsertRows(int aAt, int aCount) {
  if (aCount <= 0) return;
  // Checked in 64 bits and before anything moves, so a refused growth leaves the bitmap untouched.
  CheckSize(FWidth, int64_t{FHeight} + aCount);
  aAt = std::clamp(aAt, 0, FHeight);
  const size_t pitch = Pitch();
  FPixels.resize(FPixels.size() + size_t(aCount) * pitch);
  // The tail must move before the gap is cleared, or its rows would be lost. With 5 rows,
  // inserting 3 at row 2 moves rows 2 to 4 to 5 to 7; rows 2 to 4 still hold old pixels until the
  // memset.
  std::memmove(FPixels.data() + size_t(aAt + aCount) * pitch, FPixels.data() + size_t(aAt) * pitch,
               size_t(FHeight - aAt) * pitch);
  std::memset(FPixels.data() + size_t(aAt) * pitch, 0, size_t(aCount) * pitch);
  FHeight += aCount;
}

void TBitmapOfItem::DeleteRows(int aAt, int aCount) {
  aAt = std::clamp(aAt, 0, FHeight);
  // The count is limited by the clamped position: in 5 rows, deleting 10 from row 3 deletes 2.
  aCount = std::clamp(aCount, 0, FHeight - aAt);
  if (aCount == 0) return;
  const size_t pitch = Pitch();
  std::memmove(FPixels.data() + size_t(aAt) * pitch, FPixels.data() + size_t(aAt + aCount) * pitch,
               size_t(FHeight - aAt - aCount) * pitch);
  FHeight -= aCount;
  FPixels.resize(size_t(FHeight) * pitch);
  // Without rows the width goes to 0 as well, so a bitmap emptied this way needs SetSize before it
  // can hold pixels again.
  if (FHeight == 0) FWidth = 0;
}

void TBitmapOfItem::CopyTo(int aX, int aY, int aWidth, int aHeight, TBitmap& aTarget) const {
  int toX = aX, toY = aY;
  if (!ClipCopy(FWidth, FHeight, FWidth, FHeight, aX, aY, aWidth, aHeight, toX, toY)) {
    aTarget.SetSize(0, 0);
    return;
  }
  aTarget.SetSize(aWidth, aHeight);
  TBitmapData data;
  if (!aTarget.Map(TMapAccess::Write, data)) return;
  for (int row = 0; row < aHeight; ++row)
    std::memcpy(data.Data + size_t(row) * data.Pitch, Scanline(aY + row) + size_t(aX) * 4, size_t(aWidth) * 4);
  aTarget.Unmap(data);
}

void TBitmapOfItem::Assign(const TBitmapSurface& aSurface) {
  SetSize(aSurface.Width(), aSurface.Height());
  // The single memcpy relies on the surface packing its rows at width * 4 bytes in the same
  // channel order. The same holds for AssignTo.
  if (!FPixels.empty()) std::memcpy(FPixels.data(), aSurface.Bits(), FPixels.size());
}

void TBitmapOfItem::AssignTo(TBitmapSurface& aSurface) const {
  aSurface.SetSize(FWidth, FHeight);
  if (!FPixels.empty()) std::memcpy(aSurface.Bits(), FPixels.data(), FPixels.size());
}

TAlphaColor TBitmapOfItem::Pixel(int aX, int aY) const {
  if (aX < 0 || aY < 0 || aX >= FWidth || aY >= FHeight) return 0;
  // Converts a copy, so the stored pixels stay premultiplied. Half-transparent red, stored as 0,
  // 0, 128, 128, comes back as 0x80FF0000.
  uint8_t p[4];
  std::memcpy(p, Scanline(aY) + size_t(aX) * 4, 4);
  UnpremultiplyRow(p, 1);
  return TAlphaColor(p[3]) << 24 | TAlphaColor(p[2]) << 16 | TAlphaColor(p[1]) << 8 | p[0];
}

void TBitmapItem::SetScale(float aScale) {
  if (!std::isfinite(aScale) || !(aScale > 0)) throw rtl::EArgumentException("Invalid bitmap scale");
  FScale = aScale;
  // A usable scale lifts the earlier refusal, so TMultiResBitmap::Update keeps the item.
  FScaleRefused = false;
}

void TBitmapItem::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TBitmapItem*>(aSource);
  if (!source) {
    rtl::TCollectionItem::Assign(aSource);
    return;
  }
  FScale = source->FScale;
  FScaleRefused = source->FScaleRefused;
  FBitmap = source->FBitmap;
}

void TBitmapItem::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  aPublisher.Double("Scale", FScale, 1.0, [this](double aValue) {
    // The test is made after narrowing, because a double such as 1e-60 is above 0 but too small
    // for a single. A refused value does not raise: it would stop the reading of the whole form,
    // so the item is only marked.
    const float scale = ToSingle(aValue);
    if (std::isfinite(scale) && scale > 0)
      SetScale(scale);
    else
      FScaleRefused = true;
  });
}

namespace {

// The codecs take straight alpha; the bitmap keeps premultiplied pixels.
// Both conversions round, so pixels written and read back are the same.
void WritePng(const TBitmapOfItem& aBitmap, rtl::TStream& aStream) {
  codecs::TImageRows rows;
  rows.Width = static_cast<uint32_t>(aBitmap.Width());
  rows.Height = static_cast<uint32_t>(aBitmap.Height());
  // The encoder asks for blocks of rows. They are converted in its scratch memory, which has to
  // hold aCount full rows, so the bitmap itself is not altered.
  rows.Rows = [&aBitmap](uint32_t aTop, uint32_t aCount, uint8_t* aScratch) -> const uint8_t* {
    const size_t pitch = aBitmap.Pitch();
    std::memcpy(aScratch, aBitmap.Scanline(static_cast<int>(aTop)), pitch * aCount);
    UnpremultiplyRow(aScratch, static_cast<int>(aBitmap.Width() * aCount));
    return aScratch;
  };
  std::string error;
  const bool written = codecs::EncodeImage(
      codecs::TImageFormat::ifPng, rows,
      [&aStream](const uint8_t* aData, size_t aSize) {
        aStream.WriteBuffer(aData, static_cast<int64_t>(aSize));
        return true;
      },
      error);
  if (!written) throw rtl::EWriteError("Image list bitmap not written: " + error);
}

void ReadPng(rtl::TStream& aStream, TBitmapOfItem& aBitmap) {
  // Takes all bytes from the current position to the end of the stream as the PNG.
  const int64_t size = aStream.GetSize() - aStream.GetPosition();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (!bytes.empty()) aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  codecs::TRawImage image;
  std::string error;
  if (!codecs::DecodePng(bytes.data(), bytes.size(), image, error))
    throw rtl::EReadError("Image list bitmap not read: " + error);
  // Decoded into a separate bitmap and moved over at the end, so a failure at any step keeps the
  // old pixels. SetSize applies the memory limit to the decoded size as well. The move also brings
  // the new bitmap's scale of 1.
  TBitmapOfItem read;
  read.SetSize(static_cast<int>(image.Width), static_cast<int>(image.Height));
  for (int y = 0; y < read.Height(); ++y) {
    std::memcpy(read.Scanline(y), image.Pixels.data() + size_t(y) * read.Pitch(), read.Pitch());
    PremultiplyRow(read.Scanline(y), read.Width());
  }
  aBitmap = std::move(read);
}

}  // namespace

void TBitmapItem::DefineProperties(rtl::TFiler& aFiler) {
  const auto* ancestor = dynamic_cast<const TBitmapItem*>(aFiler.GetAncestor());
  // A sheet the codecs could not read back is left out: its list renders
  // it again (a stored sheet is a cache of the list's images).
  const bool storable = !FBitmap.IsEmpty() && codecs::ImageSizeAllowed(uint64_t(FBitmap.Width()),
                                                                        uint64_t(FBitmap.Height()));
  // With an ancestor, the pixels are written only where they differ from the inherited ones.
  const bool hasData = storable && (!ancestor || !ancestor->FBitmap.SamePixels(FBitmap));
  aFiler.DefineBinaryProperty(
      "PNG", [this](rtl::TStream& aStream) { ReadPng(aStream, FBitmap); },
      [this](rtl::TStream& aStream) { WritePng(FBitmap, aStream); }, hasData);
}

// With items at 1, 1.5 and 3, asking for 1.25 gives 1.5 and asking for 4 gives 3. Shrinking a
// larger bitmap is preferred to enlarging a smaller one. The first of several equal scales wins.
const TBitmapItem* TMultiResBitmap::ItemByScale(float aScale) const {
  const TBitmapItem* above = nullptr;
  const TBitmapItem* largest = nullptr;
  for (int i = 0; i < Count(); ++i) {
    const TBitmapItem* item = &Items(i);
    if (item->Scale() == aScale) return item;
    if (item->Scale() > aScale && (!above || item->Scale() < above->Scale())) above = item;
    if (!largest || item->Scale() > largest->Scale()) largest = item;
  }
  return above ? above : largest;
}

void TMultiResBitmap::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  // The setters would turn a negative side into 0 unnoticed; a stored value out of range raises
  // instead.
  const auto side = [](int aValue) {
    if (aValue < 0 || aValue > kMaxStoredSide) throw rtl::EReadError("Invalid property value");
    return aValue;
  };
  aPublisher.Int<int>("Width", FWidth, 0, [this, side](int aValue) { SetWidth(side(aValue)); });
  aPublisher.Int<int>("Height", FHeight, 0, [this, side](int aValue) { SetHeight(side(aValue)); });
  aPublisher.Collection("Items", *this);
}

void TMultiResBitmap::Update(rtl::TCollectionItem* aItem) {
  TImageListCollection<TBitmapItem>::Update(aItem);
  bool refused = false;
  for (int i = 0; i < Count() && !refused; ++i) refused = Items(i).GetScaleRefused();
  if (!refused) return;
  // One change for all the deletions; it finds nothing left to drop.
  BeginUpdate();
  // Goes from last to first, so a deletion does not shift the items still to be looked at, and the
  // logged index is the item's position before any were dropped.
  for (int i = Count() - 1; i >= 0; --i) {
    if (!Items(i).GetScaleRefused()) continue;
    std::cerr << "Image list bitmap item " << i << " dropped: its scale is not a number above 0\n";
    Delete(i);
  }
  EndUpdate();
}

void TCustomSourceItem::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TCustomSourceItem*>(aSource);
  if (!source) {
    rtl::TCollectionItem::Assign(aSource);
    return;
  }
  Name = source->Name;
  // The base size belongs to the collection and not to its items, and TMultiResBitmap has no
  // Assign of its own, so both sides are copied separately.
  FMultiResBitmap.SetWidth(source->FMultiResBitmap.Width());
  FMultiResBitmap.SetHeight(source->FMultiResBitmap.Height());
  FMultiResBitmap.Assign(&source->FMultiResBitmap);
}

void TCustomSourceItem::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  aPublisher.String("Name", Name, "", [this](std::string aValue) { Name = std::move(aValue); });
  aPublisher.Object("MultiResBitmap", FMultiResBitmap);
}

void TLayer::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TLayer*>(aSource);
  if (!source) {
    rtl::TCollectionItem::Assign(aSource);
    return;
  }
  Name = source->Name;
  SourceRect = source->SourceRect;
}

void TLayer::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  aPublisher.String("Name", Name, "", [this](std::string aValue) { Name = std::move(aValue); });
  const std::pair<const char*, float TRectF::*> sides[] = {{"SourceRect.Left", &TRectF::Left},
                                                            {"SourceRect.Top", &TRectF::Top},
                                                            {"SourceRect.Right", &TRectF::Right},
                                                            {"SourceRect.Bottom", &TRectF::Bottom}};
  for (const auto& entry : sides) {
    // The setter captures this member pointer by value, so it does not depend on the local table.
    float TRectF::*side = entry.second;
    aPublisher.Double(entry.first, SourceRect.*side, 0.0, [this, side](double aValue) { SourceRect.*side = ToSingle(aValue); });
  }
}

TLayer& TCustomDestinationItem::AddLayer(const std::string& aName, const TRectF& aSourceRect) {
  // The name is not checked here; DrawLayers looks it up at each draw and skips a layer whose
  // source is absent. Later layers are painted over earlier ones.
  TLayer& layer = Layers.Add();
  layer.Name = aName;
  layer.SourceRect = aSourceRect;
  return layer;
}

void TCustomDestinationItem::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TCustomDestinationItem*>(aSource);
  if (!source) {
    rtl::TCollectionItem::Assign(aSource);
    return;
  }
  Layers.Assign(&source->Layers);
}

void TCustomDestinationItem::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  aPublisher.Collection("Layers", Layers);
}

// A link that is still attached raises OnChange once more from here, so what the handler uses must
// outlive the link.
TImageLink::~TImageLink() { SetImages(nullptr); }

void TImageLink::SetImages(TCustomImageList* aValue) {
  // Returning early for the same list keeps a link registered once at most. The handler runs after
  // both lists of links are up to date.
  if (aValue == FImages) return;
  if (FImages) std::erase(FImages->FLinks, this);
  FImages = aValue;
  if (FImages) FImages->FLinks.push_back(this);
  Change();
}

void TImageLink::SetImageIndex(int aValue) {
  // Any index is accepted, also one out of range; drawing it simply yields nothing.
  if (aValue == FImageIndex) return;
  FImageIndex = aValue;
  Change();
}

void TImageLink::Change() const {
  if (OnChange) OnChange();
}

TCustomImageList::TCustomImageList() : FSource(this), FDestination(this) {}

void TCustomImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  rtl::TComponent::PublishProperties(aPublisher);
  aPublisher.Collection("Source", FSource);
  aPublisher.Collection("Destination", FDestination);
}

void TCustomImageList::Loaded() {
  rtl::TComponent::Loaded();
  Change();
}

TCustomImageList::~TCustomImageList() {
  // Every link forgets this list before it goes.
  const std::vector<TImageLink*> links = std::move(FLinks);
  FLinks.clear();
  for (TImageLink* link : links) {
    // Cleared before the handler runs, so the handler sees no list, and a SetImages(nullptr) from
    // it returns at once.
    link->FImages = nullptr;
    link->Change();
  }
}

namespace {

bool SameName(const std::string& aLeft, const std::string& aRight) {
  // The sizes are compared first because std::equal reads as many bytes from the right as the left
  // has. The cast matters: tolower is undefined for negative char values.
  return aLeft.size() == aRight.size() &&
         std::equal(aLeft.begin(), aLeft.end(), aRight.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

const TCustomSourceItem* TCustomImageList::SourceByName(const std::string& aName) const {
  for (int i = 0; i < FSource.Count(); ++i)
    if (SameName(FSource.Items(i).Name, aName)) return &FSource.Items(i);
  return nullptr;
}

bool TCustomImageList::DrawLayers(TCanvas& aCanvas, const TRectF& aRect, int aIndex, float aOpacity, float aScale) {
  if (aIndex < 0 || aIndex >= Count() || aRect.IsEmpty()) return false;
  bool drawn = false;
  TBitmap piece;
  const TImageListCollection<TLayer>& layers = FDestination.Items(aIndex).Layers;
  for (int i = 0; i < layers.Count(); ++i) {
    const TLayer& layer = layers.Items(i);
    const TCustomSourceItem* source = SourceByName(layer.Name);
    const TRectF& r = layer.SourceRect;
    if (!source || r.IsEmpty() || !std::isfinite(r.Width()) || !std::isfinite(r.Height())) continue;
    const TMultiResBitmap& multi = source->MultiResBitmap();
    // The larger ratio decides, so neither side has to be enlarged if a fitting item exists. A 32
    // x 32 layer drawn at 48 x 48 on a canvas of scale 1 asks for 1.5.
    const float wanted = aScale * std::max(aRect.Width() / r.Width(), aRect.Height() / r.Height());
    const TBitmapItem* item = multi.ItemByScale(wanted);
    if (!item || item->Bitmap().IsEmpty()) continue;
    // The layer in the bitmap's pixels, clipped to the bitmap.
    const double k = item->Scale();
    const double left = std::clamp(std::round(r.Left * k), 0.0, double(item->Bitmap().Width()));
    const double top = std::clamp(std::round(r.Top * k), 0.0, double(item->Bitmap().Height()));
    const double right = std::clamp(std::round(r.Right * k), left, double(item->Bitmap().Width()));
    const double bottom = std::clamp(std::round(r.Bottom * k), top, double(item->Bitmap().Height()));
    if (right <= left || bottom <= top) continue;
    item->Bitmap().CopyTo(int(left), int(top), int(right - left), int(bottom - top), piece);
    if (piece.IsEmpty()) continue;
    // What clipping removed is left out of the target too.
    const double fx = aRect.Width() / (r.Width() * k), fy = aRect.Height() / (r.Height() * k);
    const TRectF dest{float(aRect.Left + (left - r.Left * k) * fx), float(aRect.Top + (top - r.Top * k) * fy),
                      float(aRect.Left + (right - r.Left * k) * fx), float(aRect.Top + (bottom - r.Top * k) * fy)};
    aCanvas.DrawBitmap(piece, TRectF{0, 0, float(piece.Width()), float(piece.Height())}, dest, aOpacity, false);
    drawn = true;
  }
  return drawn;
}

bool TCustomImageList::Draw(TCanvas& aCanvas, const TRectF& aRect, int aIndex, float aOpacity) {
  return DrawLayers(aCanvas, aRect, aIndex, aOpacity, aCanvas.Scale());
}

TBitmap* TCustomImageList::Bitmap(int aWidth, int aHeight, int aIndex) {
  if (aIndex < 0 || aIndex >= Count() || aWidth <= 0 || aHeight <= 0) return nullptr;
  const auto key = std::make_pair(aIndex, std::make_pair(aWidth, aHeight));
  // The cache keeps ownership: the pointer returned is good only until the entry is cleared, which
  // each announced change does.
  if (auto found = FCache.find(key); found != FCache.end()) return found->second.get();
  auto bitmap = std::make_unique<TBitmap>(aWidth, aHeight);
  TCanvas& canvas = bitmap->Canvas();
  if (!canvas.BeginScene()) return nullptr;
  bool drawn = false;
  try {
    drawn = DrawLayers(canvas, TRectF{0, 0, float(aWidth), float(aHeight)}, aIndex, 1, 1);
  } catch (...) {
    // Closes the scene on the way out too, so BeginScene stays paired when drawing raises.
    canvas.EndScene();
    throw;
  }
  canvas.EndScene();
  // Failures are not cached, so the next call tries again.
  if (!drawn) return nullptr;
  return FCache.emplace(key, std::move(bitmap)).first->second.get();
}

void TCustomImageList::ClearCache(int aIndex) {
  if (aIndex < 0) {
    FCache.clear();
    return;
  }
  std::erase_if(FCache, [aIndex](const auto& entry) { return entry.first.first == aIndex; });
}

void TCustomImageList::BeginUpdate() { ++FUpdateCount; }

void TCustomImageList::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count never falls below 0. Several
  // changes inside one update are announced once, and none if Change was not called.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FChangePending) Change();
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChangePending = true;
    return;
  }
  // Reset before the handlers run, so a change they hold back with BeginUpdate is recorded anew
  // and not wiped afterwards.
  FChangePending = false;
  DoChange();
  // A link's handler may drop its link: walk a copy.
  const std::vector<TImageLink*> links = FLinks;
  for (TImageLink* link : links)
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->Change();
  if (OnChanged) OnChanged(*this);
}

void TCustomImageList::DoChange() {
  // The cache goes first, so a handler that calls Bitmap gets a newly rendered image. An override
  // has to keep this step or stale bitmaps stay in use.
  ClearCache();
  if (OnChange) OnChange(*this);
}

}  // namespace vekt::platform::fmx
