// The linked image control: the image of a desktop list it shows, and what
// it shows when the index, the list or the list's items change.

#include <gtest/gtest.h>

#include "ImageListFixture.h"
#include "platform/vcl/Forms.h"
#include "windows/ImageLists/LinkedImage.h"

namespace vekt::vcl_test {
namespace {

using vcl::TVektLinkedImage;

// The red of the picture's centre as the control painted it on a form.
class LinkedImageTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = rtl::MakeRef<pvcl::TForm>();
    Form->SetBounds(0, 0, 40, 40);
    Form->SetColor(pvcl::clWhite);
    Form->HandleNeeded();
    Image = rtl::MakeRef<TVektLinkedImage>();
    Image->SetBounds(0, 0, 16, 16);
    Image->SetParent(Form.get());
  }
  uint32_t CentreAfterPaint() {
    pvcl::Application().PaintInvalidWindows();
    const pvcl::TBitmap* buffer = Image->GetBitmap();
    return buffer ? buffer->GetPixelARGB(8, 8) : 0;
  }

  rtl::RefPtr<pvcl::TForm> Form;
  rtl::RefPtr<TVektLinkedImage> Image;
};

TEST_F(LinkedImageTest, ShowsTheImageAtItsIndexAndNothingOutsideTheList) {
  auto list = MakeList(3, 0);
  EXPECT_EQ(Image->GetImageIndex(), -1);
  EXPECT_TRUE(Image->GetAutoViewbox());
  Image->SetImages(list.get());
  Image->SetImageIndex(1);
  EXPECT_EQ(CentreAfterPaint(), 0xFF200000u);
  Image->SetImageIndex(5);
  EXPECT_EQ(CentreAfterPaint(), 0u) << "an index past the list shows an empty document";
  EXPECT_TRUE(Image->GetSVGRoot()->GetIsEmpty());
  EXPECT_FALSE(Image->GetNeedsParse()) << "parsed once, not on every paint";
}

TEST_F(LinkedImageTest, FollowsTheListsItemsAndShowsNothingOnceTheListIsGone) {
  auto list = MakeList(3, 0);
  Image->SetImages(list.get());
  Image->SetImageIndex(1);
  EXPECT_EQ(CentreAfterPaint(), 0xFF200000u);
  // A new first item moves item 0 to index 1.
  rtl::TStringList first;
  first.SetText(ItemSVG(7));
  list->GetSVGItems().Insert(0)->SetSVG(first);
  EXPECT_EQ(CentreAfterPaint(), 0xFF100000u);
  list = nullptr;
  EXPECT_EQ(Image->GetImages(), nullptr);
  EXPECT_EQ(CentreAfterPaint(), 0u);
}

}  // namespace
}  // namespace vekt::vcl_test
