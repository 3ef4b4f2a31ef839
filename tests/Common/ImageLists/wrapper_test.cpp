// The core driven by a toolkit's image list reduced to what the core leaves
// to it: records of items and styles and one picture per image (here the
// image's SVG text), kept in step through ImageOrderAfter and built with
// SaveImageSVG, as both widget sets' lists do. After any run of changes
// every image must be what building it anew gives, and only the images the
// change made new are built.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ImageLists/ImageIndexes.h"
#include "Common/ImageLists/ImageText.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

class TFakeImageList {
 public:
  void InsertItem(int aIndex, int aNumber) {
    TSVGListItemRecord item;
    item.SVGName = "item" + std::to_string(aNumber);
    item.SVG.SetText("<svg xmlns='http://www.w3.org/2000/svg'><rect id='i" + std::to_string(aNumber) +
                     "' width='4' height='4'/></svg>");
    FItems.insert(FItems.begin() + aIndex, item);
    Apply(TSVGListChange::SVGInsert, aIndex);
  }
  void DeleteItem(int aIndex) {
    FItems.erase(FItems.begin() + aIndex);
    Apply(TSVGListChange::SVGDelete, aIndex);
  }
  void InsertStyle(int aIndex, int aNumber) {
    TSVGImageStyleRecord style;
    style.StyleName = "style" + std::to_string(aNumber);
    platform::rtl::TStringList outer;
    outer.SetText("<svg xmlns='http://www.w3.org/2000/svg'><g id='s" + std::to_string(aNumber) +
                  "'>&cur_svg;</g></svg>");
    style.SetOuterSVG(outer);
    FStyles.insert(FStyles.begin() + aIndex, style);
    Apply(TSVGListChange::StyleInsert, aIndex);
  }
  void DeleteStyle(int aIndex) {
    FStyles.erase(FStyles.begin() + aIndex);
    Apply(TSVGListChange::StyleDelete, aIndex);
  }

  const std::vector<std::string>& Images() const { return FImages; }
  int Builds() const { return FBuilds; }
  // Image aIndex built anew from the records.
  std::string Build(int aIndex) {
    const TSVGImageIndexes at = CalcImageIndexes(aIndex, int(FStyles.size()));
    platform::rtl::TStringStream text;
    SaveImageSVG(&FItems[size_t(at.SVGIndex)], FStyles.empty() ? nullptr : &FStyles[size_t(at.StyleIndex)], false,
                 text);
    return text.DataString();
  }

 private:
  void Apply(TSVGListChange aChange, int aIndex) {
    const std::vector<int> order = ImageOrderAfter(aChange, aIndex, int(FItems.size()), int(FStyles.size()));
    ASSERT_EQ(int64_t(order.size()), ImageCount(int(FItems.size()), int(FStyles.size())));
    std::vector<std::string> images(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i] < 0) {
        images[i] = Build(int(i));
        ++FBuilds;
      } else {
        images[i] = FImages.at(size_t(order[i]));
      }
    }
    FImages = std::move(images);
  }

  std::vector<TSVGListItemRecord> FItems;
  std::vector<TSVGImageStyleRecord> FStyles;
  std::vector<std::string> FImages;
  int FBuilds = 0;
};

TEST(ImageListCore, AToolkitListKeptInStepByTheCoreHoldsTheRightImages) {
  struct Step {
    const char* What;
    void (*Change)(TFakeImageList&);
    int Builds;  // images built by the change
  } steps[] = {
      {"item 0", [](TFakeImageList& l) { l.InsertItem(0, 0); }, 1},
      {"item 1 at the end", [](TFakeImageList& l) { l.InsertItem(1, 1); }, 1},
      {"first style: every image again", [](TFakeImageList& l) { l.InsertStyle(0, 0); }, 2},
      {"a style at 0: its cells only", [](TFakeImageList& l) { l.InsertStyle(0, 1); }, 2},
      {"a third style in the middle", [](TFakeImageList& l) { l.InsertStyle(1, 2); }, 2},
      {"an item at 1: one image per style", [](TFakeImageList& l) { l.InsertItem(1, 2); }, 3},
      {"style 1 of 3 removed", [](TFakeImageList& l) { l.DeleteStyle(1); }, 0},
      {"item 0 removed", [](TFakeImageList& l) { l.DeleteItem(0); }, 0},
      {"style 0 removed", [](TFakeImageList& l) { l.DeleteStyle(0); }, 0},
      {"last style removed: every image again", [](TFakeImageList& l) { l.DeleteStyle(0); }, 2},
  };
  TFakeImageList list;
  for (const Step& step : steps) {
    const int before = list.Builds();
    step.Change(list);
    EXPECT_EQ(list.Builds() - before, step.Builds) << step.What;
    for (size_t i = 0; i < list.Images().size(); ++i)
      EXPECT_EQ(list.Images()[i], list.Build(int(i))) << step.What << ", image " << i;
  }
  EXPECT_EQ(list.Images().size(), 2u);
}

}  // namespace
}  // namespace vekt
