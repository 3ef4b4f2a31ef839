/*
 * Draws SVG items into sheets of cells, one sheet per resolution, with a column for each style and
 * a row for each item, and keeps destination layers that cut the images out of them. Inserting or
 * deleting an item or style moves the finished cells and draws what is new. A changed setting
 * raises FNeedRecreateImages instead, and the full redraw follows from EndUpdate or DoChange.
 * Update brackets enclose the steps of a change, and FIsEntityParsing keeps style updates during
 * parsing from starting a redraw. Export renders images afresh, or writes the source texts or the
 * stored sheets.
 */
#include "crossplatform/ImageListFMX.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Common/ImageLists/ExportNames.h"
#include "Common/ImageLists/ImageIndexes.h"
#include "Common/ImageLists/ImageText.h"
#include "Common/ImageLists/ListUpdates.h"
#include "crossplatform/ElementsFMX.h"
#include "platform/fmx/BitmapCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

using platform::fmx::TBitmap;
using platform::fmx::TBitmapItem;
using platform::fmx::TBitmapOfItem;
using platform::fmx::TMultiResBitmap;
using platform::rtl::Exception;
using platform::rtl::TStream;
using platform::rtl::TStringList;

namespace {

// Halves round to even.
// Halves to even; saturated, so a scale read from a file cannot overflow
// (the sheets' bound then refuses the size).
int RoundCell(double aValue) {
  // A base size of 33 at scale 0.5 is 16.5 and gives 16, while 35 is 17.5 and gives 18. The
  // negated test below also catches NaN, which would pass a test for values at or below 0 and
  // reach the cast.
  const double rounded = std::nearbyint(aValue);
  if (!(rounded > 0)) return 0;
  return rounded < double(INT32_MAX) ? static_cast<int>(rounded) : INT32_MAX;
}

// Ends an update bracket however the scope is left.
class TUpdateScope {
 public:
  explicit TUpdateScope(TVektBaseImageList& aList) : FList(aList) { FList.BeginUpdate(); }
  // EndUpdate may redraw and throw, so a normal exit lets its exception out. When the scope is
  // already being left by an exception, a second one escaping from a destructor would end the
  // program, so it is swallowed and the first one travels on.
  ~TUpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() > FExceptions) {
      try {
        FList.EndUpdate();
      } catch (...) {
      }
      return;
    }
    FList.EndUpdate();
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TVektBaseImageList& FList;
  // Taken on entry, so that a scope opened while another exception is already unwinding is still
  // seen as left normally unless a new one is raised inside it.
  int FExceptions = std::uncaught_exceptions();
};

}  // namespace

// A new list gets one source item of 32 x 32 with one bitmap item, so there is a sheet to draw on
// before any size is set.
TVektBaseImageList::TVektBaseImageList() {
  platform::fmx::TCustomSourceItem& source = Source().Add();
  source.MultiResBitmap().SetWidth(32);
  source.MultiResBitmap().SetHeight(32);
  source.MultiResBitmap().Add();
}

int TVektBaseImageList::ImageCount() const {
  // Capped at INT32_MAX, since narrowing a larger 64-bit count could wrap to a wrong or negative
  // number.
  return static_cast<int>(std::min<int64_t>(vekt::ImageCount(GetSVGCount(), GetSVGStyleCount()), INT32_MAX));
}

// Item 0 is taken without a test, so HasSource must hold before this is called, here or through
// ResizeSheets, MoveGrid and ImageReplaceInternal.
TMultiResBitmap& TVektBaseImageList::Sheets() { return Source().Items(0).MultiResBitmap(); }

int TVektBaseImageList::GetWidth() const { return HasSource() ? Source().Items(0).MultiResBitmap().Width() : 0; }
int TVektBaseImageList::GetHeight() const { return HasSource() ? Source().Items(0).MultiResBitmap().Height() : 0; }

// ---- Settings ----

void TVektBaseImageList::SetAutoViewbox(bool aValue) {
  if (aValue == FAutoViewbox) return;
  FAutoViewbox = aValue;
  // The flag has to go up before Change, because DoChange tests it to decide whether to redraw.
  // The other drawing settings below follow the same order, and the equality test in front spares
  // a full redraw for an unchanged value.
  SetNeedRecreateImages(true);
  Change();
}

