/*
 * Changes image lists by item, style, size, scale, template and stored data, then compares the
 * pictures with those of a list built afresh with the expected content. Signatures from the
 * fixture reduces a list to one number per image, which makes two lists comparable. TProgressLog
 * counts the parse, render and resample steps a change causes, so the tests also pin how much work
 * is done. Where building the list is not to be counted, the log is attached after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ImageListFixture.h"
#include "platform/vcl/Messaging.h"

namespace rtl = vekt::platform::rtl;
namespace pvcl = vekt::platform::vcl;
using namespace vekt::vcl;
using namespace vekt::vcl_test;

namespace {

// Counts the images the list renders at each stage.
struct TProgressLog {
  int Parses = 0, Renders = 0, Resamples = 0;
  std::vector<std::string> Messages;
  // Replaces the list's progress handler. The handler holds a pointer to this log, so the log must
  // stay in place, and alive, for as long as the list may report progress.
  void Attach(TVektBaseImageList& aList) {
    aList.OnProgress = [this](TVektBaseImageList*, vekt::TSVGProgressStage aStage, int, int, int,
                              const std::string& aMsg) {
      if (aStage == vekt::psParse) ++Parses;
      if (aStage == vekt::psRender) ++Renders;
      if (aStage == vekt::psResample) ++Resamples;
      if (!aMsg.empty()) Messages.push_back(aMsg);
    };
  }
};

}  // namespace

TEST(VektImageList, ImagesFollowInsertedAndDeletedItemsAndStyles) {
  const struct {
    const char* What;
    int Items, Styles;
    std::function<void(TVektImageList&)> Change;
    // The content the list must end up with, as the numbers given to MakeListOf: after style 1 is
    // inserted at 0 in front of style 0, the styles are 1, 0.
    std::vector<int> ItemsAfter, StylesAfter;
    // Images rendered by the change. A new style or item renders its images
    // when it arrives and again when its text is set: 2 x its images, not
    // every image of the list.
    int Renders;
  } cases[] = {
      {"first style arrives", 3, 0, [](TVektImageList& l) { AddStyle(l, 0); }, {0, 1, 2}, {0}, 6},
      {"a style at 0", 3, 1, [](TVektImageList& l) { AddStyle(l, 1, 0); }, {0, 1, 2}, {1, 0}, 6},
      {"style 1 of 3 removed", 2, 3, [](TVektImageList& l) { l.GetSVGStyles().Delete(1); }, {0, 1}, {0, 2}, 0},
      {"the last style removed", 2, 1, [](TVektImageList& l) { l.GetSVGStyles().Delete(0); }, {0, 1}, {}, 2},
      {"an item at 1", 2, 2, [](TVektImageList& l) { l.InsertSVG(1, ItemSVG(5)); }, {0, 5, 1}, {0, 1}, 4},
      {"item 0 removed", 3, 2, [](TVektImageList& l) { l.DeleteSVG(0); }, {1, 2}, {0, 1}, 0},
      {"an index outside removes nothing", 2, 2, [](TVektImageList& l) { l.DeleteSVG(7); }, {0, 1}, {0, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto list = MakeList(c.Items, c.Styles);
    TProgressLog log;
    log.Attach(*list);
    // The log is already attached, so renders caused by the change count and those of building the
    // list do not.
    c.Change(*list);
    auto fresh = MakeListOf(c.ItemsAfter, c.StylesAfter);
    const std::vector<int> expected = Signatures(*fresh);
    EXPECT_EQ(std::set<int>(expected.begin(), expected.end()).size(), expected.size()) << "pictures tell apart";
    EXPECT_EQ(Signatures(*list), expected);
    // Removing an item or one of several styles drops finished images and costs nothing. Removing
    // the last style leaves 2 items that must be drawn without a style, hence 2. An item added
    // under 2 styles has 2 images, rendered twice: 4.
    EXPECT_EQ(log.Renders, c.Renders);
  }
}

TEST(VektImageList, NamesAreUniqueIgnoringCase) {
  auto list = rtl::MakeRef<TVektImageList>();
  for (int i = 0; i < 3; ++i) list->GetSVGItems().Add();
  EXPECT_EQ(list->GetSVGItem(0)->GetSVGName(), "SVGItem_0");
  EXPECT_EQ(list->GetSVGItem(2)->GetSVGName(), "SVGItem_2");
  // The placeholder shows the item's index.
  EXPECT_NE(list->GetSVGItem(2)->GetSVG().Text().find(">2</text>"), std::string::npos);
  // SVGItem_1 and SVGItem_2 are taken when case is ignored, so the number runs on to 3. The rest
  // of the given spelling is kept.
  list->GetSVGItem(0)->SetSVGName("svgitem_1");
  EXPECT_EQ(list->GetSVGItem(0)->GetSVGName(), "svgitem_3");
  list->GetSVGStyles().Add();
  list->GetSVGStyles().Add();
  EXPECT_EQ(list->GetStyleItem(1)->GetStyleName(), "Style_1");
  // AddSVG with blank text and name keeps the placeholder and the name
  // (SVGItem_0 is free again: only a name in use is numbered on).
  const int index = list->AddSVG("  ", " ");
  EXPECT_EQ(list->GetSVGItem(index)->GetSVGName(), "SVGItem_0");
  EXPECT_FALSE(list->GetSVGItem(index)->IsEmpty());
}

TEST(VektImageList, OuterSVGTypesAndTextThatIsNotWellFormed) {
  auto list = MakeList(1, 1);
  TSVGImageStyle* style = list->GetStyleItem(0);
  list->SetRenderOptions({vekt::sroClippath});
  style->SetOuterSVGType(vekt::ostGlow);
  EXPECT_TRUE(list->GetRenderOptions().Contains(vekt::sroFilters));
  EXPECT_NE(style->GetOuterSVG().Text().find("fltr_glow"), std::string::npos);
  // Setting the type to none does not clear the text the glow type filled in.
  style->SetOuterSVGType(vekt::ostNone);
  EXPECT_NE(style->GetOuterSVG().Text().find("fltr_glow"), std::string::npos);
  rtl::TStringList broken;
  broken.Add("<svg><g></svg>");
  // The text is not well formed, as g is left open. The failed call must change neither the type
  // nor the text.
  EXPECT_THROW(style->SetOuterSVG(broken), std::exception);
  EXPECT_EQ(style->GetOuterSVGType(), vekt::ostNone);
  EXPECT_NE(style->GetOuterSVG().Text().find("fltr_glow"), std::string::npos);
  rtl::TStringList blank;
  blank.Add("   ");
  style->SetOuterSVG(blank);
  EXPECT_TRUE(style->GetOuterSVG().IsEmpty());
}

TEST(VektImageList, StyleEntitiesOverrideLearnAndPurge) {
  auto list = rtl::MakeRef<TVektImageList>();
  list->AddSVG(
      "<!DOCTYPE svg [<!ENTITY fg \"#FF0000\">]>"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\" "
      "fill=\"&fg;\"/></svg>");
  TSVGImageStyle* style = list->GetSVGStyles().Add();
  // Rendering the style's images taught it the entity, with the value.
  ASSERT_EQ(style->GetEntityNames().Count(), 1);
  EXPECT_EQ(style->GetEntityNames()[0], "fg");
  EXPECT_EQ(style->GetEntityValues()[0], "#FF0000");
  EXPECT_EQ(Signatures(*list), (std::vector<int>{0xFFFF}));
  rtl::TStringList values;
  values.Add("#0000FF");
  style->SetEntityValues(values);
  EXPECT_EQ(Signatures(*list), (std::vector<int>{0xFF00}));
  // An empty value does not override: the document's own value shows.
  values.Put(0, "");
  style->SetEntityValues(values);
  EXPECT_EQ(Signatures(*list), (std::vector<int>{0xFFFF}));
  // A name no item declares goes with its value.
  rtl::TStringList names;
  names.Add("fg");
  names.Add("unused");
  values.Put(0, "#00FF00");
  values.Add("1");
  // Names and values are matched by position, so "unused" belongs to "1" and both must go
  // together. The value of fg has to survive the purge.
  style->SetEntityNames(names);
  style->SetEntityValues(values);
  list->PurgeEntities();
  EXPECT_EQ(style->GetEntityNames().Strings(), (std::vector<std::string>{"fg"}));
  EXPECT_EQ(style->GetEntityValues().Strings(), (std::vector<std::string>{"#00FF00"}));
}

TEST(VektImageList, TextThatDoesNotParseShowsTheErrorPicture) {
  auto list = rtl::MakeRef<TVektImageList>();
  TProgressLog log;
  log.Attach(*list);
  list->AddSVG("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>");
  EXPECT_EQ(log.Messages.size(), 1u);
  // The error picture: a red frame and cross, "Error" in red.
  auto bitmap = rtl::MakeRef<pvcl::TBitmap>();
  list->GetBitmap(0, bitmap.get());
  bool red = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t argb = bitmap->GetPixelARGB(x, y);
      // A pixel counts as red with alpha above 128, red above 200 and the green and blue half
      // below 0x4040. 0xFFFF0000 passes; white, 0xFFFFFFFF, does not, since 0xFFFF is too large.
      red = red || ((argb >> 24) > 128 && ((argb >> 16) & 0xFF) > 200 && (argb & 0xFFFF) < 0x4040);
    }
  EXPECT_TRUE(red);
}

TEST(VektImageList, OneRenderOfEveryImageAtTheOutermostEndUpdate) {
  auto list = rtl::MakeRef<TVektImageList>();
  TProgressLog log;
  log.Attach(*list);
  list->BeginUpdate();
  // Updates nest: the first EndUpdate below still leaves one open, so nothing may be rendered yet.
  list->BeginUpdate();
  for (int v = 0; v < 3; ++v) list->AddSVG(ItemSVG(v));
  AddStyle(*list, 0);
  AddStyle(*list, 1);
  list->SetSize(24, 24);
  list->EndUpdate();
  EXPECT_EQ(log.Renders, 0);
  list->EndUpdate();
  // Three items in two styles make 6 images, each rendered once although items, styles and size
  // all changed.
  EXPECT_EQ(log.Renders, 6);
  EXPECT_EQ(list->GetCount(), 6);
  EXPECT_EQ(Signatures(*list), Signatures(*MakeList(3, 2)));
}

TEST(VektImageList, DrawsAtAnyWidthByBothScalingKinds) {
  for (auto kind : {skReRender, skBestFitFromResolutions}) {
    SCOPED_TRACE(int(kind));
    auto list = MakeList(2, 0);
    list->SetScalingKind(kind);
    if (kind == skBestFitFromResolutions) {
      EXPECT_EQ(list->ResolutionAdd(32), 0);
    }
    auto canvasBitmap = TVektBaseImageList::CreateDefaultBitmap(40, 40);
    TProgressLog log;
    log.Attach(*list);
    list->Draw(canvasBitmap->GetCanvas(), 0, 0, 32, 1);
    // Width 32 differs from the list's 16. Re-rendering draws that one image anew; best fit takes
    // the stored picture of width 32.
    EXPECT_EQ(log.Renders, kind == skReRender ? 1 : 0);
    // The picture covers 0 to 31, so (31, 31) is its last pixel and (33, 33) must stay
    // transparent.
    const uint32_t inside = canvasBitmap->GetPixelARGB(31, 31), outside = canvasBitmap->GetPixelARGB(33, 33);
    EXPECT_EQ(inside, 0xFF200000u);
    EXPECT_EQ(outside >> 24, 0u);
  }
  // Best fit without a resolution renders the SVG at that width.
  auto list = MakeList(1, 0);
  list->SetScalingKind(skBestFitFromResolutions);
  auto canvasBitmap = TVektBaseImageList::CreateDefaultBitmap(40, 40);
  list->Draw(canvasBitmap->GetCanvas(), 0, 0, 32, 0);
  EXPECT_EQ(canvasBitmap->GetPixelARGB(31, 31), 0xFF100000u);
}

TEST(VektImageList, ChangeScaleByBothScalingKinds) {
  auto list = MakeList(2, 0);
  TProgressLog log;
  log.Attach(*list);
  list->ChangeScale(2, 1);
  EXPECT_EQ(list->GetWidth(), 32);
  EXPECT_EQ(log.Renders, 2);
  EXPECT_EQ(Signatures(*list), Signatures(*MakeList(2, 0)));

  // A scale change of the owner's form reaches a scaled list only.
  auto form = rtl::MakeRef<rtl::TComponent>();
  auto owned = MakeList(1, 0);
  form->InsertComponent(owned.get());
  const pvcl::TChangeScaleMessage message(form.get(), 3, 2, true);
  // The message reaches the list through its owner, but an unscaled list ignores it. Scaled, it
  // goes from 16 by 3 / 2 to 24.
  rtl::TMessageManager::DefaultManager().SendMessage(form.get(), message);
  EXPECT_EQ(owned->GetWidth(), 16);
  owned->SetScaled(true);
  rtl::TMessageManager::DefaultManager().SendMessage(form.get(), message);
  EXPECT_EQ(owned->GetWidth(), 24);

  auto fitted = MakeList(2, 0);
  fitted->SetScalingKind(skBestFitFromResolutions);
  fitted->ChangeScale(2, 1);
  EXPECT_EQ(fitted->GetWidth(), 16) << "no resolution: the size stays";
  fitted->ResolutionAdd(32);
  TProgressLog fittedLog;
  fittedLog.Attach(*fitted);
  // The pictures of width 32 exist now, so the list takes them over: one resample per image and no
  // render.
  fitted->ChangeScale(2, 1);
  EXPECT_EQ(fitted->GetWidth(), 32);
  EXPECT_EQ(fittedLog.Renders, 0);
  EXPECT_EQ(fittedLog.Resamples, 2);
  EXPECT_EQ(Signatures(*fitted), Signatures(*MakeList(2, 0)));
}

TEST(VektImageList, Templates) {
  const struct {
    int Id;
    std::vector<int> Widths;
    std::vector<std::string> Styles;
    bool Masked, Scaled;
    pvcl::TColorDepth Depth;
    TSVGScalingKind Kind;
    vekt::TSVGExportImageType Export;
  } cases[] = {
      {0, {}, {}, false, true, pvcl::cd32Bit, skReRender, vekt::etPng},
      {1, {}, {"Disabled"}, false, true, pvcl::cd32Bit, skReRender, vekt::etPng},
      {2, {}, {"Normal", "Disabled"}, false, false, pvcl::cd32Bit, skReRender, vekt::etPng},
      {3, {16, 20, 24, 28}, {"Normal", "Disabled"}, false, false, pvcl::cd32Bit, skBestFitFromResolutions, vekt::etPng},
      {4, {16, 24, 32, 48, 64, 256}, {}, true, false, pvcl::cd32Bit, skReRender, vekt::etIco},
      {5, {16, 24, 32, 48, 64, 256}, {}, false, false, pvcl::cd32Bit, skReRender, vekt::etIco},
      {6, {}, {}, true, true, pvcl::cd24Bit, skReRender, vekt::etPng},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto list = MakeList(2, 3);
    // The three styles and the width of 40 are there to be replaced: a template that lists no
    // styles or widths must remove them.
    list->ResolutionAdd(40);
    list->SetTemplate(c.Id);
    std::vector<int> widths;
    for (const auto& resolution : list->GetResolutions()) widths.push_back(resolution->GetWidth());
    EXPECT_EQ(widths, c.Widths);
    std::vector<std::string> styles;
    for (int s = 0; s < list->GetSVGStyleCount(); ++s) styles.push_back(list->GetStyleItem(s)->GetStyleName());
    EXPECT_EQ(styles, c.Styles);
    EXPECT_EQ(list->GetMasked(), c.Masked);
    EXPECT_EQ(list->GetScaled(), c.Scaled);
    EXPECT_EQ(list->GetColorDepth(), c.Depth);
    EXPECT_EQ(list->GetScalingKind(), c.Kind);
    EXPECT_EQ(list->GetExportImageType(), c.Export);
    // A list without styles still has one image per item, hence at least 1: template 0 gives 2
    // images, template 2 with two styles gives 4.
    EXPECT_EQ(list->GetCount(), 2 * std::max<int>(1, int(c.Styles.size())));
    for (const auto& resolution : list->GetResolutions()) EXPECT_EQ(resolution->GetCount(), list->GetCount());
  }
  auto list = MakeList(2, 3);
  // 7 names no template here, and the three styles stay.
  list->SetTemplate(7);
  EXPECT_EQ(list->GetSVGStyleCount(), 3);
}

TEST(VektImageList, LinkedListsFollowTheirParent) {
  auto parent = MakeList(2, 2);
  auto all = rtl::MakeRef<TVektLinkedImageList>();
  auto disabled = rtl::MakeRef<TVektLinkedImageList>();
  all->SetParentImageList(parent.get());
  // With no style index set, the first list shows all the parent's images; this one shows the
  // items in style 1 alone.
  disabled->SetParentStyleIndex(1);
  disabled->SetParentImageList(parent.get());
  EXPECT_EQ(Signatures(*all), Signatures(*parent));
  EXPECT_EQ(Signatures(*disabled), Signatures(*MakeListOf({0, 1}, {1})));
  parent->AddSVG(ItemSVG(2));
  EXPECT_EQ(Signatures(*all), Signatures(*parent));
  EXPECT_EQ(Signatures(*disabled), Signatures(*MakeListOf({0, 1, 2}, {1})));
  // A style added to the parent reaches the lists that show all of them.
  AddStyle(*parent, 2, 0);
  EXPECT_EQ(Signatures(*all), Signatures(*parent));
  // With style 2 put at 0 the order is 2, 0, 1. The link keeps its index 1, not its style, so it
  // now shows style 0.
  EXPECT_EQ(Signatures(*disabled), Signatures(*MakeListOf({0, 1, 2}, {0})));
  // The last reference goes here. The linked lists do not keep the parent alive, so they must drop
  // their pointer and become empty.
  parent = nullptr;
  EXPECT_EQ(all->GetParentImageList(), nullptr);
  EXPECT_EQ(all->GetCount(), 0);
  EXPECT_EQ(disabled->GetCount(), 0);
}

TEST(VektImageList, StoredResolutionsEqualAndRoundTrip) {
  auto list = MakeList(3, 0);
  EXPECT_EQ(list->ResolutionAdd(24), 0);
  EXPECT_EQ(list->ResolutionAdd(24), 0);
  // A width already there is not added twice; its index comes back. 20 sorts in front of 24 and so
  // takes index 0.
  EXPECT_EQ(list->ResolutionAdd(20), 0);
  ASSERT_EQ(list->GetResolutionCount(), 2);
  rtl::TStringStream stored;
  list->WriteAdvData(stored);
  auto copy = MakeList(3, 0);
  EXPECT_FALSE(copy->Equal(list.get()));
  stored.SetPosition(0);
  copy->ReadAdvData(stored);
  EXPECT_TRUE(copy->Equal(list.get()));
  // Reading again replaces, not appends.
  stored.SetPosition(0);
  copy->ReadAdvData(stored);
  EXPECT_EQ(copy->GetResolutionCount(), 2);
  // Deleting an item drops its slot in every resolution.
  list->DeleteSVG(1);
  EXPECT_EQ(list->GetResolutions().Get(1)->GetCount(), 2);
}
