/*
 * Stores image lists in form text and reads them back, comparing pixels as well as settings. A
 * list's text carries its rendered sheets beside its SVG items, so a read can take over the sheets
 * and render nothing; when a sheet is missing, the images are rendered again. A progress handler
 * set before the read counts the renders. A linked list stores its parent's name, which is looked
 * up in the form being read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crossplatform/ImageListFMX.h"
#include "crossplatform/Package.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/FormFile.h"

namespace vekt {
namespace {

namespace rtl = platform::rtl;

std::string Square(const char* aFill) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" "
                     "r=\"4\" fill=\"") +
         aFill + "\"/></svg>";
}

std::string Write(rtl::TComponent& aRoot) {
  rtl::TStringStream stream;
  rtl::WriteComponent(stream, aRoot);
  return stream.DataString();
}

// Renders of a list, counted through OnProgress.
void CountRenders(TVektBaseImageList& aList, int& aCount) {
  // This replaces a handler set earlier. aCount is held by reference, so the caller sees the
  // running total in its own variable.
  aList.OnProgress = [&aCount](TVektBaseImageList*, TSVGProgressStage aStage, int, int, int, const std::string&) {
    if (aStage == psRender) ++aCount;
  };
}

// 3 items, 2 styles, resolutions 16 and 32, non-default settings.
RefPtr<TVektImageList> StoredList() {
  auto list = MakeRef<TVektImageList>();
  list->SetName("Icons");
  list->BeginUpdate();
  list->SetSize(16, 16);
  list->ResolutionsRegister({16, 32});
  const char* const fills[] = {"#f00", "#0f0", "#00f"};
  for (int i = 0; i < 3; ++i) list->AddSVG(Square(fills[i]), "Icon" + std::to_string(i));
  list->SVGStyles().Add().SetStyleName("Normal");
  TSVGImageStyle& disabled = list->SVGStyles().Add();
  disabled.SetStyleName("Disabled");
  disabled.SetOuterSVGType(ostOpacity);
  list->SetClearColor(0x20FFFFFF);
  list->SetExportSeparator("-");
  list->SetExportImageType(etSvg);
  list->SetAspectRatioAlign(arXMinYMin);
  list->EndUpdate();
  return list;
}

// Source item 0 holds one bitmap per resolution, and each bitmap is a sheet with the cells of the
// whole list.
const platform::fmx::TMultiResBitmap& Sheets(TVektBaseImageList& aList) {
  return aList.Source().Items(0).MultiResBitmap();
}

void ExpectSamePictures(TVektBaseImageList& aRead, TVektBaseImageList& aWritten) {
  // A failure here leaves only this helper, not the calling test, and keeps the loop from asking
  // for a resolution that one list lacks.
  ASSERT_EQ(Sheets(aRead).Count(), Sheets(aWritten).Count());
  for (int r = 0; r < Sheets(aRead).Count(); ++r)
    EXPECT_TRUE(Sheets(aRead).Items(r).Bitmap().SamePixels(Sheets(aWritten).Items(r).Bitmap())) << r;
  ASSERT_EQ(aRead.Count(), aWritten.Count());
}

TEST(ImageListFMXFormFile, AListReadsBackWithIdenticalIconsWithoutRenderingAgain) {
  vekt::fmx::InitializePackage();
  auto list = StoredList();
  const std::string text = Write(*list);
  EXPECT_NE(text.find("SVGItems = <"), std::string::npos);
  EXPECT_NE(text.find("OuterSVGType = ostOpacity"), std::string::npos);

  auto copy = MakeRef<TVektImageList>();
  int renders = 0;
  CountRenders(*copy, renders);
  rtl::TStringStream stream(text);
  rtl::ReadComponent(stream, *copy);
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(Write(*copy), text);
  ExpectSamePictures(*copy, *list);
  EXPECT_EQ(copy->GetSVGCount(), 3);
  EXPECT_EQ(copy->GetSVGItem(2)->GetSVGName(), "Icon2");
  EXPECT_EQ(copy->GetStyleItem(1)->GetOuterSVGType(), ostOpacity);
  EXPECT_EQ(copy->GetClearColor(), 0x20FFFFFFu);
  EXPECT_EQ(copy->GetExportSeparator(), "-");
  EXPECT_EQ(copy->GetExportImageType(), etSvg);
  EXPECT_EQ(copy->GetAspectRatioAlign(), arXMinYMin);

  // A change after reading renders as usual.
  copy->ReplaceSVG(0, Square("#ff0"), "");
  // One SVG in 2 styles at 2 resolutions makes 4 renders; the cells of the other two SVGs are
  // kept.
  EXPECT_EQ(renders, 2 * 2);
}

TEST(ImageListFMXFormFile, SheetsThatDoNotFitTheItemsAreRenderedAgain) {
  auto list = StoredList();
  std::string text = Write(*list);
  // The second resolution's pixels left out, as for a sheet too large to
  // store.
  const size_t png = text.rfind("PNG = {");
  const size_t end = text.find('}', png);
  // Removes the whole property, from the start of its first line through the closing brace and the
  // line end after it. With a line start at 100 and the brace at 500, the count is 500 + 2 - 100 =
  // 402, so characters 100 to 501 go.
  text.erase(text.rfind('\n', png) + 1, end + 2 - (text.rfind('\n', png) + 1));
  auto copy = MakeRef<TVektImageList>();
  int renders = 0;
  CountRenders(*copy, renders);
  rtl::TStringStream stream(text);
  rtl::ReadComponent(stream, *copy);
  // 6 images at 2 resolutions make 12 renders: the first sheet is rendered anew too, although its
  // pixels were still in the text.
  EXPECT_EQ(renders, 6 * 2);
  ExpectSamePictures(*copy, *list);
}

TEST(ImageListFMXFormFile, ALinkedListFindsItsParentByNameInAForm) {
  vekt::fmx::InitializePackage();
  auto form = MakeRef<platform::fmx::TForm>();
  form->SetName("F");
  auto parent = StoredList();
  form->InsertComponent(parent.get());
  auto linked = MakeRef<TVektLinkedImageList>();
  linked->SetName("Linked");
  // Style 1 is Disabled, so the linked list takes its icons from that column of the parent only.
  linked->SetParentStyleIndex(1);
  linked->SetParentImageList(parent.get());
  form->InsertComponent(linked.get());
  const std::string text = Write(*form);
  EXPECT_NE(text.find("ParentImageList = 'Icons'"), std::string::npos) << text;

  auto copy = MakeRef<platform::fmx::TForm>();
  rtl::TStringStream stream(text);
  rtl::ReadComponent(stream, *copy);
  auto* readParent = dynamic_cast<TVektImageList*>(copy->FindComponent("Icons"));
  auto* readLinked = dynamic_cast<TVektLinkedImageList*>(copy->FindComponent("Linked"));
  ASSERT_NE(readParent, nullptr);
  ASSERT_NE(readLinked, nullptr);
  // The link must lead to the list created in this form, not to the one the text was written from.
  EXPECT_EQ(readLinked->GetParentImageList(), readParent);
  EXPECT_EQ(readLinked->GetParentStyleIndex(), 1);
  EXPECT_EQ(Write(*copy), text);
  ExpectSamePictures(*readLinked, *linked);
}

}  // namespace
}  // namespace vekt