void TVektBaseImageList::SetAspectRatioAlign(TSVGAspectRatioAlign aValue) {
  if (aValue == FAspectRatioAlign) return;
  FAspectRatioAlign = aValue;
  SetNeedRecreateImages(true);
  Change();
}

void TVektBaseImageList::SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue) {
  if (aValue == FAspectRatioMeetOrSlice) return;
  FAspectRatioMeetOrSlice = aValue;
  SetNeedRecreateImages(true);
  Change();
}

void TVektBaseImageList::SetRenderOptions(TSVGRenderOptions aValue) {
  if (aValue == FRenderOptions) return;
  FRenderOptions = aValue;
  SetNeedRecreateImages(true);
  Change();
}

void TVektBaseImageList::SetClearColor(TAlphaColor aValue) {
  if (aValue == FClearColor) return;
  FClearColor = aValue;
  SetNeedRecreateImages(true);
  Change();
}

// While the list is loading, a request is stored as false, so setters that run then do not mark
// the sheets for redrawing.
void TVektBaseImageList::SetNeedRecreateImages(bool aValue) { FNeedRecreateImages = aValue && !IsLoading(); }

// ---- Updates ----

void TVektBaseImageList::BeginUpdate() {
  // Counted here as well as in the base class, so a BeginUpdate without its EndUpdate leaves both
  // brackets open. Code in this unit pairs them with TUpdateScope.
  ++FUpdateCounter;
  TCustomImageList::BeginUpdate();
}

void TVektBaseImageList::EndUpdate() {
  EndImageListUpdate(FUpdateCounter, FNeedRecreateImages, [this] { RecreateImages(); },
                     [this] { TCustomImageList::EndUpdate(); });
}

void TVektBaseImageList::DoChange() {
  // A pending redraw comes first, so whoever the base class notifies finds finished cells.
  if (FNeedRecreateImages) RecreateImages();
  TCustomImageList::DoChange();
}

void TVektBaseImageList::DoProgress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                                    const std::string& aMsg) {
  if (OnProgress) OnProgress(this, aStage, aIndex, aWidth, aHeight, aMsg);
}

// Tries the grid for the given counts at each resolution without changing a sheet, so callers can
// run it before they touch anything. A negative item count is taken as 0.
void TVektBaseImageList::CheckGrid(int aSVGCount, int aStyleCount) const {
  if (!HasSource()) return;
  const TMultiResBitmap& sheets = Source().Items(0).MultiResBitmap();
  const int styles = EffectiveStyleCount(aStyleCount);
  for (int r = 0; r < sheets.Count(); ++r) {
    const double k = sheets.Items(r).Scale();
    // The products are formed in 64 bits: a saturated cell of 2147483647 in 3 styles is
    // 6442450941, which would overflow an int before the bound could refuse it.
    TBitmapOfItem::CheckSize(int64_t{styles} * RoundCell(sheets.Width() * k),
                             int64_t{std::max(aSVGCount, 0)} * RoundCell(sheets.Height() * k));
  }
}

void TVektBaseImageList::ResizeSheets() {
  // The check covers the sheets of all resolutions first, so a refused size leaves none of them
  // resized.
  CheckGrid(GetSVGCount(), GetSVGStyleCount());
  TMultiResBitmap& sheets = Sheets();
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  for (int r = 0; r < sheets.Count(); ++r) {
    TBitmapItem& item = sheets.Items(r);
    // With a base of 32 x 32, scale 1.5, 2 styles and 5 items, a cell is 48 x 48 and the sheet 96
    // x 240.
    item.Bitmap().SetSize(styles * RoundCell(sheets.Width() * item.Scale()),
                          GetSVGCount() * RoundCell(sheets.Height() * item.Scale()));
  }
}

// Tells whether the sheets and layers already present fit the current items and styles, by
// comparing sizes and the layer count but not pixels. With 2 styles, 3 items and a 32 x 32 base,
// the sheet at scale 1.5 must be exactly 96 x 144 and there must be 6 destinations. A list without
// a source has nothing to fit and passes.
bool TVektBaseImageList::StoredGridUsable() {
  if (!HasSource()) return true;
  if (Destination().Count() != ImageCount()) return false;
  const platform::fmx::TMultiResBitmap& sheets = Sheets();
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  for (int r = 0; r < sheets.Count(); ++r) {
    const platform::fmx::TBitmapItem& item = sheets.Items(r);
    if (item.Bitmap().Width() != int64_t{styles} * RoundCell(sheets.Width() * item.Scale()) ||
        item.Bitmap().Height() != int64_t{GetSVGCount()} * RoundCell(sheets.Height() * item.Scale()))
      return false;
  }
  return true;
}

