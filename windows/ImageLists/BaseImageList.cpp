/*
 * Keeps the bitmaps of a widget-set image list in step with SVG items and styles: one bitmap for
 * each pair, with an item's styles side by side. A changed setting raises FNeedRecreateImages and
 * leads to a full render, while a changed item or style moves, drops or renders just the images it
 * concerns. Rendering runs from CreateSVGRoot through RenderSVG and ConvertToImageAndMask into the
 * base list. BeginUpdate and EndUpdate share FUpdateCounter, which holds the full render back, so
 * they must stay paired even when an exception passes. Linked images hear of changes through
 * LinkedImagesNotify.
 */
#include <algorithm>

#include "Common/Elements/RenderToContext.h"
#include "Common/ImageLists/ImageIndexes.h"
#include "Common/ImageLists/ImageText.h"
#include "Common/ImageLists/ListUpdates.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Persistent.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Messaging.h"
#include "windows/ElementsVCL/ElementsVCL.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;
namespace pvcl = platform::vcl;

namespace {

// A list past this many images (items x styles), or whose images take
// more memory than this, is refused: each image is parsed and rendered on
// its own, so a stored list of that many would keep the program busy for
// minutes.
constexpr int64_t kMaxImageCount = 65536;
constexpr int64_t kMaxImageBytes = int64_t(1) << 31;

// Counts four bytes a pixel and takes a size below 1 as 1. At 256 x 256 an image needs 262144
// bytes, so 8192 images just fit and 8193 are refused; at 16 x 16 the count limit is reached
// first. The count is tested first, so a huge one throws before the multiplication.
void CheckImageCount(int64_t aCount, int aWidth, int aHeight) {
  if (aCount > kMaxImageCount || aCount * std::max(aWidth, 1) * std::max(aHeight, 1) * 4 > kMaxImageBytes)
    throw pvcl::EInvalidOperation(rtl::Format("Too many images in the list: %d", {aCount}));
}

}  // namespace

TVektBaseImageList::TVektBaseImageList() {
  // The base setters are called by their qualified names, so these defaults do not pass through
  // the setters below, which would ask for a render.
  TCustomImageList::BeginUpdate();
  SetBlendColor(pvcl::clNone);
  TCustomImageList::SetBkColor(pvcl::clNone);
  TCustomImageList::SetColorDepth(pvcl::cd32Bit);
  SetImageType(pvcl::itImage);
  TCustomImageList::SetMasked(false);
  TCustomImageList::EndUpdate();
  FDPIChangedMessageID = rtl::TMessageManager::DefaultManager().SubscribeToMessage<pvcl::TChangeScaleMessage>(
      [this](const void*, const rtl::TMessageBase& aMessage) {
        const auto& message = static_cast<const pvcl::TChangeScaleMessage&>(aMessage);
        // The message reaches every subscriber, whichever form was scaled, so the list follows
        // only the one sent by its own owner. A list without an owner does not rescale this way.
        if (FScaled && GetOwner() && message.GetSender() == GetOwner()) ChangeScale(message.GetM(), message.GetD());
      });
}

TVektBaseImageList::~TVektBaseImageList() {
  // The subscribed handler holds this, so it has to go before the object does. The links are then
  // told with ileFree, their chance to let go of the list.
  rtl::TMessageManager::DefaultManager().Unsubscribe<pvcl::TChangeScaleMessage>(FDPIChangedMessageID);
  LinkedImagesNotify(ileFree, -1);
}

void TVektBaseImageList::CalcIndexes(int aIndex, int& aSVGIndex, int& aStyleIndex) const {
  const TSVGImageIndexes indexes = CalcImageIndexes(aIndex, GetSVGStyleCount());
  aSVGIndex = indexes.SVGIndex;
  aStyleIndex = indexes.StyleIndex;
}

// ---- Settings ----

void TVektBaseImageList::SetAutoViewbox(bool aValue) { ChangeSetting(FAutoViewbox, aValue); }

void TVektBaseImageList::SetAspectRatioAlign(TSVGAspectRatioAlign aValue) { ChangeSetting(FAspectRatioAlign, aValue); }

