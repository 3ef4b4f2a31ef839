/*
 * Covers a list of text lines: splitting and joining text, reading lines as name and value pairs,
 * editing by index, and loading or saving in several encodings. The lines are held in memory as
 * UTF-8 whatever the stored encoding was. Loading also records an encoding, which a later save
 * uses when it is given none. The separator and the line break are settings of the list and affect
 * the calls made after they change.
 */
#include <gtest/gtest.h>

#include "tests/TestPaths.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

using namespace vekt::platform::rtl;

namespace {

using Lines = std::vector<std::string>;

TEST(StringList, SplitsTextAtEveryLineBreakKind) {
  struct Case {
    std::string Text;
    Lines Expected;
  };
  // A break ends a line and does not start another, so "a\n\n" gives two lines and empty text
  // gives none. In "a\r\r\nb" the first \r ends "a" and the \r\n pair ends one empty line.
  const Case cases[] = {
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\n", {"a", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"", {}},
  };
  // One list serves every case, so SetText must also clear the lines of the case before.
  TStringList list;
  for (const auto& c : cases) {
    list.SetText(c.Text);
    EXPECT_EQ(list.Strings(), c.Expected) << testing::PrintToString(c.Text);
  }
  list.SetText("x\r\ny");
  // Text ends each line with the list's own break, the last one included, so the result need not
  // equal the input.
  EXPECT_EQ(list.Text(), "x\ny\n");
}

TEST(StringList, NameValueAccess) {
  TStringList list;
  list.AddPair("width", "10");
  list.Add("flag");
  list.Add("expr=a=b");
  EXPECT_EQ(list.Names(0), "width");
  EXPECT_EQ(list.ValueFromIndex(0), "10");
  EXPECT_EQ(list.Names(1), "flag") << "a line without '=' is all name";
  EXPECT_EQ(list.ValueFromIndex(1), "");
  EXPECT_EQ(list.Values("expr"), "a=b") << "only the first '=' separates";
  EXPECT_EQ(list.Values("height"), "");
  EXPECT_EQ(list.IndexOfName("flag"), 1);
  // Names are compared with case, so "Width" does not find "width".
  EXPECT_EQ(list.IndexOfName("Width"), -1);

  list.SetValues("width", "20");
  // A missing name is added at the end, while an existing one is changed in place.
  list.SetValues("height", "5");
  // An empty value deletes the line instead of storing "expr=". For a name that is not there,
  // nothing is added.
  list.SetValues("expr", "");
  EXPECT_EQ(list.Strings(), (Lines{"width=20", "flag", "height=5"}));
  list.SetValues("absent", "");
  EXPECT_EQ(list.Count(), 3);

  // The new separator is used both to build "k:v" and to find "k" in it.
  list.SetNameValueSeparator(':');
  list.AddPair("k", "v");
  EXPECT_EQ(list.Values("k"), "v");
  EXPECT_EQ(list[3], "k:v");
}

TEST(StringList, EditingAndIndexErrors) {
  TStringList list;
  list.Add("b");
  list.Insert(0, "c");
  // The list grows from b to c, b and then c, b, a, so Sort has real work to do.
  list.Insert(2, "a");  // at Count: appends
  EXPECT_EQ(list.IndexOf("a"), 2);
  EXPECT_EQ(list.IndexOf("A"), -1);
  list.Sort();
  EXPECT_EQ(list.Strings(), (Lines{"a", "b", "c"}));
  // Replacing index 1 gives a, B, c, and deleting index 0 leaves B, c.
  list.Put(1, "B");
  list.Delete(0);
  EXPECT_EQ(list.Strings(), (Lines{"B", "c"}));

  // With two lines the valid indexes are 0 and 1, so these are the nearest bad ones on each side.
  for (int bad : {-1, 2}) {
    try {
      list.Get(bad);
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
    EXPECT_THROW(list.Put(bad, "x"), EListError);
    EXPECT_THROW(list.Delete(bad), EListError);
    EXPECT_THROW(list.Names(bad), EListError);
  }
  // Insert accepts Count itself, here 2, so 3 is its first index that is too high.
  EXPECT_THROW(list.Insert(3, "x"), EListError);
}

TEST(StringList, LoadDetectsByteOrderMarkElseUsesTheGivenEncoding) {
  struct Case {
    const char* Name;
    std::string Bytes;
    const TEncoding* Given;
  };
  // The euro sign U+20AC in UTF-8. Each case stores it in a different form: AC 20 in little-endian
  // UTF-16, 20 AC in big-endian, and the single byte 80 in the ANSI encoding.
  const std::string euro = "\xE2\x82\xAC";
  const Case cases[] = {
      {"UTF-8 BOM", "\xEF\xBB\xBF\xE2\x82\xAC\r\nb", nullptr},
      {"UTF-8 without BOM", "\xE2\x82\xAC\nb", nullptr},
      {"UTF-16LE BOM wins over given", std::string("\xFF\xFE\xAC\x20\n\0b\0", 8), TEncoding::ANSI()},
      {"UTF-16BE BOM", std::string("\xFE\xFF\x20\xAC\0\n\0b", 8), nullptr},
      {"ANSI given", "\x80\nb", TEncoding::ANSI()},
  };
  for (const auto& c : cases) {
    TStringStream s(c.Bytes);
    TStringList list;
    list.LoadFromStream(s, c.Given);
    EXPECT_EQ(list.Strings(), (Lines{euro, "b"})) << c.Name;
  }
}

TEST(StringList, SaveWritesThePreambleOfTheGivenOrLoadedEncoding) {
  TStringList list;
  list.Add("\xC3\xA9");
  TStringStream plain;
  list.SaveToStream(plain);
  EXPECT_EQ(plain.DataString(), "\xC3\xA9\n") << "no encoding: UTF-8 without a mark";

  TStringStream utf16;
  list.SaveToStream(utf16, TEncoding::Unicode());
  // The mark FF FE, then E9 00 for the letter and 0A 00 for the line break, low byte first.
  EXPECT_EQ(utf16.DataString(), std::string("\xFF\xFE\xE9\0\n\0", 6));
  EXPECT_EQ(list.GetEncoding(), nullptr) << "saving does not change the kept encoding";

  // The list keeps what it was loaded with and writes it back, mark included.
  TStringList loaded;
  TStringStream markless("a\n");
  loaded.LoadFromStream(markless);
  EXPECT_EQ(loaded.GetEncoding(), nullptr);
  // The literal is split because a hex escape takes in every hex digit that follows, and "a" would
  // become part of \xBF.
  TStringStream withMark("\xEF\xBB\xBF" "a\r\nb");
  // The mark in the data outranks the ANSI argument, so UTF-8 is what the list keeps.
  loaded.LoadFromStream(withMark, TEncoding::ANSI());
  EXPECT_EQ(loaded.GetEncoding(), TEncoding::UTF8());
  loaded.SetLineBreak("\r\n");
  TStringStream stored;
  // No encoding is passed, so the kept UTF-8 and its mark are written, with the line break set
  // just before.
  loaded.SaveToStream(stored);
  EXPECT_EQ(stored.DataString(), "\xEF\xBB\xBF" "a\r\nb\r\n");
  // One byte without a mark: the given ANSI is used and replaces the UTF-8 kept from the previous
  // load.
  TStringStream ansi("\xE9");
  loaded.LoadFromStream(ansi, TEncoding::ANSI());
  EXPECT_EQ(loaded.GetEncoding(), TEncoding::ANSI());

  const std::string path = vekt::testing_support::UniqueTempPath("rtl_list.txt");
  list.Add("second");
  list.SaveToFile(path, TEncoding::BigEndianUnicode());
  TStringList back;
  // No encoding is given here, so the big-endian mark in the file is what makes the text readable.
  back.LoadFromFile(path);
  EXPECT_EQ(back.Strings(), list.Strings());
  std::remove(path.c_str());
}

}  // namespace