void TVektBaseImageList::RecreateImages() {
  if (!HasSource()) return;
  TUpdateScope update(*this);
  // Lowered before the drawing starts, so the Change calls and the closing bracket inside this
  // method do not find it still raised and begin another full redraw.
  FNeedRecreateImages = false;
  ResizeSheets();
  for (int v = 0; v < GetSVGCount(); ++v) SVGUpdateInternal(v);
  // The layers come last, once the sheets have their new size and cells.
  DestinationLayersUpdate();
}

// Drops the source items from the end until one is left and empties the destinations. That first
// item keeps its size and resolutions, and a 32 x 32 one is made if there was none.
void TVektBaseImageList::Clear() {
  ClearCache(-1);
  while (Source().Count() > 1) Source().Delete(Source().Count() - 1);
  if (Source().Count() == 0) {
    platform::fmx::TCustomSourceItem& source = Source().Add();
    source.MultiResBitmap().SetWidth(32);
    source.MultiResBitmap().SetHeight(32);
    source.MultiResBitmap().Add();
  }
  Destination().Clear();
  Change();
}

void TVektBaseImageList::SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) {
  switch (aEvent) {
    case ileClear: Clear(); break;
    case ileRecreateImages: RecreateImages(); break;
    case ileSVGAdd: SVGInsert(aIndex); break;
    case ileSVGDelete: SVGDelete(aIndex); break;
    case ileSVGUpdate: SVGUpdate(aIndex); break;
    default: break;
  }
}

// ---- Size and resolutions ----

void TVektBaseImageList::SetSize(int aWidth, int aHeight) {
  if (aWidth < 1 || aHeight < 1)
    throw platform::rtl::EArgumentException(
        platform::rtl::Format("Invalid image list size %d x %d", {int64_t{aWidth}, int64_t{aHeight}}));
  if (!HasSource()) return;
  TMultiResBitmap& sheets = Sheets();
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  for (int r = 0; r < sheets.Count(); ++r) {
    const double k = sheets.Items(r).Scale();
    // The new size is tried at each scale before it is stored, so a refused one leaves the old
    // size and sheets as they were.
    TBitmapOfItem::CheckSize(int64_t{styles} * RoundCell(aWidth * k), int64_t{GetSVGCount()} * RoundCell(aHeight * k));
  }
  TUpdateScope update(*this);
  sheets.SetWidth(aWidth);
  sheets.SetHeight(aHeight);
  ResizeSheets();
  // Only marks the cells as outdated; drawing them is left to the end of the update.
  SetNeedRecreateImages(true);
}

void TVektBaseImageList::ResolutionsClear() {
  if (HasSource()) Sheets().Clear();
  ClearCache(-1);
}

void TVektBaseImageList::ResolutionsRegister(const std::vector<int>& aResolutionWidths) {
  // The scales are quotients by the base width, so a width of 0 cannot be used.
  if (!HasSource() || Sheets().Width() == 0) return;
  TMultiResBitmap& sheets = Sheets();
  std::vector<float> scales;
  for (int width : aResolutionWidths)
    if (width >= 1) scales.push_back(float(width) / float(sheets.Width()));
  // Widths below 1 were skipped. If none remains, scale 1 stands in, so the list does not end up
  // without a resolution. With a base width of 32, the widths 32, 48 and 64 become the scales 1,
  // 1.5 and 2.
  if (scales.empty()) scales.push_back(1);
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  for (float k : scales)
    TBitmapOfItem::CheckSize(int64_t{styles} * RoundCell(sheets.Width() * double(k)),
                             int64_t{GetSVGCount()} * RoundCell(sheets.Height() * double(k)));
  // Reached once the new scales have passed the check, so the old resolutions are not cleared for
  // a set that would be refused. The destination layers need no update, as their rectangles are in
  // base units and do not depend on the scale.
  TUpdateScope update(*this);
  ResolutionsClear();
  for (float k : scales) sheets.Add().SetScale(k);
  ResizeSheets();
  for (int v = 0; v < GetSVGCount(); ++v) SVGUpdateInternal(v);
}

// ---- Documents ----