void TVektBaseImageList::SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue) {
  ChangeSetting(FAspectRatioMeetOrSlice, aValue);
}

void TVektBaseImageList::SetRenderOptions(TSVGRenderOptions aValue) { ChangeSetting(FRenderOptions, aValue); }

void TVektBaseImageList::SetRenderQuality(TSVGBufferQuality aValue) { ChangeSetting(FRenderQuality, aValue); }

void TVektBaseImageList::SetClearColor(TColor aValue) { ChangeSetting(FClearColor, aValue); }

void TVektBaseImageList::SetMasked(bool aValue) {
  // An equal value returns early, since going on would render the whole list again for nothing.
  if (aValue == GetMasked()) return;
  TCustomImageList::SetMasked(aValue);
  SetNeedRecreateImages(true);
  Change();
}

void TVektBaseImageList::SetBkColor(TColor aValue) {
  if (aValue == GetBkColor()) return;
  // The flag is raised inside the update, so the render waits for EndUpdate and, when updates are
  // nested, for the outermost one.
  BeginUpdate();
  TCustomImageList::SetBkColor(aValue);
  SetNeedRecreateImages(true);
  EndUpdate();
}

void TVektBaseImageList::SetColorDepth(TColorDepth aValue) {
  if (aValue == GetColorDepth()) return;
  // The background colour is read before the depth changes and put back after it, so it survives
  // whatever the inherited call does to it. The base setter is used for that because the flag is
  // already up and Change follows.
  const TColor bkColor = GetBkColor();
  TCustomImageList::SetColorDepth(aValue);
  SetNeedRecreateImages(true);
  TCustomImageList::SetBkColor(bkColor);
  Change();
}

