/*
 * Checks the image list by reading pixels out of the sheets it renders. Each resolution has one
 * sheet, with a row per SVG and a column per style, and the list's images number these cells row
 * by row. Most tests start from the same grid of plain coloured squares, change it, and then look
 * at cell colours, image counts or the number of renders. Further tests cover export names and
 * files, and the linked lists and linked image that follow a list until it is freed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "crossplatform/ImageListFMX.h"
#include "crossplatform/LinkedImageFMX.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TempFiles.h"

namespace vekt {
namespace {

using platform::fmx::TAlphaColor;

// The two arrays pair up by index: a square filled with kFills[i] must read back as kColours[i],
// which is ARGB.
const TAlphaColor kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
const char* const kFills[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00"};

std::string Square(int aColour) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" "
                     "fill=\"") +
         kFills[aColour] + "\"/></svg>";
}

// Renders counted per image through OnProgress.
struct TRenderCount {
  std::vector<int> Images;
  void Attach(TVektBaseImageList& aList) {
    // The handler captures this, so renders go to the very object that was attached, not to a
    // later copy of it.
    aList.OnProgress = [this](TVektBaseImageList*, TSVGProgressStage aStage, int aIndex, int, int,
                              const std::string&) {
      if (aStage == psRender) Images.push_back(aIndex);
    };
  }
};

// 3 SVGs, each its own colour, in styles "Normal" and "Disabled" (20 %
// opacity), base size 16, resolutions 16 and 32.
RefPtr<TVektImageList> GridList() {
  auto list = MakeRef<TVektImageList>();
  list->BeginUpdate();
  list->SetSize(16, 16);
  list->ResolutionsRegister({16, 32});
  for (int i = 0; i < 3; ++i) list->AddSVG(Square(i), "Icon" + std::to_string(i));
  list->SVGStyles().Add().SetStyleName("Normal");
  TSVGImageStyle& disabled = list->SVGStyles().Add();
  disabled.SetStyleName("Disabled");
  disabled.SetOuterSVGType(ostOpacity);
  list->EndUpdate();
  return list;
}

const platform::fmx::TBitmapOfItem& Sheet(TVektBaseImageList& aList, int aResolution) {
  return aList.Source().Items(0).MultiResBitmap().Items(aResolution).Bitmap();
}

// The colour of the middle of cell (svg, style) of a resolution.
TAlphaColor Cell(TVektBaseImageList& aList, int aResolution, int aSVG, int aStyle) {
  // The cell sizes are those of GridList, 16 and 32. Cell(list, 1, 2, 1) has w = 32 and reads the
  // pixel at x = 32 + 16 = 48, y = 64 + 16 = 80.
  const int w = aResolution == 0 ? 16 : 32;
  return Sheet(aList, aResolution).Pixel(aStyle * w + w / 2, aSVG * w + w / 2);
}

TEST(ImageListFMX, ANewListHasOneSourceOfOneResolution) {
  auto list = MakeRef<TVektImageList>();
  ASSERT_EQ(list->Source().Count(), 1);
  EXPECT_EQ(list->GetWidth(), 32);
  EXPECT_EQ(list->GetHeight(), 32);
  ASSERT_EQ(list->Source().Items(0).MultiResBitmap().Count(), 1);
  EXPECT_EQ(list->Source().Items(0).MultiResBitmap().Items(0).Scale(), 1);
  EXPECT_EQ(list->Destination().Count(), 0);
}

TEST(ImageListFMX, TheGridHoldsEveryImageAtEveryResolution) {
  auto list = GridList();
  // 2 styles of 16 pixels give a width of 32, and 3 SVGs a height of 48; the second resolution
  // doubles both.
  EXPECT_EQ(Sheet(*list, 0).Width(), 32);
  EXPECT_EQ(Sheet(*list, 0).Height(), 48);
  EXPECT_EQ(Sheet(*list, 1).Width(), 64);
  EXPECT_EQ(Sheet(*list, 1).Height(), 96);
  ASSERT_EQ(list->Count(), 6);
  // An image's index is its SVG times the number of styles, plus its style. Index 3 is 1 * 2 + 1,
  // so SVG 1 in style 1: row 1, column 1, in base-size coordinates.
  const platform::fmx::TRectF layer = list->Destination().Items(3).Layers.Items(0).SourceRect;
  EXPECT_EQ(layer.Left, 16);
  EXPECT_EQ(layer.Top, 16);
  EXPECT_EQ(layer.Right, 32);
  EXPECT_EQ(layer.Bottom, 32);
  for (int r = 0; r < 2; ++r)
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(Cell(*list, r, v, 0), kColours[v]) << r << " " << v;
      // 20 % of 255 is 51. The colour channels stay at full value because the pixel is not
      // premultiplied.
      EXPECT_EQ(Cell(*list, r, v, 1) >> 24, 51u) << r << " " << v;
      EXPECT_EQ(Cell(*list, r, v, 1) & 0xFFFFFF, kColours[v] & 0xFFFFFF) << r << " " << v;
    }
  platform::fmx::TBitmap* image3 = list->Bitmap(32, 32, 2);
  ASSERT_TRUE(image3);
  EXPECT_EQ(image3->Pixel(16, 16), kColours[1]);
}

TEST(ImageListFMX, InsertingAndDeletingMovesCellsAndRendersOnlyNewOnes) {
  struct Case {
    const char* What;
    std::function<void(TVektImageList&)> Change;
    // Renders over all resolutions. A new SVG needs 1 * 2 styles * 2 resolutions = 4 and a new
    // style 3 SVGs * 2 resolutions = 6, while a deletion needs none because the remaining cells
    // are moved.
    size_t Renders;
    // The colour of SVG column 0 rows, top down, at resolution 1.
    std::vector<TAlphaColor> Rows;
    int Styles;
  } cases[] = {
      {"an SVG inserted at 0", [](TVektImageList& l) { l.InsertSVG(0, Square(3), "New"); }, 2 * 2,
       {kColours[3], kColours[0], kColours[1], kColours[2]}, 2},
      {"SVG 1 deleted", [](TVektImageList& l) { l.DeleteSVG(1); }, 0, {kColours[0], kColours[2]}, 2},
      {"a style inserted at 0", [](TVektImageList& l) { l.SVGStyles().Insert(0); }, 3 * 2,
       {kColours[0], kColours[1], kColours[2]}, 3},
      {"style 0 deleted", [](TVektImageList& l) { l.SVGStyles().Delete(0); }, 0,
       {0x33FF0000, 0x3300FF00, 0x330000FF}, 1},
  };
  for (const Case& c : cases) {
    auto list = GridList();
    TRenderCount count;
    // Attached only after the grid is built, so the renders of the setup are not counted.
    count.Attach(*list);
    c.Change(*list);
    EXPECT_EQ(count.Images.size(), c.Renders) << c.What;
    ASSERT_EQ(list->Count(), int(c.Rows.size()) * c.Styles) << c.What;
    for (size_t v = 0; v < c.Rows.size(); ++v) {
      // After inserting a style at 0 the old "Normal" column is column 1.
      const int column = std::string(c.What).find("style inserted") != std::string::npos ? 1 : 0;
      // Opaque rows are compared exactly. Once style 0 is deleted, the Disabled column moves to
      // column 0 and its expected colours have alpha 0x33, which is 51; for those rows only the
      // alpha is compared.
      const TAlphaColor got = Cell(*list, 1, int(v), column);
      if (c.Rows[v] >> 24 == 0xFF)
        EXPECT_EQ(got, c.Rows[v]) << c.What << " row " << v;
      else
        EXPECT_EQ(got >> 24, 51u) << c.What << " row " << v;
    }
  }
}

TEST(ImageListFMX, DeletingTheLastStyleLeavesOneColumn) {
  auto list = MakeRef<TVektImageList>();
  list->SetSize(16, 16);
  list->AddSVG(Square(0), "");
  list->SVGStyles().Add().SetOuterSVGType(ostOpacity);
  EXPECT_EQ(Sheet(*list, 0).Pixel(8, 8) >> 24, 51u);
  list->SVGStyles().Delete(0);
  // Without styles the list still has one column, drawn plainly, so the opacity of the deleted
  // style is gone.
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(Sheet(*list, 0).Width(), 16);
  EXPECT_EQ(Sheet(*list, 0).Pixel(8, 8), kColours[0]);
}

TEST(ImageListFMX, MovingAnItemRendersAgainAtTheNextChange) {
  auto list = GridList();
  // Moving SVG 0 to position 2 gives the order 1, 2, 0, so the top row becomes green and the
  // bottom row red.
  list->SVGItems().Move(0, 2);
  EXPECT_FALSE(list->GetNeedRecreateImages());
  EXPECT_EQ(Cell(*list, 0, 0, 0), kColours[1]);
  EXPECT_EQ(Cell(*list, 0, 2, 0), kColours[0]);
}

TEST(ImageListFMX, BadSizesAndResolutionsAreRefused) {
  auto list = GridList();
  EXPECT_THROW(list->SetSize(0, 16), platform::rtl::EArgumentException);
  EXPECT_EQ(list->GetWidth(), 16);
  // Past the sheets' memory bound: refused before anything changes.
  EXPECT_THROW(list->SetSize(20000, 20000), platform::rtl::EArgumentException);
  EXPECT_EQ(list->GetWidth(), 16);
  EXPECT_EQ(Cell(*list, 0, 1, 0), kColours[1]);
  // Unusable resolutions raise no error; the list falls back to a single one at scale 1.
  list->ResolutionsRegister({0, -4});
  ASSERT_EQ(list->Source().Items(0).MultiResBitmap().Count(), 1);
  EXPECT_EQ(list->Source().Items(0).MultiResBitmap().Items(0).Scale(), 1);
  EXPECT_EQ(Cell(*list, 0, 2, 0), kColours[2]);
}

TEST(ImageListFMX, ABadDocumentShowsTheErrorPicture) {
  auto list = MakeRef<TVektImageList>();
  std::vector<std::string> messages;
  list->OnProgress = [&](TVektBaseImageList*, TSVGProgressStage aStage, int, int, int, const std::string& aMsg) {
    if (aStage == psParse && !aMsg.empty()) messages.push_back(aMsg);
  };
  list->AddSVG("<svg><g></svg>", "broken");
  EXPECT_EQ(messages.size(), 1u);
  // The red frame of the error document.
  const TAlphaColor edge = Sheet(*list, 0).Pixel(0, 16);
  EXPECT_EQ(edge & 0xFFFFFF, 0xFF0000u);
  EXPECT_GT(edge >> 24, 100u);
}

TEST(ImageListFMX, ExportNames) {
  auto list = MakeRef<TVektImageList>();
  list->BeginUpdate();
  list->SetSize(16, 16);
  list->ResolutionsRegister({16, 32});
  list->AddSVG(Square(0), "Home");
  // The dots and slashes of this name must come out as underscores, so that an export cannot climb
  // out of its folder.
  list->AddSVG(Square(1), "../../escape");
  list->SVGStyles().Add().SetStyleName("Disabled");
  list->EndUpdate();
  list->Source().Items(0).Name = "Sheet";
  struct Case {
    TSVGExportImageType Type;
    int Index, Resolution;
    // When true, Index counts source items instead of images, and the name describes a whole
    // sheet. The size in it is still that of one image: Sheet_16x16 is 16 wide but 32 high, with
    // two SVGs in one column. An index past the end gives an empty name.
    bool SourceItems;
    const char* Expected;
  } cases[] = {
      {etPng, 0, 0, false, "Disabled_Home_16x16"}, {etPng, 0, 1, false, "Disabled_Home_32x32"},
      {etSvg, 0, 1, false, "Disabled_Home.svg"},   {etPng, 1, 0, false, "Disabled_____escape_16x16"},
      {etPng, 2, 0, false, ""},                    {etPng, 0, 0, true, "Sheet_16x16"},
      {etJpg, 0, 1, true, "Sheet_32x32"},          {etPng, 1, 0, true, ""},
  };
  for (const Case& c : cases) {
    list->SetExportImageType(c.Type);
    EXPECT_EQ(list->ExportNameFormat(c.Index, c.Resolution, c.SourceItems), c.Expected) << c.Expected;
  }
  list->SetExportImageType(etSvg);
  EXPECT_THROW(list->ExportNameFormat(0, 0, true), platform::rtl::Exception);
  list->SetExportImageType(etIco);
  EXPECT_THROW(list->ExportNameFormat(0, 0, false), platform::rtl::Exception);
}

// Counts every entry below the folder, subfolders included. A file written outside it would leave
// the totals checked below too small.
size_t FileCount(const std::filesystem::path& aFolder) {
  size_t count = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(aFolder); it != decltype(it)(); ++it) ++count;
  return count;
}

TEST(ImageListFMX, ExportsFilesInsideTheFolder) {
  testing_support::TTempFolder folder("imglist-fmx-");
  const std::filesystem::path dir = std::filesystem::path(folder.File("x")).parent_path();
  auto list = MakeRef<TVektImageList>();
  list->BeginUpdate();
  list->SetSize(16, 16);
  list->ResolutionsRegister({16, 32});
  list->AddSVG(Square(0), "Home");
  list->AddSVG(Square(1), "../../escape");
  // This style only has a name and no opacity, so the exported pixel checked below is the plain
  // opaque colour.
  list->SVGStyles().Add().SetStyleName("Disabled");
  list->EndUpdate();
  list->SetExportFolder(dir.string());

  // The inner handler checks the message and then rethrows, because EXPECT_THROW has to see the
  // exception leave the block.
  EXPECT_THROW(
      {
        try {
          list->SaveImageToFile(folder.File("icon.ico"), 0, 16, 16, false);
        } catch (const platform::rtl::Exception& e) {
          EXPECT_STREQ(e.what(), "Unsupported image type");
          throw;
        }
      },
      platform::rtl::Exception);
  EXPECT_FALSE(std::filesystem::exists(folder.File("icon.ico")));
  EXPECT_THROW(list->SaveImageToFile(folder.File("icon.png"), 2, 16, 16, false), platform::rtl::Exception);
  EXPECT_FALSE(std::filesystem::exists(folder.File("icon.png")));

  list->SetExportImageType(etPng);
  list->SaveImagesToExportFolder(false);
  // 2 images at 2 resolutions; the counts below add up, as earlier files stay in the folder.
  EXPECT_EQ(FileCount(dir), 4u);
  EXPECT_TRUE(std::filesystem::exists(folder.File("Disabled_Home_32x32.png")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("Disabled_____escape_16x16.png")));
  platform::fmx::TBitmap loaded;
  loaded.LoadFromFile(folder.File("Disabled_Home_32x32.png"));
  EXPECT_EQ(loaded.Width(), 32);
  EXPECT_EQ(loaded.Pixel(16, 16), kColours[0]);

  list->SetExportImageType(etSvg);
  list->SaveImagesToExportFolder(false);
  // An SVG has no resolution, so each of the 2 images adds one file.
  EXPECT_EQ(FileCount(dir), 6u);
  EXPECT_TRUE(std::filesystem::exists(folder.File("Disabled_Home.svg")));

  list->SetExportImageType(etPng);
  list->Source().Items(0).Name = "Sheet";
  list->SaveImagesToExportFolder(true);
  EXPECT_TRUE(std::filesystem::exists(folder.File("Sheet_16x16.png")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("Sheet_32x32.png")));
  EXPECT_EQ(FileCount(dir), 8u);

  list->SetExportFolder(folder.File("missing"));
  EXPECT_THROW(list->SaveImagesToExportFolder(false), platform::rtl::Exception);
}

class TRecordingLinkedList : public TVektLinkedImageList {
 public:
  std::vector<TSVGImageListEvent> Events;
  void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) override {
    Events.push_back(aEvent);
    // The base class must still get the event, or the list would stop following its parent.
    TVektLinkedImageList::SVGImageListEvent(aEvent, aIndex);
  }
};

TEST(ImageListFMX, LinkedListsFollowTheirParent) {
  auto parent = GridList();
  auto all = MakeRef<TRecordingLinkedList>();
  auto disabled = MakeRef<TRecordingLinkedList>();
  all->SetSize(16, 16);
  all->SetParentImageList(parent.get());
  disabled->SetParentImageList(parent.get());
  disabled->SetParentStyleIndex(1);
  EXPECT_EQ(all->Count(), 6);
  EXPECT_EQ(disabled->Count(), 3);
  // This list keeps its own default size of 32 and has a single column, so y = 40 falls into row
  // 1, which covers 32 to 63.
  EXPECT_EQ(Sheet(*disabled, 0).Pixel(16, 40) >> 24, 51u);

  all->Events.clear();
  platform::rtl::TStringList lines;
  lines.SetText(Square(3));
  parent->SVGItems().Items(1).SetSVG(lines);
  EXPECT_EQ(all->Events, (std::vector<TSVGImageListEvent>{ileRecreateImages, ileSVGUpdate}));
  EXPECT_EQ(Cell(*all, 0, 1, 0), kColours[3]);

  // This drops the last owning reference: linked lists do not keep their parent alive, but are
  // told with ileFree and empty themselves.
  parent = nullptr;
  EXPECT_EQ(all->GetParentImageList(), nullptr);
  EXPECT_EQ(all->Count(), 0);
  EXPECT_EQ(disabled->Count(), 0);
  EXPECT_EQ(all->Events.back(), ileFree);
}

TEST(ImageListFMX, ReplaceAndAddKeepNamesAndPlaceholders) {
  auto list = MakeRef<TVektImageList>();
  // An empty text and name yield a placeholder drawing that shows the item's index, and a name
  // made from the same index.
  EXPECT_EQ(list->AddSVG("", ""), 0);
  EXPECT_EQ(list->SVGItems().Items(0).GetSVGName(), "SVGItem_0");
  EXPECT_NE(list->SVGItems().Items(0).GetSVG().Text().find(">0</text>"), std::string::npos);
  // A blank name keeps the old one, whereas an empty text really empties the item.
  list->ReplaceSVG(0, "", " ");
  EXPECT_EQ(list->SVGItems().Items(0).GetSVGName(), "SVGItem_0");
  EXPECT_TRUE(list->SVGItems().Items(0).IsEmpty());
  list->SetClearColor(0xFF0000FF);
  EXPECT_EQ(Sheet(*list, 0).Pixel(16, 16), 0xFF0000FFu);
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(ImageListFMX, ALinkedImageShowsOneImageOfItsList) {
  auto list = GridList();
  auto image = MakeRef<TVektLinkedImage>();
  auto parse = [&] {
    image->ParseSVG();
    EXPECT_FALSE(image->GetNeedsParse());
    return image->GetSVGRoot()->GetSVG() != nullptr;
  };
  struct Case {
    // The grid has images 0 to 5, so -1 and 6 are the nearest indices outside it and show nothing.
    int Index;
    bool Shows;
  } cases[] = {{-1, false}, {1, true}, {5, true}, {6, false}};
  image->SetImages(list.get());
  for (const Case& c : cases) {
    image->SetImageIndex(c.Index);
    EXPECT_TRUE(image->GetNeedsParse()) << c.Index;
    EXPECT_EQ(parse(), c.Shows) << c.Index;
  }
  image->SetImageIndex(1);
  EXPECT_TRUE(parse());
  // A change of the list's images parses again; a freed list empties it.
  platform::rtl::TStringList lines;
  lines.SetText(Square(2));
  // Image 1 is SVG 0 in style 1, so this changes the very drawing on show.
  list->SVGItems().Items(0).SetSVG(lines);
  EXPECT_TRUE(image->GetNeedsParse());
  EXPECT_TRUE(parse());
  list = nullptr;
  EXPECT_EQ(image->GetImages(), nullptr);
  EXPECT_FALSE(parse());
}

}  // namespace
}  // namespace vekt