void TVektBaseImageList::SaveSVGToStream(int aIndex, TStream& aStream, bool aSource) {
  const TSVGImageIndexes at = CalcImageIndexes(aIndex, GetSVGStyleCount());
  TSVGListItem* item = GetSVGItem(at.SVGIndex);
  if (!item) return;
  // Without styles the index is not below the count, so the style is null and the document is
  // saved unstyled.
  TSVGImageStyle* style = at.StyleIndex < GetSVGStyleCount() ? GetStyleItem(at.StyleIndex) : nullptr;
  const bool saved = FIsEntityParsing;
  // StyleUpdate returns at once while this is set, so a style touched during saving does not start
  // a redraw. The former value is put back afterwards, on an exception too, which lets such calls
  // nest.
  FIsEntityParsing = true;
  try {
    SaveImageSVG(&item->Record(), style ? &style->Record() : nullptr, aSource, aStream);
  } catch (...) {
    FIsEntityParsing = saved;
    throw;
  }
  FIsEntityParsing = saved;
}

void TVektBaseImageList::ParseSVG(int aIndex, ISVGRoot* aSVGRoot) {
  const TSVGImageIndexes at = CalcImageIndexes(aIndex, GetSVGStyleCount());
  // A missing item does not end the call, as it does in SaveSVGToStream; null is passed on as the
  // record and the root is still handed to the parser.
  TSVGListItem* item = GetSVGItem(at.SVGIndex);
  TSVGImageStyle* style = at.StyleIndex < GetSVGStyleCount() ? GetStyleItem(at.StyleIndex) : nullptr;
  const bool saved = FIsEntityParsing;
  FIsEntityParsing = true;
  ParseImageSVG(item ? &item->Record() : nullptr, style ? &style->Record() : nullptr, aIndex, aSVGRoot,
                [this](TSVGProgressStage aStage, int aAt, int aWidth, int aHeight, const std::string& aMsg) {
                  DoProgress(aStage, aAt, aWidth, aHeight, aMsg);
                });
  FIsEntityParsing = saved;
}

// Gathers the records of the existing items and styles, leaving out null entries, and hands both
// sets over together.
void TVektBaseImageList::PurgeEntities() {
  std::vector<const TSVGListItemRecord*> items;
  for (int v = 0; v < GetSVGCount(); ++v)
    if (TSVGListItem* item = GetSVGItem(v)) items.push_back(&item->Record());
  std::vector<TSVGImageStyleRecord*> styles;
  for (int s = 0; s < GetSVGStyleCount(); ++s)
    if (TSVGImageStyle* style = GetStyleItem(s)) styles.push_back(&style->Record());
  vekt::PurgeEntities(items, styles);
}

RefPtr<ISVGRoot> TVektBaseImageList::CreateSVGRoot(int aIndex) {
  // A fresh root for each call, owned by the caller. The update methods parse once per image and
  // render that root at each resolution.
  RefPtr<ISVGRoot> root = MakeRef<TSVGRootFmx>();
  ParseSVG(aIndex, root.get());
  return root;
}

// ---- Cells ----

void TVektBaseImageList::ImageReplaceInternal(int aIndex, ISVGRoot* aRoot, TBitmapItem& aItem) {
  // The image number is split into its row, the item, and its column, the style. For 48 x 48
  // cells, style 1 of item 2 lands at x 48, y 96.
  const TSVGImageIndexes at = CalcImageIndexes(aIndex, GetSVGStyleCount());
  const int w = RoundCell(Sheets().Width() * double(aItem.Scale()));
  const int h = RoundCell(Sheets().Height() * double(aItem.Scale()));
  // A cell of no pixels has nothing to show.
  if (w <= 0 || h <= 0) return;
  TBitmap cell(w, h);
  DoProgress(psRender, aIndex, w, h, std::string());
  // The cell is filled before drawing, so where the picture leaves it uncovered the sheet gets the
  // clear colour and not the former image.
  cell.Clear(FClearColor);
  SVGRenderToBitmap(aRoot, &cell, FRenderOptions, FAutoViewbox, FAspectRatioAlign, FAspectRatioMeetOrSlice,
                    FClearColor);
  aItem.Bitmap().CopyFrom(cell, at.StyleIndex * w, at.SVGIndex * h);
}

