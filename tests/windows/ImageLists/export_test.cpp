/*
 * Exports the pictures of an image list as PNG, BMP, JPG, ICO and SVG and as form-file data, then
 * checks names, file counts, bytes and what a second component reads back. The lists come from the
 * fixture's MakeList(items, styles), and TempFolder gives tests that write files a folder of their
 * own. Form-file streams are written first and rewound before a component is read from them. U16
 * and U32 pick header fields out of icon data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "ImageListFixture.h"
#include "platform/rtl/FormFile.h"
#include "windows/Package.h"

namespace fs = std::filesystem;
namespace rtl = vekt::platform::rtl;
using namespace vekt::vcl;
using namespace vekt::vcl_test;

namespace {

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps parallel test runs apart, and the object's address keeps apart two
    // folders alive in one process.
    FPath = fs::temp_directory_path() /
            ("vekt-imagelist-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(FPath);
  }
  ~TempFolder() {
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  const fs::path& Path() const { return FPath; }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(FPath)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  fs::path FPath;
};

// Little-endian: the bytes 06 00 give 6. The casts to uint8_t keep a byte of 0x80 or more from
// being sign-extended where char is signed. Both aAt and aAt + 1 must lie inside the string.
uint16_t U16(const std::string& aBytes, size_t aAt) {
  return uint16_t(uint8_t(aBytes[aAt]) | uint8_t(aBytes[aAt + 1]) << 8);
}
uint32_t U32(const std::string& aBytes, size_t aAt) { return U16(aBytes, aAt) | uint32_t(U16(aBytes, aAt + 2)) << 16; }

}  // namespace

TEST(VektImageListExport, NamesAreMadeFromItemStyleAndSize) {
  auto list = MakeList(4, 0);
  list->GetSVGItem(0)->SetSVGName("Home");
  list->GetSVGItem(1)->SetSVGName("../../etc/passwd");
  list->GetSVGItem(2)->SetSVGName("a/b\\c\x01");
  list->GetSVGItem(3)->SetSVGName(" ");
  // A blank name is stored as empty, so the export below falls back to the index and makes
  // Image3.svg.
  EXPECT_EQ(list->GetSVGItem(3)->GetSVGName(), "");
  list->ResolutionsRegister({16, 24});
  // Resolution 0 is 16 and 1 is 24. An icon's name has neither size nor mask part, as one file
  // holds all its pictures. Index 4 is past the four items and gives an empty name.
  const struct {
    int Index, Resolution;
    bool Mask;
    vekt::TSVGExportImageType Type;
    const char* Expected;
  } cases[] = {
      {0, 0, false, vekt::etPng, "Home_16x16.png"},
      {0, 0, true, vekt::etPng, "Home_16x16_Mask.png"},
      {0, 1, false, vekt::etBmp, "Home_24x24.bmp"},
      {0, 0, false, vekt::etJpg, "Home_16x16.jpg"},
      {0, 0, true, vekt::etIco, "Home.ico"},
      {3, 0, false, vekt::etSvg, "Image3.svg"},
      {4, 0, false, vekt::etSvg, ""},
  };
  for (const auto& c : cases) {
    list->SetExportImageType(c.Type);
    EXPECT_EQ(list->ExportNameFormat(c.Index, c.Resolution, c.Mask), c.Expected);
  }
  // Hostile names stay inside the export folder.
  list->SetExportImageType(vekt::etSvg);
  for (int index : {1, 2}) {
    const std::string name = list->ExportNameFormat(index, 0, false);
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_EQ(name.find('\\'), std::string::npos) << name;
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_EQ(name.find('\x01'), std::string::npos) << name;
  }
  // A style part comes first.
  AddStyle(*list, 0);
  list->GetStyleItem(0)->SetStyleName("Disabled");
  list->SetExportImageType(vekt::etPng);
  EXPECT_EQ(list->ExportNameFormat(0, 0, false), "Disabled_Home_16x16.png");
  list->SetExportImageType(vekt::TSVGExportImageType(9));
  EXPECT_THROW(list->ExportNameFormat(0, 0, false), rtl::Exception);
}

TEST(VektImageListExport, FolderExportWritesOneFilePerImageAndPass) {
  const struct {
    vekt::TSVGExportImageType Type;
    bool Masked;
    // Two images at three resolutions give 6 files, and a mask beside each PNG makes 12. ICO and
    // SVG give one file per image, so 2.
    size_t Files;
  } cases[] = {
      {vekt::etPng, false, 2 * 3}, {vekt::etPng, true, 2 * 3 * 2}, {vekt::etBmp, false, 2 * 3},
      {vekt::etJpg, false, 2 * 3}, {vekt::etIco, false, 2},        {vekt::etSvg, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    TempFolder folder;
    auto list = MakeList(2, 0);
    list->ResolutionsRegister({16, 24, 32});
    list->SetMasked(c.Masked);
    list->SetExportImageType(c.Type);
    list->SetExportFolder(folder.Path().string());
    list->SaveImagesToExportFolder();
    EXPECT_EQ(folder.Files().size(), c.Files);
  }
  auto list = MakeList(1, 0);
  list->SetExportFolder("/nonexistent/vekt/folder");
  EXPECT_THROW(list->SaveImagesToExportFolder(), rtl::Exception);
}

TEST(VektImageListExport, FilesAreWrittenWholeOrNotAtAll) {
  TempFolder folder;
  auto list = MakeList(1, 0);
  const std::string png = (folder.Path() / "a.png").string();
  list->SaveImageToFile(png, 0, 16, 16, false);
  const std::string bytes = rtl::ReadFileBytes(png);
  // A PNG file starts with one non-ASCII byte, and the letters follow at offset 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_THROW(list->SaveImageToFile((folder.Path() / "a.gif").string(), 0, 16, 16, false), rtl::Exception);
  // Index 5 is past the one image. The path is that of the good file, so the next check can tell
  // whether the failure touched it.
  EXPECT_THROW(list->SaveImageToFile(png, 5, 16, 16, false), rtl::Exception);
  EXPECT_EQ(rtl::ReadFileBytes(png), bytes) << "a failed write leaves the old file";
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"a.png"}));
}

TEST(VektImageListExport, IconsHoldOnePicturePerResolution) {
  auto list = MakeList(1, 0);
  // Without resolutions one picture at the list's size.
  rtl::TStringStream single;
  list->SaveImageToStream(single, vekt::etIco, 0, 0, 0, false);
  // An icon header keeps the picture count at offset 4. The 16-byte entries start at 6 with the
  // width as their first byte.
  EXPECT_EQ(U16(single.DataString(), 4), 1);
  EXPECT_EQ(uint8_t(single.DataString()[6]), 16);

  // Both templates register the six widths 16 to 256, but template 4 is masked and template 5 is
  // not.
  for (int id : {4, 5}) {
    SCOPED_TRACE(id);
    list->SetTemplate(id);
    rtl::TStringStream stream;
    list->SaveImageToStream(stream, vekt::etIco, 0, 0, 0, false);
    const std::string icon = stream.DataString();
    ASSERT_EQ(U16(icon, 4), 6);
    // The sixth entry starts at 6 + 16 * 5 = 86, and its data offset is stored 12 bytes further
    // on, at 98.
    const size_t last = 6 + 16 * 5;
    EXPECT_EQ(uint8_t(icon[last]), 0) << "256 is stored as 0";
    const std::string data = icon.substr(U32(icon, last + 12), 8);
    // Unmasked 32-bit pictures are PNG images; masked ones bitmaps.
    EXPECT_EQ(data.substr(1, 3) == "PNG", id == 5);
  }
}

TEST(VektImageListExport, SVGExportIsTheImageText) {
  auto list = MakeList(1, 1);
  rtl::TStringStream stream;
  list->SaveImageToStream(stream, vekt::etSvg, 0, 0, 0, false);
  const std::string text = stream.DataString();
  // The style's opacity and the item's fill must both be there: the export holds the styled
  // document, not the item's own text.
  EXPECT_NE(text.find("opacity=\"0.1\""), std::string::npos) << text;
  EXPECT_NE(text.find("fill=\"#100000\""), std::string::npos) << text;
  EXPECT_THROW(list->SaveImageToStream(stream, vekt::etSvg, 1, 0, 0, false), rtl::Exception);
}

TEST(VektImageListFormFile, AListReadsBackWithItemsStylesAndResolutions) {
  vekt::vcl::InitializePackage();
  auto list = MakeList(2, 2);
  list->GetSVGItem(1)->SetSVGName("Second");
  list->GetStyleItem(1)->SetOuterSVGType(vekt::ostSaturate);
  list->SetSize(20, 20);
  list->ResolutionsRegister({24, 32});
  rtl::TStringStream stored;
  rtl::WriteComponent(stored, *list);

  auto copy = rtl::MakeRef<TVektImageList>();
  int renders = 0;
  copy->OnProgress = [&](TVektBaseImageList*, vekt::TSVGProgressStage aStage, int, int, int, const std::string&) {
    renders += aStage == vekt::psRender;
  };
  stored.SetPosition(0);
  rtl::ReadComponent(stored, *copy);
  EXPECT_EQ(copy->GetWidth(), 20);
  EXPECT_EQ(copy->GetSVGItem(1)->GetSVGName(), "Second");
  EXPECT_EQ(copy->GetStyleItem(1)->GetOuterSVGType(), vekt::ostSaturate);
  EXPECT_EQ(Signatures(*copy), Signatures(*list));
  EXPECT_TRUE(copy->Equal(list.get()));
  // Every image renders once, after reading (in the list and its two
  // resolutions).
  EXPECT_EQ(renders, 4 * 3);
}

TEST(VektImageListFormFile, ALinkedListFindsItsParentByName) {
  vekt::vcl::InitializePackage();
  auto form = rtl::MakeRef<rtl::TComponent>();
  auto parent = MakeList(2, 2);
  parent->SetName("Icons");
  form->InsertComponent(parent.get());
  auto linked = rtl::CreateComponent<TVektLinkedImageList>(form.get());
  linked->SetName("Disabled");
  linked->SetParentStyleIndex(1);
  linked->SetParentImageList(parent.get());
  rtl::TStringStream stored;
  rtl::WriteComponent(stored, *form);

  auto copy = rtl::MakeRef<rtl::TComponent>();
  stored.SetPosition(0);
  rtl::ReadComponent(stored, *copy);
  auto* readParent = dynamic_cast<TVektImageList*>(copy->FindComponent("Icons"));
  auto* readLinked = dynamic_cast<TVektLinkedImageList*>(copy->FindComponent("Disabled"));
  ASSERT_TRUE(readParent && readLinked) << stored.DataString();
  // The link must lead to the list inside the copied form, not to the original parent, which is
  // still alive.
  EXPECT_EQ(readLinked->GetParentImageList(), readParent);
  EXPECT_EQ(Signatures(*readLinked), Signatures(*MakeListOf({0, 1}, {1})));
}

TEST(VektImageListFormFile, CorruptStoredResolutionsFailTheRead) {
  vekt::vcl::InitializePackage();
  auto list = MakeList(1, 0);
  list->ResolutionAdd(24);
  rtl::TStringStream stored;
  rtl::WriteComponent(stored, *list);
  std::string text = stored.DataString();
  // The record's signature, "23" in UTF-16LE, written as hex.
  const size_t at = text.find("32003300");
  ASSERT_NE(at, std::string::npos) << text;
  // The replacement is as long as the original, so the signature alone changes.
  text.replace(at, 8, "32003400");
  rtl::TStringStream corrupt(text);
  auto copy = rtl::MakeRef<TVektImageList>();
  EXPECT_THROW(rtl::ReadComponent(corrupt, *copy), rtl::EReadError);
}