void TVektBaseImageList::SetSize(int aWidth, int aHeight) {
  if (aWidth == GetWidth() && aHeight == GetHeight()) return;
  BeginUpdate();
  try {
    TCustomImageList::SetSize(aWidth, aHeight);
    SetNeedRecreateImages(true);
  } catch (...) {
    // The counter has to come down on failure too; left raised, it would hold back each later
    // render.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// While the list is loading, a request to recreate is turned into false, so setters that run
// during loading cost no render. Loaded raises the flag once more at the end.
void TVektBaseImageList::SetNeedRecreateImages(bool aValue) { FNeedRecreateImages = aValue && !IsLoadingList(); }

// ---- Updates ----

void TVektBaseImageList::BeginUpdate() {
  ++FUpdateCounter;
  TCustomImageList::BeginUpdate();
}

void TVektBaseImageList::EndUpdate() {
  EndImageListUpdate(FUpdateCounter, FNeedRecreateImages, [this] { RecreateImages(); },
                     [this] { TCustomImageList::EndUpdate(); });
}

void TVektBaseImageList::DoChange() {
  // Covers changes made outside BeginUpdate and EndUpdate. RecreateImages drops the flag before it
  // does anything else, so a change reported from within it does not start it again.
  if (FNeedRecreateImages && FUpdateCounter == 0) RecreateImages();
  TCustomImageList::DoChange();
}

void TVektBaseImageList::Loaded() {
  // The inherited call has to come first: SetNeedRecreateImages ignores the request for as long as
  // the list counts as loading.
  TDragImageList::Loaded();
  // What was read renders once, now that everything is there.
  SetNeedRecreateImages(true);
  Change();
}

void TVektBaseImageList::Clear() {
  TCustomImageList::Clear();
  // Inside an update the links are not told of the clearing.
  if (FUpdateCounter == 0) LinkedImagesNotify(ileClear, -1);
}

// Brings the number of images to items x styles, then renders each in place. Blanks are added
// first because SVGUpdateInternal only replaces existing images and skips an index past the end.
// The links are told last, when the whole list is ready.
void TVektBaseImageList::RecreateImages() {
  BeginUpdate();
  try {
    // Dropped before the work, so that the EndUpdate below does not find it still raised and
    // render everything a second time.
    FNeedRecreateImages = false;
    const int64_t count = ImageCount(GetSVGCount(), GetSVGStyleCount());
    // Has to precede the cast of count to int and the adding of blanks, so that a refused list is
    // left as it was.
    CheckImageCount(count, GetWidth(), GetHeight());
    if (GetCount() < count) AddBlankImages(int(count) - GetCount());
    while (GetCount() > count) ImageDeleteInternal(GetCount() - 1);
    for (int v = 0; v < GetSVGCount(); ++v) SVGUpdateInternal(v);
    LinkedImagesNotify(ileRecreateImages, -1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Lets the list follow events sent by another source, using the same methods as for its own
// changes. Style events and ileFree fall to the default and do nothing here.
void TVektBaseImageList::SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) {
  switch (aEvent) {
    case ileClear:
      Clear();
      break;
    case ileRecreateImages:
      RecreateImages();
      break;
    case ileSVGAdd:
      SVGInsert(aIndex);
      break;
    case ileSVGDelete:
      SVGDelete(aIndex);
      break;
    case ileSVGUpdate:
      SVGUpdate(aIndex);
      break;
    default:
      break;
  }
}

// ---- Image maintenance ----

void TVektBaseImageList::AddBlankImages(int aCount) {
  if (aCount <= 0) return;
  RefPtr<TBitmap> blank = CreateDefaultBitmap(GetWidth(), GetHeight());
  RefPtr<TBitmap> image, mask;
  // One blank is converted once and added aCount times. The mask stays null for a list that is not
  // masked.
  ConvertToImageAndMask(*blank, image, &mask);
  for (int i = 0; i < aCount; ++i) TCustomImageList::Add(image.get(), mask.get());
}

// The image is moved whole, so aKeep, which ApplyImageOrder sets when it moves a -1 slot, makes no
// difference here.
void TVektBaseImageList::ImageMoveInternal(int aFrom, int aTo, bool /*aKeep*/) { Move(aFrom, aTo); }

void TVektBaseImageList::ImageDeleteInternal(int aIndex) { Delete(aIndex); }

// Renders at the list's own size and puts the result over the image at aIndex, which must already
// exist. The count and the other images stay as they are.
void TVektBaseImageList::ImageReplaceInternal(int aIndex, ISVGRoot* aRoot) {
  DoProgress(psRender, aIndex, GetWidth(), GetHeight(), std::string());
  RefPtr<TBitmap> bitmap = CreateDefaultBitmap(GetWidth(), GetHeight());
  RenderSVG(aRoot, bitmap.get(), true);
  RefPtr<TBitmap> image, mask;
  ConvertToImageAndMask(*bitmap, image, &mask);
  Replace(aIndex, image.get(), mask.get());
}

void TVektBaseImageList::SVGUpdateInternal(int aIndex) {
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  for (int s = 0; s < styles; ++s) {
    const int index = ImageIndexOf(aIndex, s, GetSVGStyleCount());
    // The list may hold fewer images than items x styles at this moment; a pair without an image
    // is skipped.
    if (index < 0 || index >= GetCount()) continue;
    RefPtr<ISVGRoot> root = CreateSVGRoot(index);
    ImageReplaceInternal(index, root.get());
  }
}

void TVektBaseImageList::StyleUpdateInternal(int aIndex) {
  // The counterpart of SVGUpdateInternal: the style is fixed and the items vary, so the images it
  // renders lie apart in the list rather than side by side.
  for (int v = 0; v < GetSVGCount(); ++v) {
    const int index = ImageIndexOf(v, aIndex, GetSVGStyleCount());
    if (index < 0 || index >= GetCount()) continue;
    RefPtr<ISVGRoot> root = CreateSVGRoot(index);
    ImageReplaceInternal(index, root.get());
  }
}

// Reorders the images so that position t holds old image aOrder[t], and renders a negative entry
// afresh. With two images and the order 0, -1, 1, a blank is added at 2 and moved to 1, which
// pushes old image 1 to 2; only position 1 is then rendered. With three images and the order 0, 2,
// image 2 moves to 1 and the unwanted one, now last, is deleted.
void TVektBaseImageList::ApplyImageOrder(const std::vector<int>& aOrder) {
  const int count = int(aOrder.size());
  CheckImageCount(count, GetWidth(), GetHeight());
  // What each position holds: the index the image had, or -1 for one that
  // is blank or no longer wanted (it is rendered or dropped).
  std::vector<int> current(size_t(std::max(count, GetCount())), -1);
  // Marks the old images that the new order still uses. The others count as -1, so they can serve
  // as slots to render over before the surplus is cut off.
  std::vector<bool> wanted(size_t(GetCount()), false);
  for (int old : aOrder)
    if (old >= 0 && old < GetCount()) wanted[size_t(old)] = true;
  for (int k = 0; k < GetCount(); ++k) current[size_t(k)] = wanted[size_t(k)] ? k : -1;
  TCustomImageList::BeginUpdate();
  try {
    if (count > GetCount()) AddBlankImages(count - GetCount());
    for (int t = 0; t < count; ++t) {
      const int want = aOrder[size_t(t)] >= 0 && aOrder[size_t(t)] < int(wanted.size()) ? aOrder[size_t(t)] : -1;
      if (current[size_t(t)] == want) continue;
      // The search starts after t because the positions before it are already settled and must not
      // be disturbed.
      const auto found = std::find(current.begin() + t + 1, current.end(), want);
      if (found == current.end()) continue;
      const int from = int(found - current.begin());
      ImageMoveInternal(from, t, want < 0);
      // Repeats the move in the bookkeeping: the entry goes to t and those between shift up by
      // one. Without it the later searches would name the wrong images.
      std::rotate(current.begin() + t, found, found + 1);
    }
    while (GetCount() > count) ImageDeleteInternal(GetCount() - 1);
    // Rendering waits until the moves and deletions are done, because CreateSVGRoot works out the
    // item and style from the final position.
    for (int t = 0; t < count; ++t) {
      if (aOrder[size_t(t)] >= 0) continue;
      RefPtr<ISVGRoot> root = CreateSVGRoot(t);
      ImageReplaceInternal(t, root.get());
    }
  } catch (...) {
    TCustomImageList::EndUpdate();
    throw;
  }
  TCustomImageList::EndUpdate();
}

void TVektBaseImageList::SVGInsert(int aIndex) {
  // Nothing is done while loading, as Loaded renders everything in one go. The other item and
  // style methods below return early for the same reason.
  if (IsLoadingList()) return;
  ApplyImageOrder(ImageOrderAfter(TSVGListChange::SVGInsert, aIndex, GetSVGCount(), GetSVGStyleCount()));
  // Sent after the images are in their new order, so a link that draws in response finds them in
  // place.
  LinkedImagesNotify(ileSVGAdd, aIndex);
}

void TVektBaseImageList::SVGDelete(int aIndex) {
  if (IsLoadingList()) return;
  ApplyImageOrder(ImageOrderAfter(TSVGListChange::SVGDelete, aIndex, GetSVGCount(), GetSVGStyleCount()));
  LinkedImagesNotify(ileSVGDelete, aIndex);
}

void TVektBaseImageList::SVGUpdate(int aIndex) {
  if (IsLoadingList()) return;
  TCustomImageList::BeginUpdate();
  try {
    SVGUpdateInternal(aIndex);
  } catch (...) {
    // Closes the base list's update and passes the exception on, so the links are not told of an
    // update that failed.
    TCustomImageList::EndUpdate();
    throw;
  }
  TCustomImageList::EndUpdate();
  LinkedImagesNotify(ileSVGUpdate, aIndex);
}

void TVektBaseImageList::StyleInsert(int aIndex) {
  if (IsLoadingList()) return;
  ApplyImageOrder(ImageOrderAfter(TSVGListChange::StyleInsert, aIndex, GetSVGCount(), GetSVGStyleCount()));
  LinkedImagesNotify(ileStyleAdd, aIndex);
}

void TVektBaseImageList::StyleDelete(int aIndex) {
  if (IsLoadingList()) return;
  ApplyImageOrder(ImageOrderAfter(TSVGListChange::StyleDelete, aIndex, GetSVGCount(), GetSVGStyleCount()));
  LinkedImagesNotify(ileStyleDelete, aIndex);
}

void TVektBaseImageList::StyleUpdate(int aIndex) {
  if (IsLoadingList()) return;
  TCustomImageList::BeginUpdate();
  try {
    StyleUpdateInternal(aIndex);
  } catch (...) {
    TCustomImageList::EndUpdate();
    throw;
  }
  TCustomImageList::EndUpdate();
  LinkedImagesNotify(ileStyleUpdate, aIndex);
}

// ---- Documents ----

TSVGImageStyleRecord* TVektBaseImageList::StyleRecordOf(int aStyleIndex) const {
  // An index outside the styles gives null, which the callers hand on as a document without a
  // style record.
  if (aStyleIndex < 0 || aStyleIndex >= GetSVGStyleCount()) return nullptr;
  TSVGImageStyle* style = GetStyleItem(aStyleIndex);
  return style ? &style->Record() : nullptr;
}

void TVektBaseImageList::SaveSVGToStream(int aIndex, rtl::TStream& aStream) {
  int v = 0, s = 0;
  CalcIndexes(aIndex, v, s);
  const TSVGListItem* item = GetSVGItem(v);
  // A missing or empty item writes nothing, and the stream stays as it was.
  if (!item || item->IsEmpty()) return;
  SaveImageSVG(&item->Record(), StyleRecordOf(s), false, aStream);
}

void TVektBaseImageList::ParseSVG(int aIndex, ISVGRoot* aSVGRoot) {
  int v = 0, s = 0;
  CalcIndexes(aIndex, v, s);
  const TSVGListItem* item = GetSVGItem(v);
  // Unlike saving, a missing item is still passed on, as null. The lambda turns the parser's
  // progress into this list's OnProgress event.
  ParseImageSVG(item ? &item->Record() : nullptr, StyleRecordOf(s), aIndex, aSVGRoot,
                [this](TSVGProgressStage aStage, int aImage, int aWidth, int aHeight, const std::string& aMsg) {
                  DoProgress(aStage, aImage, aWidth, aHeight, aMsg);
                });
}

// Returns a root even when parsing fails: an rtl::Exception is swallowed and the root is rendered
// with whatever it holds by then. One bad document therefore does not stop the rest of the list
// from rendering. Other exception types pass through.
RefPtr<ISVGRoot> TVektBaseImageList::CreateSVGRoot(int aIndex) {
  RefPtr<ISVGRoot> root = MakeRef<TSVGRootVCL>();
  try {
    ParseSVG(aIndex, root.get());
  } catch (const rtl::Exception&) {
  }
  return root;
}

void TVektBaseImageList::PurgeEntities() {
  std::vector<const TSVGListItemRecord*> items;
  for (int v = 0; v < GetSVGCount(); ++v)
    if (const TSVGListItem* item = GetSVGItem(v)) items.push_back(&item->Record());
  std::vector<TSVGImageStyleRecord*> styles;
  for (int s = 0; s < GetSVGStyleCount(); ++s)
    if (TSVGImageStyleRecord* style = StyleRecordOf(s)) styles.push_back(style);
  // The qualified name is needed, since the member of the same name hides the free function. The
  // pointers refer to the list's own records, and the style records are passed as writable.
  vekt::PurgeEntities(items, styles);
}

void TVektBaseImageList::DoProgress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                                    const std::string& aMsg) {
  if (OnProgress) OnProgress(this, aStage, aIndex, aWidth, aHeight, aMsg);
}

// ---- Rendering ----

RefPtr<TBitmap> TVektBaseImageList::CreateDefaultBitmap(int aWidth, int aHeight) {
  auto bitmap = MakeRef<TBitmap>();
  bitmap->SetPixelFormat(pvcl::pf32bit);
  bitmap->SetAlphaFormat(pvcl::afPremultiplied);
  // A negative size becomes 0, which gives an empty bitmap; the callers that render or resample
  // test for that.
  bitmap->SetSize(std::max(aWidth, 0), std::max(aHeight, 0));
  return bitmap;
}

RefPtr<ISVGRenderContext> TVektBaseImageList::CreateRC(TBitmap* aBitmap) const {
  return TSVGRenderContextManager::CreateRenderContextBitmap(aBitmap, FRenderQuality, false);
}

// Draws the root into aRect of an open context, moving the origin to the rectangle's corner. The
// matrix is restored and the scene ended on success and on failure alike, so the same context can
// be used for another picture.
void TVektBaseImageList::RenderSVG(ISVGRoot* aRoot, ISVGRenderContext* aRC, bool aClear, const TSVGRect& aRect) {
  aRC->BeginScene();
  try {
    // Clearing is not limited to aRect, so a caller that draws several pictures into one context
    // asks for it with the first only.
    if (aClear) aRC->Clear(ColorToSvgColor(FClearColor));
    const TSVGMatrix saved = aRC->GetMatrix();
    aRC->MultiplyMatrix(TSVGMatrix::CreateTranslation(aRect.Left, aRect.Top));
    try {
      SVGRenderToRenderContext(aRoot, aRC, aRect.GetWidth(), aRect.GetHeight(), FRenderOptions, FAutoViewbox,
                               FAspectRatioAlign, FAspectRatioMeetOrSlice);
    } catch (...) {
      aRC->SetMatrix(saved);
      throw;
    }
    aRC->SetMatrix(saved);
  } catch (...) {
    aRC->EndScene();
    throw;
  }
  aRC->EndScene();
}

void TVektBaseImageList::RenderSVG(ISVGRoot* aRoot, TBitmap* aBitmap, bool aClear) {
  if (!aBitmap || aBitmap->GetEmpty()) return;
  RefPtr<ISVGRenderContext> rc = CreateRC(aBitmap);
  RenderSVG(aRoot, rc.get(), aClear, SVGRect(0, 0, aBitmap->GetWidth(), aBitmap->GetHeight()));
}

void TVektBaseImageList::ConvertToImageAndMask(const TBitmap& aSource, RefPtr<TBitmap>& aImage,
                                               RefPtr<TBitmap>* aMask) const {
  aImage = MakeRef<TBitmap>();
  aImage->Assign(aSource);
  // 32-bit images stay premultiplied: the widget set's list keeps them so.
  aImage->SetPixelFormat(pvcl::ColorDepthPixelFormat(GetColorDepth()));
  // With a null aMask only the image is made. Otherwise *aMask is set to null first and stays so
  // for a list that is not masked, and the callers pass that null on.
  if (!aMask) return;
  *aMask = nullptr;
  if (!GetMasked()) return;
  *aMask = MakeRef<TBitmap>();
  (*aMask)->Assign(*aImage);
  (*aMask)->GetCanvas().Brush().SetColor(GetBkColor());
  (*aMask)->SetMonochrome(true);
}

// ---- Drawing ----

void TVektBaseImageList::DoDraw(int aIndex, TCanvas& aCanvas, int aX, int aY, TDrawingStyle aStyle,
                                TImageType aImageType, bool aEnabled) {
  // Stays false unless the handler sets it, so a handler that only watches still gets the normal
  // drawing.
  bool handled = false;
  if (OnDrawItem) OnDrawItem(this, aIndex, aCanvas, aX, aY, unsigned(aStyle), aEnabled, handled);
  if (!handled) TDragImageList::DoDraw(aIndex, aCanvas, aX, aY, aStyle, aImageType, aEnabled);
}

// Fills aBitmap with the image at a size other than the list's. Under skBestFitFromResolutions it
// resamples the resolution found for aWidth; with any other scaling kind, or when none is found,
// it renders the document itself.
bool TVektBaseImageList::DrawScaled(TBitmap& aBitmap, int aIndex, int aWidth, int aHeight) {
  if (FScalingKind == skBestFitFromResolutions) {
    if (TSVGImageListResolution* resolution = FindBestFitResolution(aWidth)) {
      int v = 0, s = 0;
      CalcIndexes(aIndex, v, s);
      RefPtr<ISVGRenderContext> rc = CreateRC(&aBitmap);
      rc->BeginScene();
      try {
        rc->Clear(ColorToSvgColor(FClearColor));
        resolution->Draw(rc.get(), CalcResolutionImageIndex(v, s), 0, 0, aWidth, aHeight, 1.0);
      } catch (...) {
        rc->EndScene();
        throw;
      }
      rc->EndScene();
      return true;
    }
    // Without a resolution the SVG is rendered at that width instead.
  }
  RefPtr<ISVGRoot> root = CreateSVGRoot(aIndex);
  DoProgress(psRender, aIndex, aWidth, aHeight, std::string());
  RenderSVG(root.get(), &aBitmap, true);
  return true;
}

void TVektBaseImageList::Draw(TCanvas& aCanvas, int aX, int aY, int aWidth, int aIndex) {
  // At the list's own width the stored image is drawn as it is, with no rendering.
  if (aWidth == GetWidth()) {
    TCustomImageList::Draw(aCanvas, aX, aY, aIndex, pvcl::dsTransparent, pvcl::itImage, true);
    return;
  }
  if (aIndex < 0 || aIndex >= GetCount() || aWidth <= 0 || GetWidth() <= 0) return;
  // Keeps the proportions of the list: a 32 x 16 list drawn 48 wide gets a height of 16 * 48 / 32
  // = 24. The test above has already ruled out a zero divisor.
  const int height = pvcl::MulDiv(GetHeight(), aWidth, GetWidth());
  if (height <= 0) return;
  RefPtr<TBitmap> bitmap = CreateDefaultBitmap(aWidth, height);
  DrawScaled(*bitmap, aIndex, aWidth, height);
  RefPtr<TBitmap> image, mask;
  ConvertToImageAndMask(*bitmap, image, &mask);
  if (GetColorDepth() != pvcl::cd32Bit && mask) {
    image->SetMaskHandle(mask.get());
  } else if (image->GetPixelFormat() == pvcl::pf32bit) {
    image->SetAlphaFormat(pvcl::afPremultiplied);
  }
  aCanvas.Draw(aX, aY, image.get());
}

// Renders the given images side by side into one strip, in the order of aIndexes. An empty
// aIndexes or a list without a size leaves aBitmap untouched.
void TVektBaseImageList::GetGlyph(const std::vector<int>& aIndexes, TBitmap& aBitmap) {
  if (aIndexes.empty()) return;
  const int width = GetWidth(), height = GetHeight();
  RefPtr<TBitmap> strip = CreateDefaultBitmap(width * int(aIndexes.size()), height);
  if (strip->GetEmpty()) return;
  RefPtr<ISVGRenderContext> rc = CreateRC(strip.get());
  for (size_t k = 0; k < aIndexes.size(); ++k) {
    RefPtr<ISVGRoot> root = CreateSVGRoot(aIndexes[k]);
    DoProgress(psRender, aIndexes[k], width, height, std::string());
    // With a width of 16 the third picture, k = 2, goes to 32..48. Only the first call clears,
    // because clearing again would wipe the pictures already drawn.
    RenderSVG(root.get(), rc.get(), k == 0, SVGRect(double(k) * width, 0, double(k + 1) * width, height));
  }
  aBitmap.Assign(*strip);
  aBitmap.SetPixelFormat(pvcl::ColorDepthPixelFormat(GetColorDepth()));
}

void TVektBaseImageList::ChangeScale(int aM, int aD) {
  if (aD == 0) return;
  // Going from 96 to 144 dots per inch, a 16 x 16 list becomes 24 x 24 and FScale is 1.5.
  const int width = pvcl::MulDiv(GetWidth(), aM, aD), height = pvcl::MulDiv(GetHeight(), aM, aD);
  if (width == GetWidth() && height == GetHeight()) return;
  FScale = double(aM) / aD;
  if (FScalingKind == skBestFitFromResolutions) {
    TSVGImageListResolution* resolution = FindBestFitResolution(width);
    if (!resolution) return;
    // Only the base list's update is opened and the recreate flag is left alone, as the images
    // come from the resolution and not from the documents.
    TCustomImageList::BeginUpdate();
    try {
      TCustomImageList::SetSize(width, height);
      UpdateImageListFromResolution(resolution);
    } catch (...) {
      TCustomImageList::EndUpdate();
      throw;
    }
    TCustomImageList::EndUpdate();
    return;
  }
  FNeedRecreateImages = true;
  BeginUpdate();
  try {
    TCustomImageList::SetSize(width, height);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TVektBaseImageList::UpdateImageListFromResolution(TSVGImageListResolution* aResolution) {
  const int64_t count = ImageCount(GetSVGCount(), GetSVGStyleCount());
  CheckImageCount(count, GetWidth(), GetHeight());
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  RefPtr<TBitmap> bitmap = CreateDefaultBitmap(GetWidth(), GetHeight());
  if (bitmap->GetEmpty()) return;
  RefPtr<ISVGRenderContext> rc = CreateRC(bitmap.get());
  // Images are numbered item by item: with 3 styles, image 7 is item 2, style 1.
  // EffectiveStyleCount must not be 0 here, because it is the divisor.
  for (int i = 0; i < count; ++i) {
    DoProgress(psResample, i, aResolution->GetWidth(), aResolution->GetHeight(), std::string());
    rc->BeginScene();
    try {
      rc->Clear(ColorToSvgColor(FClearColor));
      aResolution->Draw(rc.get(), CalcResolutionImageIndex(i / styles, i % styles), 0, 0, GetWidth(), GetHeight(), 1.0);
    } catch (...) {
      rc->EndScene();
      throw;
    }
    rc->EndScene();
    RefPtr<TBitmap> image, mask;
    ConvertToImageAndMask(*bitmap, image, &mask);
    // Existing images are replaced and missing ones added at the end, so the list is not emptied
    // first; what lies beyond count is deleted afterwards.
    if (i < GetCount())
      Replace(i, image.get(), mask.get());
    else
      TCustomImageList::Add(image.get(), mask.get());
  }
  while (GetCount() > count) Delete(GetCount() - 1);
}

// ---- Linked images ----

void TVektBaseImageList::LinkedImageAdd(ISVGImageListLink* aImage) {
  // A null or already listed link is ignored, so each link hears an event once. The list keeps
  // plain pointers and does not own them: a link has to be removed before it is destroyed.
  if (aImage && std::find(FLinkedImageList.begin(), FLinkedImageList.end(), aImage) == FLinkedImageList.end())
    FLinkedImageList.push_back(aImage);
}

void TVektBaseImageList::LinkedImageRemove(ISVGImageListLink* aImage) { std::erase(FLinkedImageList, aImage); }

void TVektBaseImageList::LinkedImagesNotify(TSVGImageListEvent aEvent, int aIndex) {
  // A handler may unlink itself (ileFree does): walk a copy.
  const std::vector<ISVGImageListLink*> links = FLinkedImageList;
  for (ISVGImageListLink* link : links) link->SVGImageListEvent(aEvent, aIndex);
}

// ---- Assignment and storage ----

void TVektBaseImageList::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TVektBaseImageList*>(aSource);
  // A source of another kind is left to the inherited Assign.
  if (!source) {
    rtl::TPersistent::Assign(aSource);
    return;
  }
  SetAllocBy(source->GetAllocBy());
  SetBlendColor(source->GetBlendColor());
  // The qualified base setters bypass this class's own, which would raise the recreate flag and
  // render images that are about to be copied.
  TCustomImageList::SetBkColor(source->GetBkColor());
  SetDrawingStyle(source->GetDrawingStyle());
  TCustomImageList::SetSize(source->GetWidth(), source->GetHeight());
  SetImageType(source->GetImageType());
  TCustomImageList::SetMasked(source->GetMasked());
  SetShareImages(source->GetShareImages());
  FClearColor = source->FClearColor;
  TCustomImageList::SetColorDepth(source->GetColorDepth());
  // The cast makes this the base list's copy, which takes over the rendered images. It follows the
  // size, mask and depth, since changing those in a widget-set list can discard the images it
  // holds.
  TCustomImageList::Assign(static_cast<const TCustomImageList&>(*source));
  FRenderOptions = source->FRenderOptions;
  FRenderQuality = source->FRenderQuality;
  FAutoViewbox = source->FAutoViewbox;
  FAspectRatioAlign = source->FAspectRatioAlign;
  FAspectRatioMeetOrSlice = source->FAspectRatioMeetOrSlice;
  FExportSeparator = source->FExportSeparator;
  FExportImageType = source->FExportImageType;
  FExportFolder = source->FExportFolder;
  FScalingKind = source->FScalingKind;
  FScaled = source->FScaled;
  // The copied images already match the copied settings, so no render is left pending.
  FNeedRecreateImages = false;
}

}  // namespace vekt::vcl