void TVektBaseImageList::SVGUpdateInternal(int aIndex) {
  if (!HasSource() || aIndex < 0 || aIndex >= GetSVGCount()) return;
  TUpdateScope update(*this);
  // At least one column even without styles, so unstyled items are drawn too.
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  TMultiResBitmap& sheets = Sheets();
  for (int s = 0; s < styles; ++s) {
    const int image = ImageIndexOf(aIndex, s, GetSVGStyleCount());
    RefPtr<ISVGRoot> root = CreateSVGRoot(image);
    for (int r = 0; r < sheets.Count(); ++r) ImageReplaceInternal(image, root.get(), sheets.Items(r));
  }
  // Called while the bracket is open, so the change is reported as part of the surrounding update.
  Change();
}

// Redraws one column: the given style for each item. Index 0 is accepted without styles and then
// means the unstyled column, which StyleDelete relies on.
void TVektBaseImageList::StyleUpdateInternal(int aIndex) {
  if (!HasSource() || aIndex < 0 || aIndex >= EffectiveStyleCount(GetSVGStyleCount())) return;
  TUpdateScope update(*this);
  TMultiResBitmap& sheets = Sheets();
  for (int v = 0; v < GetSVGCount(); ++v) {
    const int image = ImageIndexOf(v, aIndex, GetSVGStyleCount());
    RefPtr<ISVGRoot> root = CreateSVGRoot(image);
    for (int r = 0; r < sheets.Count(); ++r) ImageReplaceInternal(image, root.get(), sheets.Items(r));
  }
  Change();
}

void TVektBaseImageList::DestinationLayersUpdate() {
  if (!HasSource()) return;
  TUpdateScope update(*this);
  Destination().Clear();
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  const float w = float(Sheets().Width()), h = float(Sheets().Height());
  // The layers refer to the sheets by the name of the source item, so they must be rebuilt if that
  // name changes.
  const std::string& name = Source().Items(0).Name;
  // Items outside and styles inside give the order of the image numbers. With 2 styles and a 32 x
  // 32 base, image 3 is item 1 in style 1 and gets the rectangle from 32, 32 to 64, 64.
  for (int v = 0; v < GetSVGCount(); ++v)
    for (int s = 0; s < styles; ++s)
      Destination().Add().AddLayer(name, {s * w, v * h, (s + 1) * w, (v + 1) * h});
  Change();
}

// Moves the rendered cells of every sheet for an inserted or deleted row
// (item) or column (style); counts are those after the change.
void TVektBaseImageList::MoveGrid(TGridMove aMove, int aIndex) {
  // Comes before any sheet is changed, so a grid that is too large leaves the cells in place.
  CheckGrid(GetSVGCount(), GetSVGStyleCount());
  TMultiResBitmap& sheets = Sheets();
  const int styles = EffectiveStyleCount(GetSVGStyleCount());
  const int rows = GetSVGCount();
  for (int r = 0; r < sheets.Count(); ++r) {
    TBitmapItem& item = sheets.Items(r);
    const int w = RoundCell(sheets.Width() * double(item.Scale()));
    const int h = RoundCell(sheets.Height() * double(item.Scale()));
    TBitmapOfItem& sheet = item.Bitmap();
    // Rows move in place when the sheet already has the grid's width.
    if ((aMove == TGridMove::SVGInsert || aMove == TGridMove::SVGDelete) && sheet.Width() == styles * w &&
        sheet.Height() == (aMove == TGridMove::SVGInsert ? rows - 1 : rows + 1) * h) {
      if (aMove == TGridMove::SVGInsert)
        sheet.InsertRows(aIndex * h, h);
      else
        sheet.DeleteRows(aIndex * h, h);
      // A sheet that lost its last row is given the grid's width again, which the test above
      // compares when the next item is inserted.
      if (sheet.Height() == 0) sheet.SetSize(styles * w, 0);
      continue;
    }
    // The cells are read from a copy, since the sheet itself takes on the new grid's size before
    // they are put back.
    TBitmapOfItem old = sheet;
    sheet.SetSize(styles * w, rows * h);
    // Without items, or with cells of no pixels, there is nothing to copy.
    if (sheet.IsEmpty()) continue;
    switch (aMove) {
      case TGridMove::SVGInsert:
        sheet.CopyFrom(old, 0, 0, styles * w, aIndex * h, 0, 0);
        // The rows from aIndex on move down by one, leaving row aIndex free. The old sheet had
        // rows - 1 rows, so rows - 1 - aIndex of them are left to move.
        sheet.CopyFrom(old, 0, aIndex * h, styles * w, (rows - 1 - aIndex) * h, 0, (aIndex + 1) * h);
        break;
      case TGridMove::SVGDelete:
        sheet.CopyFrom(old, 0, 0, styles * w, aIndex * h, 0, 0);
        // The old sheet had one row more than now, so rows - aIndex rows lie below the deleted one
        // and close the gap.
        sheet.CopyFrom(old, 0, (aIndex + 1) * h, styles * w, (rows - aIndex) * h, 0, aIndex * h);
        break;
      case TGridMove::StyleInsert:
        sheet.CopyFrom(old, 0, 0, aIndex * w, rows * h, 0, 0);
        // Going from 2 to 3 styles at index 1 with cells 32 wide, column 0 stays and the old
        // column 1 moves from x 32 to x 64. The column at x 32 is left for StyleUpdateInternal to
        // draw.
        sheet.CopyFrom(old, aIndex * w, 0, (styles - 1 - aIndex) * w, rows * h, (aIndex + 1) * w, 0);
        break;
      case TGridMove::StyleDelete:
        sheet.CopyFrom(old, 0, 0, aIndex * w, rows * h, 0, 0);
        // Deleting style 0 of 3 leaves 2, so the 2 columns starting at x w move to x 0.
        sheet.CopyFrom(old, (aIndex + 1) * w, 0, (styles - aIndex) * w, rows * h, aIndex * w, 0);
        break;
    }
  }
}

