/*
 * Drives the file and folder chooser form against a real temporary folder and checks what it
 * lists, what it accepts and what it reports as chosen. The fixture fills the folder before each
 * test, so a test starts with one subfolder and three files. The tests set folder and filter
 * first, then act on entries by index, and Accept turns the name edit or the selection into full
 * paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "platform/vcl/Dialogs.h"

namespace vekt::platform::vcl {
namespace {

namespace fs = std::filesystem;

class FileChooser : public testing::Test {
 protected:
  FileChooser() : FFolder("vekt-chooser-") {
    fs::create_directories(FFolder.File("icons"));
    // The upper-case extension shows that "*.svg" matches without regard to case, and c.txt
    // appears only under "*.*". Each stream is a temporary that closes at once, so the files exist
    // on disk before a form lists them.
    for (const char* name : {"a.svg", "b.SVG", "c.txt"}) std::ofstream(FFolder.File(name)) << "x";
  }
  static int IndexOf(TFileChooserForm& aForm, const std::string& aEntry) {
    const auto& entries = aForm.GetEntries();
    const auto it = std::find(entries.begin(), entries.end(), aEntry);
    return it == entries.end() ? -1 : int(it - entries.begin());
  }
  // parent_path drops the trailing separator, so that the result compares equal to GetFolder.
  std::string Root() const { return fs::path(FFolder.File("")).parent_path().string(); }
  testing_support::TTempFolder FFolder;
};

TEST_F(FileChooser, ListsFoldersThenFilteredFilesAndOpensFolders) {
  auto form = rtl::MakeRef<TFileChooserForm>(false, false);
  form->SetFolder(Root());
  form->SetFilter("SVG files|*.svg|All files|*.*", 1);
  EXPECT_EQ(form->GetEntries(), (std::vector<std::string>{"../", "icons/", "a.svg", "b.SVG"}));
  // SetFilter counts filters from 1 but the filter box counts from 0, so Select(1) is "All files".
  // c.txt then follows the two folders and two SVG files at index 4.
  form->GetFilterBox().Select(1);
  EXPECT_EQ(IndexOf(*form, "c.txt"), 4);
  form->ClickEntry(IndexOf(*form, "icons/"));
  EXPECT_EQ(form->GetFolder(), FFolder.File("icons"));
  EXPECT_EQ(form->GetEntries(), (std::vector<std::string>{"../"}));
  form->ClickEntry(0);
  EXPECT_EQ(form->GetFolder(), Root());
  // A folder that cannot be read is shown empty with a message.
  form->SetFolder(FFolder.File("missing"));
  EXPECT_FALSE(form->GetMessage().GetCaption().empty());
}

TEST_F(FileChooser, AcceptsOnlyAValidChoice) {
  auto form = rtl::MakeRef<TFileChooserForm>(false, false);
  form->SetFolder(Root());
  form->SetFilter("SVG files|*.svg", 1);
  form->SetDefaultExt(".svg");
  form->SetMustExist(true);
  EXPECT_FALSE(form->Accept());  // nothing chosen
  // The default extension completes a bare name before the lookup, which is why the message names
  // missing.svg.
  form->GetNameEdit().SetText("missing");
  EXPECT_FALSE(form->Accept());
  EXPECT_EQ(form->GetMessage().GetCaption(), "File not found: missing.svg");
  EXPECT_EQ(form->GetModalResult(), mrNone);
  form->ClickEntry(IndexOf(*form, "a.svg"));
  EXPECT_EQ(form->GetNameEdit().GetText(), "a.svg");
  ASSERT_TRUE(form->Accept());
  EXPECT_EQ(form->GetChosen(), (std::vector<std::string>{FFolder.File("a.svg")}));
  EXPECT_EQ(form->GetModalResult(), mrOk);
}

TEST_F(FileChooser, ChoosesSeveralFilesOrAFolder) {
  auto form = rtl::MakeRef<TFileChooserForm>(false, true);
  form->SetFolder(Root());
  form->SetFilter("SVG files|*.svg", 1);
  // Plain clicks without a modifier key add to the selection here, because the second constructor
  // argument is true.
  for (const char* name : {"a.svg", "b.SVG"}) {
    const TRect row = form->GetEntryList().ItemRect(IndexOf(*form, name));
    form->GetEntryList().Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(row.Left + 2, row.Top + 2));
  }
  EXPECT_EQ(form->GetNameEdit().GetText(), "\"a.svg\" \"b.SVG\"");
  ASSERT_TRUE(form->Accept());
  EXPECT_EQ(form->GetChosen(), (std::vector<std::string>{FFolder.File("a.svg"), FFolder.File("b.SVG")}));

  auto folders = rtl::MakeRef<TFileChooserForm>(true, false);
  folders->SetFolder(Root());
  EXPECT_EQ(folders->GetEntries(), (std::vector<std::string>{"../", "icons/"}));
  folders->ClickEntry(1);
  ASSERT_TRUE(folders->Accept());
  EXPECT_EQ(folders->GetChosen(), (std::vector<std::string>{FFolder.File("icons")}));
}

}  // namespace
}  // namespace vekt::platform::vcl
