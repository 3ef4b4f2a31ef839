/*
 * Checks, mostly from tables, the helpers that turn item and style names into export names and
 * file names into image types. Each row holds one call's input and expected result, so a new case
 * needs only a new row.
 */
#include <gtest/gtest.h>

#include "Common/ImageLists/ExportNames.h"

namespace vekt {
namespace {

// Within a path, ".." gives one underscore and so does each slash, so "../../etc/" becomes
// "____etc_", while the single dot in "home.24" stays.
TEST(ImageListExport, NamesAreMadeSafe) {
  struct Case {
    // A std::string built with a length carries the NUL row, which a const char* would cut to
    // "nul".
    std::string Name;
    const char* Expected;
  } cases[] = {
      {"Disabled_Home_16x16", "Disabled_Home_16x16"},
      {"../../etc/passwd", "____etc_passwd"},
      {"a\\b/c", "a_b_c"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"tab\tand\x7f", "tab_and_"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"home.24", "home.24"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeExportName(c.Name), c.Expected) << c.Name;
}

TEST(ImageListExport, ImageNamesFromItemsAndStyles) {
  struct Case {
    const char* Style;
    const char* Item;
    int Index;
    const char* Separator;
    const char* Expected;
  } cases[] = {
      {"Disabled", "Home", 0, "_", "Disabled_Home"},
      {"", "Home", 0, "_", "Home"},
      {"", "  ", 3, "_", "Image3"},
      {"Normal", " Home ", 1, "-", "Normal-Home"},
  };
  // An empty style takes its separator with it, and a blank item name falls back to "Image" plus
  // the index.
  for (const Case& c : cases)
    EXPECT_EQ(ExportImageName(c.Style, c.Item, c.Index, c.Separator), c.Expected) << c.Expected;
  EXPECT_EQ(ExportSizeText(16, 32), "16x32");
  EXPECT_EQ(ExtractName("/icons/home.24.svg"), "home");
  EXPECT_EQ(ExtractName("plain"), "plain");
}

TEST(ImageListExport, TypesByExtension) {
  struct Case {
    const char* File;
    bool Known;
    TSVGExportImageType Type;
  } cases[] = {
      {"a.BMP", true, etBmp}, {"a.png", true, etPng}, {"a.jpeg", true, etJpg}, {"a.Jpg", true, etJpg},
      {"a.ico", true, etIco}, {"a.svg", true, etSvg}, {"a.gif", false, etPng}, {"dir.png/a", false, etPng},
  };
  for (const Case& c : cases) {
    TSVGExportImageType type = etPng;
    EXPECT_EQ(ExportImageTypeFromFileName(c.File, type), c.Known) << c.File;
    if (c.Known) {
      EXPECT_EQ(type, c.Type) << c.File;
    }
  }
  // ".jpeg" is read, ".jpg" written.
  EXPECT_STREQ(ExportExtension(etJpg), ".jpg");
}

}  // namespace
}  // namespace vekt