void TVektBaseImageList::SVGInsert(int aIndex) {
  if (IsLoading() || !HasSource()) return;
  TUpdateScope update(*this);
  // The item must already be in the list, since MoveGrid works with the count after the insertion.
  // It opens the row, which is then drawn, and the layers follow because the image numbers behind
  // it have shifted.
  MoveGrid(TGridMove::SVGInsert, aIndex);
  SVGUpdateInternal(aIndex);
  DestinationLayersUpdate();
}

void TVektBaseImageList::SVGDelete(int aIndex) {
  if (IsLoading() || !HasSource()) return;
  TUpdateScope update(*this);
  MoveGrid(TGridMove::SVGDelete, aIndex);
  // The remaining cells keep their pixels, so moving them and rebuilding the layers is enough.
  DestinationLayersUpdate();
}

void TVektBaseImageList::SVGUpdate(int aIndex) {
  if (IsLoading() || !HasSource()) return;
  SVGUpdateInternal(aIndex);
}

void TVektBaseImageList::StyleInsert(int aIndex) {
  if (IsLoading() || !HasSource()) return;
  TUpdateScope update(*this);
  MoveGrid(TGridMove::StyleInsert, aIndex);
  // The first style changes every picture from unstyled to styled.
  if (GetSVGStyleCount() == 1) aIndex = 0;
  StyleUpdateInternal(aIndex);
  DestinationLayersUpdate();
}

void TVektBaseImageList::StyleDelete(int aIndex) {
  if (IsLoading() || !HasSource()) return;
  TUpdateScope update(*this);
  if (GetSVGStyleCount() == 0) {
    // With the last style gone, the grid still has one column, but its cells show that style. They
    // cannot be moved into place and are drawn again unstyled.
    ResizeSheets();
    StyleUpdateInternal(0);
  } else {
    MoveGrid(TGridMove::StyleDelete, aIndex);
  }
  DestinationLayersUpdate();
}

void TVektBaseImageList::StyleUpdate(int aIndex) {
  // Parsing can touch a style record; without the test on FIsEntityParsing the redraw would parse
  // again from within the parse.
  if (IsLoading() || !HasSource() || FIsEntityParsing) return;
  StyleUpdateInternal(aIndex);
}

