#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/vcl/Clipbrd.h"

namespace vcl = vekt::platform::vcl;
namespace gdi = vekt::platform::gdi;

namespace {

gdi::HGLOBAL Block(const void* aBytes, size_t aSize) {
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GMEM_MOVEABLE, aSize);
  std::memcpy(gdi::GlobalLock(block), aBytes, aSize);
  gdi::GlobalUnlock(block);
  return block;
}

}  // namespace

TEST(VclClipboard, TextRoundTripsAsZeroTerminatedUnicode) {
  vcl::TClipboard clipboard;
  const std::string text = "<svg>\u00e9\U0001F600</svg>";
  clipboard.SetAsText(text);
  EXPECT_EQ(clipboard.GetAsText(), text);
  gdi::HGLOBAL block = clipboard.GetAsHandle(vcl::CF_UNICODETEXT);
  ASSERT_NE(block, nullptr);
  // 5 + 1 + 2 (a surrogate pair) + 6 units and the zero.
  EXPECT_EQ(gdi::GlobalSize(block), 15u * 2);
  EXPECT_FALSE(clipboard.HasFormat(vcl::CF_TEXT));
}

TEST(VclClipboard, TextIsReadWithinTheBlock) {
  vcl::TClipboard clipboard;
  // No terminating zero, and an odd last byte: read up to the end.
  const char16_t unterminated[] = {u'a', u'b'};
  std::string bytes(reinterpret_cast<const char*>(unterminated), sizeof unterminated);
  bytes.push_back('x');
  clipboard.SetAsHandle(vcl::CF_UNICODETEXT, Block(bytes.data(), bytes.size()));
  EXPECT_EQ(clipboard.GetAsText(), "ab");
  // A zero in the middle ends the text.
  const char16_t early[] = {u'c', 0, u'd', 0};
  clipboard.SetAsHandle(vcl::CF_UNICODETEXT, Block(early, sizeof early));
  EXPECT_EQ(clipboard.GetAsText(), "c");
}

TEST(VclClipboard, BlocksHaveOneOwnerAndAreFreedOnce) {
  vcl::TClipboard clipboard;
  const char one[] = "1";
  gdi::HGLOBAL a = Block(one, 2), b = Block(one, 2);
  clipboard.Open();
  clipboard.SetAsHandle(vcl::CF_UNICODETEXT, a);
  clipboard.SetAsHandle(vcl::CF_BITMAP, b);
  // Setting the same block again keeps it; one block in two formats is refused.
  clipboard.SetAsHandle(vcl::CF_BITMAP, b);
  EXPECT_THROW(clipboard.SetAsHandle(vcl::CF_TEXT, a), vcl::EClipboardException);
  EXPECT_THROW(clipboard.SetAsHandle(vcl::CF_TEXT, nullptr), vcl::EClipboardException);
  clipboard.Close();
  EXPECT_EQ(clipboard.GetFormats().size(), 2u);
  // A reader that leaves a block locked does not keep it from being freed.
  gdi::GlobalLock(a);
  // Outside a bracket a new block replaces the whole content.
  vcl::SetClipboardData(vcl::CF_TEXT, Block(one, 2));
  EXPECT_EQ(clipboard.GetFormats().size(), 2u) << "another store";
  EXPECT_NE(vcl::GetClipboardData(vcl::CF_TEXT), nullptr);
  vcl::Clipboard().Clear();
  EXPECT_EQ(vcl::GetClipboardData(vcl::CF_TEXT), nullptr);
  clipboard.SetAsText("x");
  EXPECT_EQ(clipboard.GetFormats(), (std::vector<uint16_t>{vcl::CF_UNICODETEXT}));
}