void TVektBaseImageList::AssignSettings(const TVektBaseImageList* aSource) {
  RefPtr<TVektCustomImageList> defaults;
  // A null source means default settings, taken from a newly made list that lives until the end of
  // this method.
  if (!aSource) defaults = MakeRef<TVektCustomImageList>();
  const TVektBaseImageList& source = aSource ? *aSource : *defaults;
  // The fields are written directly, without the setters, so no change is reported for each one.
  // The single request at the end covers them together.
  FRenderOptions = source.FRenderOptions;
  FAutoViewbox = source.FAutoViewbox;
  FAspectRatioMeetOrSlice = source.FAspectRatioMeetOrSlice;
  FAspectRatioAlign = source.FAspectRatioAlign;
  FExportSeparator = source.FExportSeparator;
  FExportImageType = source.FExportImageType;
  FExportFolder = source.FExportFolder;
  FClearColor = source.FClearColor;
  if (HasSource() && source.HasSource()) {
    const TMultiResBitmap& from = source.Source().Items(0).MultiResBitmap();
    TMultiResBitmap& to = Sheets();
    to.SetWidth(from.Width());
    to.SetHeight(from.Height());
    to.Clear();
    // Only the scales are taken over; the sheets get their size and pixels when the images are
    // recreated.
    for (int r = 0; r < from.Count(); ++r) to.Add().SetScale(from.Items(r).Scale());
  }
  SetNeedRecreateImages(true);
}

// ---- Export ----

std::string TVektBaseImageList::ExportNameFormat(int aIndex, int aResolutionIndex, bool aSourceItems) {
  // An index that is out of range gives an empty name, while an unsuited image type raises. With
  // aSourceItems the index counts source items, otherwise images.
  if (!HasSource()) return {};
  const bool bitmapType = FExportImageType == etBmp || FExportImageType == etJpg || FExportImageType == etPng;
  if (aSourceItems) {
    if (aIndex < 0 || aIndex >= Source().Count()) return {};
    const TMultiResBitmap& multi = Source().Items(aIndex).MultiResBitmap();
    if (aResolutionIndex < 0 || aResolutionIndex >= multi.Count()) return {};
    if (!bitmapType) throw Exception("Unsuported export image type.");
    const double k = multi.Items(aResolutionIndex).Scale();
    return SafeExportName(ExportItemName(Source().Items(aIndex).Name, aIndex) + FExportSeparator +
                          ExportSizeText(RoundCell(multi.Width() * k), RoundCell(multi.Height() * k)));
  }
  if (aIndex < 0 || aIndex >= ImageCount()) return {};
  if (!bitmapType && FExportImageType != etSvg) throw Exception("Unsuported export image type.");
  const TSVGImageIndexes at = CalcImageIndexes(aIndex, GetSVGStyleCount());
  const TSVGListItem* item = GetSVGItem(at.SVGIndex);
  const TSVGImageStyle* style = GetSVGStyleCount() > 0 ? GetStyleItem(at.StyleIndex) : nullptr;
  std::string name = ExportImageName(style ? style->GetStyleName() : std::string(),
                                     item ? item->GetSVGName() : std::string(), at.SVGIndex, FExportSeparator);
  // The SVG name carries its extension and no size, since it is the same at any resolution. Bitmap
  // names are returned without an extension, which SaveImagesToExportFolder appends.
  if (FExportImageType == etSvg) return SafeExportName(name) + ".svg";
  const TMultiResBitmap& sheets = Source().Items(0).MultiResBitmap();
  if (aResolutionIndex >= 0 && aResolutionIndex < sheets.Count() && Destination().Count() > 0 &&
      Destination().Items(0).Layers.Count() > 0) {
    const platform::fmx::TRectF& r = Destination().Items(0).Layers.Items(0).SourceRect;
    const double k = sheets.Items(aResolutionIndex).Scale();
    // The size comes from the first image's layer: 32 x 32 at scale 1.5 is named as 48 x 48.
    // Without a layer or a matching resolution, the name stays without a size.
    name += FExportSeparator + ExportSizeText(RoundCell(k * r.Width()), RoundCell(k * r.Height()));
  }
  return SafeExportName(name);
}

void TVektBaseImageList::SaveImageToStream(TStream& aStream, TSVGExportImageType aType, int aIndex, int aWidth,
                                           int aHeight, bool /*aMask*/) {
  if (aIndex < 0 || aIndex >= ImageCount()) throw Exception("Index out of range.");
  if (aType == etSvg) {
    // An SVG has no pixel size, so the width and height are not looked at and may be 0, as the
    // folder export passes them.
    SaveSVGToStream(aIndex, aStream, false);
    return;
  }
  if (aType != etBmp && aType != etJpg && aType != etPng) throw Exception("Unsupported image type");
  platform::fmx::CheckBitmapSize(aWidth, aHeight);
  if (aWidth < 1 || aHeight < 1) throw platform::rtl::EArgumentException("Bitmap size too small.");
  TBitmap bitmap(aWidth, aHeight);
  // Rendered from the document at the requested size, so the result is not a stretched copy of a
  // sheet's cell.
  RefPtr<ISVGRoot> root = CreateSVGRoot(aIndex);
  DoProgress(psRender, aIndex, aWidth, aHeight, std::string());
  bitmap.Clear(FClearColor);
  SVGRenderToBitmap(root.get(), &bitmap, FRenderOptions, FAutoViewbox, FAspectRatioAlign, FAspectRatioMeetOrSlice,
                    FClearColor);
  platform::fmx::TBitmapSurface surface;
  bitmap.AssignTo(surface);
  platform::fmx::TBitmapCodecManager::SaveToStream(aStream, surface, ExportExtension(aType));
}

void TVektBaseImageList::SaveImageToFile(const std::string& aFilename, int aIndex, int aWidth, int aHeight,
                                         bool aMask) {
  TSVGExportImageType type;
  // The type follows from the file name's extension. An unknown one, or an icon, is refused before
  // the file is written.
  if (!ExportImageTypeFromFileName(aFilename, type) || type == etIco) throw Exception("Unsupported image type");
  SaveFileReplacing(aFilename,
                    [&](TStream& aStream) { SaveImageToStream(aStream, type, aIndex, aWidth, aHeight, aMask); });
}

void TVektBaseImageList::SaveImagesToExportFolder(bool aSourceItems) {
  if (!HasSource()) return;
  std::error_code error;
  // The overload with an error code returns false for a missing or unreadable path, so such cases
  // end in the message below.
  if (!std::filesystem::is_directory(FExportFolder, error))
    throw Exception(platform::rtl::Format("Folder %s does not exist", {FExportFolder}));
  const std::filesystem::path folder(FExportFolder);
  const bool bitmapType = FExportImageType == etBmp || FExportImageType == etJpg || FExportImageType == etPng;
  if (!aSourceItems) {
    if (ImageCount() == 0 || Destination().Count() == 0 || Destination().Items(0).Layers.Count() == 0) return;
    if (!bitmapType && FExportImageType != etSvg) throw Exception("Unsuported export image type.");
    const platform::fmx::TRectF layer = Destination().Items(0).Layers.Items(0).SourceRect;
    const TMultiResBitmap& sheets = Sheets();
    for (int i = 0; i < ImageCount(); ++i) {
      for (int r = 0; r < sheets.Count(); ++r) {
        const std::string name = ExportNameFormat(i, r, false);
        if (FExportImageType == etSvg) {
          SaveImageToFile((folder / name).string(), i, 0, 0, false);
          // One SVG per image is enough, as further resolutions would yield the same name and
          // content.
          break;
        }
        const double k = sheets.Items(r).Scale();
        SaveImageToFile((folder / (name + ExportExtension(FExportImageType))).string(), i,
                        RoundCell(k * layer.Width()), RoundCell(k * layer.Height()), false);
      }
    }
    return;
  }
  if (FExportImageType == etSvg) {
    for (int v = 0; v < GetSVGCount(); ++v) {
      const TSVGListItem* item = GetSVGItem(v);
      if (!item) continue;
      // The item's own text is written as it stands, without a style, so this gives one file per
      // item and not one per image.
      const std::string text = item->GetSVG().Text();
      SaveFileReplacing((folder / (SafeExportName(ExportItemName(item->GetSVGName(), v)) + ".svg")).string(),
                        [&](TStream& aStream) { aStream.WriteBuffer(text.data(), int64_t(text.size())); });
    }
    return;
  }
  if (!bitmapType) throw Exception("Unsuported export image type.");
  for (int source = 0; source < Source().Count(); ++source) {
    const TMultiResBitmap& multi = Source().Items(source).MultiResBitmap();
    for (int r = 0; r < multi.Count(); ++r) {
      platform::fmx::TBitmapSurface surface;
      // Here the whole stored sheet is saved, with its cells side by side, one file for each
      // source item and resolution.
      multi.Items(r).Bitmap().AssignTo(surface);
      const std::string name = ExportNameFormat(source, r, true) + ExportExtension(FExportImageType);
      SaveFileReplacing((folder / name).string(), [&](TStream& aStream) {
        platform::fmx::TBitmapCodecManager::SaveToStream(aStream, surface, ExportExtension(FExportImageType));
      });
    }
  }
}

}  // namespace vekt
