/*
 * Pins how IRI text is split, normalised, compared, merged, resolved against a base and written
 * back, and how data: payloads become bytes with a MIME type. A TSVGIri is obtained either by a
 * TSVGStringParser reading text from its current position or by the TSVGIri::Create overloads, and
 * the tests check that both follow the same rules. Many tests loop over a local table and stream
 * the input text into the assertion, so a failure names its case. Error cases compare the exact
 * message, which makes the wording part of the tested behaviour.
 */
#include "Common/Core/Iri.h"

#include <gtest/gtest.h>

#include <functional>

#include "Common/Core/StringParser.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

using platform::rtl::TMemoryStream;

// Turns a raised Exception into its message. When nothing is thrown the fixed text comes back,
// which equals none of the expected messages, so a missing exception shows up as an ordinary
// mismatch. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// The length is passed explicitly because a payload may contain zero bytes, which would cut a C
// string short. The whole buffer is taken, whatever the current stream position is.
std::string StreamText(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
}

TEST(IriReader, SplitsIriText) {
  // Expected parts come without their delimiters: no colon before the port, no ? before the query,
  // no # before the fragment, while the path keeps its leading slash. Only the first ? and the
  // first # after it divide the text, so a?b?c#d?e#f gives path a, query b?c and fragment d?e#f.
  struct Case {
    const char* text;
    TSVGIriScheme scheme;
    const char* userInfo;
    const char* host;
    const char* port;
    const char* path;
    const char* query;
    const char* fragment;
  } cases[] = {
      {"none", isUnknown, "", "", "", "", "", ""},
      {"", isFile, "", "", "", "", "", ""},
      {"#a", isLocalFragment, "", "", "", "", "", "a"},
      {"a.svg#b", isFile, "", "", "", "a.svg", "", "b"},
      // Blanks around an IRI are dropped, those inside kept.
      {" #a \t\r\n", isLocalFragment, "", "", "", "", "", "a"},
      {"a b.svg ", isFile, "", "", "", "a b.svg", "", ""},
      {"../a/b.svg", isFile, "", "", "", "../a/b.svg", "", ""},
      {"C:\\dir\\x.svg", isFile, "", "", "", "C:/dir/x.svg", "", ""},
      {"\\\\server\\share\\file", isFile, "", "server", "", "/share/file", "", ""},
      {"HTTP://example.org/a.svg?q=1#x", isHTTP, "", "example.org", "", "/a.svg", "q=1", "x"},
      {"https://example.org/", isHTTPS, "", "example.org", "", "/", "", ""},
      {"http://example.org:8080/a", isHTTP, "", "example.org", "8080", "/a", "", ""},
      {"http://u:pw@example.org:81/a", isHTTP, "u:pw", "example.org", "81", "/a", "", ""},
      {"http://[::1]/a", isHTTP, "", "[::1]", "", "/a", "", ""},
      {"file:///home/u/a.svg", isFile, "", "", "", "/home/u/a.svg", "", ""},
      {"file:/home/u/a.svg", isFile, "", "", "", "/home/u/a.svg", "", ""},
      {"res:icons/a.svg", isResource, "", "", "", "icons/a.svg", "", ""},
      {"a(b)c", isFile, "", "", "", "a(b)c", "", ""},
      {"a)b", isFile, "", "", "", "a", "", ""},
      {"a?x/y", isFile, "", "", "", "a", "x/y", ""},
      {"a?x//y", isFile, "", "", "", "a", "x//y", ""},
      {"a?b?c#d?e#f", isFile, "", "", "", "a", "b?c", "d?e#f"},
      {"a//b", isFile, "", "", "", "a/b", "", ""},
      {"data:image/png;base64,AA\\A=", isData, "", "", "", "image/png;base64,AA/A=", "", ""},
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, true);
    TSVGIri iri;
    // A leftover host must not survive the read. Most cases expect an empty host, so a reader that
    // only filled in the parts it found would fail here.
    iri.SetHost("stale");
    ASSERT_TRUE(p.ReadIri(iri)) << c.text;
    EXPECT_EQ(iri.GetScheme(), c.scheme) << c.text;
    EXPECT_EQ(iri.GetUserInfo(), c.userInfo) << c.text;
    EXPECT_EQ(iri.GetHost(), c.host) << c.text;
    EXPECT_EQ(iri.GetPort(), c.port) << c.text;
    EXPECT_EQ(iri.GetPath(), c.path) << c.text;
    EXPECT_EQ(iri.GetQuery(), c.query) << c.text;
    EXPECT_EQ(iri.GetFragment(), c.fragment) << c.text;
  }
}

// Once // has opened an authority, a slash has to follow it; reaching the end of the text first is
// an error, even with user info or a port present.
TEST(IriReader, AnAuthorityNeedsAPath) {
  for (const char* text : {"http://example.org", "//host", "http://u@h:80"}) {
    // The last constructor argument selects how a failure is reported: with true the parser
    // raises, with false the read returns false.
    TSVGStringParser raising(text, false, true);
    TSVGIri iri;
    // The message carries the position where reading stopped, here the end of the text, so //host
    // is reported at 6.
    EXPECT_EQ(ErrorOf([&] { raising.ReadIri(iri); }),
              std::string("Error parsing string, Error parsing iri/uri. at ") +
                  std::to_string(std::string_view(text).size()) + " (" + text + ")");
    TSVGStringParser quiet(text, false, false);
    EXPECT_FALSE(quiet.ReadIri(iri)) << text;
  }
  // Create has no result that could signal failure, so the same text raises there.
  EXPECT_THROW(TSVGIri::Create("http://example.org"), ESvgParserException);
}

// The readers take the keyword, the opening parenthesis and the value but leave the closing
// parenthesis for the caller. A missing parenthesis or closing quote is tolerated at the end of
// the text. A closing quote ends the value, so url(x"y"z) yields xy and leaves z) unread. An
// unknown keyword consumes nothing.
TEST(IriReader, FunctionalNotations) {
  struct Case {
    const char* text;
    bool ok;
    const char* value;
    const char* rest;
  } cases[] = {
      {" url(\"a b\")", true, "a b", ")"},
      {"url(a b)", true, "a b", ")"},
      {"URL('#g') red", true, "#g", ") red"},
      {"url(x\"y\"z)", true, "xy", "z)"},
      {"url(#g", true, "#g", ""},
      {"url(\"open", true, "open", ""},
      {"uri(a)", false, "", "uri(a)"},
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    std::string value;
    EXPECT_EQ(p.ReadUrl(value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(p.RemainderToString(), c.rest) << c.text;
  }
  TSVGStringParser local("local('Font Name')", false, false);
  std::string value;
  ASSERT_TRUE(local.ReadLocal(value));
  EXPECT_EQ(value, "Font Name");
  TSVGStringParser format("format(\"woff2\")", false, false);
  ASSERT_TRUE(format.ReadFormat(value));
  EXPECT_EQ(value, "woff2");
  EXPECT_FALSE(format.ReadLocal(value));
}

// Create accepts a bare reference as well as one wrapped in url( ), quoted or not, and the word
// none gives an empty IRI.
TEST(Iri, CreateAndAsString) {
  const TSVGIri wrapped = TSVGIri::Create("url(#g)");
  EXPECT_EQ(wrapped.GetScheme(), isLocalFragment);
  EXPECT_EQ(wrapped.GetFragment(), "g");
  EXPECT_EQ(TSVGIri::Create(" url('dir/a b.svg') ").GetPath(), "dir/a b.svg");
  EXPECT_TRUE(TSVGIri::Create("none").IsEmpty());
  // White space around the reference, inside or outside url( ), is no part
  // of it.
  for (const char* text : {"url( #g )", "url(' #g')", " #g ", "url(\t#g\n)"}) {
    EXPECT_EQ(TSVGIri::Create(text).GetScheme(), isLocalFragment) << text;
    EXPECT_EQ(TSVGIri::Create(text).GetFragment(), "g") << text;
  }

  // The long overload takes user info, host, port, query, path and fragment in that order: the
  // query comes before the path, although the written form has them the other way round.
  const TSVGIri http = TSVGIri::Create(isHTTP, "", "example.org", "", "", "/a.svg", "x");
  EXPECT_EQ(http.AsString(), "http://example.org/a.svg#x");
  EXPECT_EQ(TSVGIri::Create(http.AsString()), http);
  EXPECT_EQ(TSVGIri::Create(isHTTPS, "u", "h", "8", "q", "/p", "f").Url(), "https://u@h:8/p?q#f");
  // The three-argument overload takes the path and then the fragment, with no authority or query.
  EXPECT_EQ(TSVGIri::Create(isLocalFragment, "", "id").AsString(), "#id");

  // Backslashes become slashes in the setter and in Create as well as in the reader, so paths
  // compare equal however they were supplied.
  TSVGIri path;
  path.SetPath("C:\\dir\\a.svg");
  EXPECT_EQ(path.GetPath(), "C:/dir/a.svg");
  EXPECT_EQ(TSVGIri::Create(isFile, "a\\b", "").GetPath(), "a/b");

  TSVGIri hostOnly;
  hostOnly.SetHost("example.org");
  // A host alone does not make an IRI non-empty.
  EXPECT_TRUE(hostOnly.IsEmpty());
}

// The extension comes back in lower case with its dot and is looked for in the last path segment
// only, so the dot in the directory d.x does not count.
TEST(Iri, FileNamesAndTypes) {
  EXPECT_EQ(TSVGIri::Create(isFile, "/d.x/Image.PNG", "").FileExt(), ".png");
  EXPECT_EQ(TSVGIri::Create(isFile, "/d.x/image", "").FileExt(), "");
  EXPECT_EQ(TSVGIri::Create(isFile, "/home/u/a.svg", "f").FilePath(), "/home/u/a.svg");
  // Reading a UNC name puts server into the host and /share/file into the path; FilePath joins
  // them again behind two slashes.
  EXPECT_EQ(TSVGIri::Create("\\\\server\\share\\file").FilePath(), "//server/share/file");

  struct Case {
    const char* name;
    TSVGMimeType type;
  } cases[] = {{"a.bmp", mtImgBmp}, {"a.JPEG", mtImgJpeg}, {"a.jpg", mtImgJpeg}, {"a.png", mtImgPng},
               {"a.gif", mtImgGif}, {"a.svg", mtImgSvg},   {"a.ico", mtImgIco},   {"a.ttf", mtUnsupported},
               {"a", mtUnsupported}, {"d.png/a", mtUnsupported}};
  // The type follows the extension in any letter case. A name without one is unsupported, and so
  // is d.png/a, where the dot belongs to the directory.
  for (const Case& c : cases) EXPECT_EQ(FileMimeType(c.name), c.type) << c.name;
}

TEST(Iri, CompareAndMerge) {
  const TSVGIri a = TSVGIri::Create(isFile, "", "", "", "z", "/a", "");
  const TSVGIri b = TSVGIri::Create(isFile, "", "", "", "a", "/b", "");
  EXPECT_EQ(TSVGIri::Compare(a, b), -1);  // the path decides before the query
  EXPECT_EQ(TSVGIri::Compare(b, a), 1);
  EXPECT_EQ(TSVGIri::Compare(a, a), 0);
  // The scheme is compared before the path: by path alone /z would sort after /a, but isFile
  // orders before isHTTP.
  EXPECT_EQ(TSVGIri::Compare(TSVGIri::Create(isFile, "/z", ""), TSVGIri::Create(isHTTP, "/a", "")), -1);

  TSVGIri typed = a;
  // The MIME type is extra information and takes no part in equality.
  typed.SetMimeType(mtImgPng);
  EXPECT_TRUE(typed.IsEqual(a));
  EXPECT_FALSE(a.IsEqual(b));

  const TSVGIri domain = TSVGIri::Create(isHTTP, "", "h", "80", "q", "/doc.svg", "old");
  // The second IRI supplies only a path. Scheme, host, port and query come from the domain, but
  // its fragment old is dropped.
  const TSVGIri merged = TSVGIri::Merge(domain, TSVGIri::Create(isUnknown, "", "", "", "", "/img.png", ""));
  EXPECT_EQ(merged.AsString(), "http://h:80/img.png?q");
  // With a plain string as second argument, only the fragment is replaced.
  EXPECT_EQ(TSVGIri::Merge(domain, "frag").AsString(), "http://h:80/doc.svg?q#frag");
}

// Copies share their authority and query until one of them changes them.
TEST(Iri, ChangingACopyLeavesTheOriginal) {
  const TSVGIri original = TSVGIri::Create(isHTTP, "u", "h", "8", "q", "/p", "f");
  TSVGIri copy = original;
  copy.SetHost("other");
  // Setting an empty query removes it, and the written form then has no ? at all.
  copy.SetQuery("");
  EXPECT_EQ(original.AsString(), "http://u@h:8/p?q#f");
  EXPECT_EQ(copy.AsString(), "http://u@other:8/p#f");
  // Emptied parts compare equal to parts never set, either way round.
  copy.SetUserInfo("");
  copy.SetHost("");
  copy.SetPort("");
  EXPECT_EQ(copy, TSVGIri::Create(isHTTP, "/p", "f"));
  EXPECT_EQ(TSVGIri::Create(isHTTP, "/p", "f"), copy);
  // Compare has to agree with the equality operator on emptied parts, or ordering and equality
  // would contradict each other.
  EXPECT_EQ(TSVGIri::Compare(copy, TSVGIri::Create(isHTTP, "/p", "f")), 0);
  EXPECT_EQ(original.GetHost(), "h");
  EXPECT_EQ(TSVGIri::Merge(original, "g").GetPort(), "8");
}

// The last segment of the base path is replaced by the reference, and each leading .. removes one
// more directory: /home/u/a.svg with ../x/b.png gives /home/x/b.png. Surplus .. steps stop at the
// root of a rooted path, but stay in the result when the base itself is relative, as in ../b.png.
TEST(Iri, ResolvesRelativeReferences) {
  struct Case {
    const char* base;
    const char* relative;
    const char* expected;
  } cases[] = {
      {"C:/dir/a.svg", "b.png", "C:/dir/b.png"},
      {"C:/dir/a.svg", "../b.png", "C:/b.png"},
      {"C:/dir/a.svg", "C:/other/b.png", "C:/other/b.png"},
      {"C:/dir/a.svg", "D:/x/b.png", "C:/dir/D:/x/b.png"},
      {"/home/u/a.svg", "b.png", "/home/u/b.png"},
      {"/home/u/a.svg", "img/b.png", "/home/u/img/b.png"},
      {"/home/u/a.svg", "../x/b.png", "/home/x/b.png"},
      {"/home/u/a.svg", "../../../b.png", "/b.png"},
      {"/home/u/a.svg", "/etc/b.png", "/etc/b.png"},
      {"/a.svg", "b.png", "/b.png"},
      {"a.svg", "b.png", "b.png"},
      {"d/a.svg", "../../b.png", "../b.png"},
      {"/home/u/a.svg", "#x", "/home/u/a.svg"},  // stays in the base document
  };
  for (const Case& c : cases) {
    const TSVGIri base = TSVGIri::Create(isFile, "", "", "", "q", c.base, "basefrag");
    const TSVGIri resolved = TSVGIri::AbsIri(base, TSVGIri::Create(c.relative));
    EXPECT_EQ(resolved.GetPath(), c.expected) << c.base << " + " << c.relative;
  }

  const TSVGIri base = TSVGIri::Create(isHTTP, "", "h", "", "q=1", "/dir/a.svg", "top");
  const TSVGIri resolved = TSVGIri::AbsIri(base, TSVGIri::Create("b.svg#part"));
  // The query is inherited from the base, while the fragment is the reference's own: part replaces
  // top.
  EXPECT_EQ(resolved.AsString(), "http://h/dir/b.svg?q=1#part");
  const TSVGIri other = TSVGIri::Create("https://x/y.svg");
  // A reference with its own scheme and host is already absolute and comes back unchanged.
  EXPECT_EQ(TSVGIri::AbsIri(base, other), other);
  EXPECT_EQ(TSVGIri::AbsIri(TSVGIri::Empty(), TSVGIri::Create("b.svg")).GetPath(), "b.svg");
  // A fragment-only reference keeps the base path and query and replaces just the fragment.
  EXPECT_EQ(TSVGIri::AbsIri(base, TSVGIri::Create("#x")).AsString(), "http://h/dir/a.svg?q=1#x");
}

// Namespace names are matched case-sensitively. MakeNodeName writes the colon only when prefix and
// name are both present.
TEST(Iri, NodeNames) {
  EXPECT_TRUE(ValidSVGID("a"));
  EXPECT_FALSE(ValidSVGID(""));
  EXPECT_TRUE(IsValidNameSpace("http://www.w3.org/2000/svg"));
  EXPECT_TRUE(IsValidNameSpace("http://www.w3.org/1999/xlink"));
  EXPECT_TRUE(IsValidNameSpace("http://www.w3.org/2001/xml-events"));
  EXPECT_FALSE(IsValidNameSpace("http://www.w3.org/2000/SVG"));
  EXPECT_EQ(MakeNodeName("xlink", "href"), "xlink:href");
  EXPECT_EQ(MakeNodeName("", "href"), "href");
  EXPECT_EQ(MakeNodeName("xlink", ""), "xlink");
}

// ---------------------------------------------------------------- data: URIs

TEST(DataUri, DecodesPayloads) {
  // The texts begin after the data: prefix. When the header names no supported type, the first
  // decoded bytes decide: Qk0= decodes to BM and is reported as a bitmap, and a PNG signature wins
  // over text/plain.
  struct Case {
    const char* text;
    TSVGMimeType type;
    // A std::string, because one payload starts with a zero byte and has to be built with an
    // explicit length.
    std::string bytes;
  } cases[] = {
      {"image/png;base64,iVBORw0KGgo=", mtImgPng, "\x89PNG\r\n\x1A\n"},
      {"IMAGE/SVG+XML;charset=utf-8,%3Csvg%2F%3E+%C3%A9", mtImgSvg, "<svg/>+\xC3\xA9"},
      {"image/svg+xml,%3Csvg%2F%3E", mtImgSvg, "<svg/>"},
      {"image/svg+xml;utf8,<svg/>", mtImgSvg, "<svg/>"},
      {"application/x-foo;base64,/9j/", mtImgJpeg, "\xFF\xD8\xFF"},
      {";base64,Qk0=", mtImgBmp, "BM"},
      {";base64,R0lGODlh", mtImgGif, "GIF89a"},
      {"image/png; base64, iVBORw0KGgo=", mtImgPng, "\x89PNG\r\n\x1A\n"},  // spaces around the parts
      {" image/png ;Base64 ,iVBORw0KGgo=", mtImgPng, "\x89PNG\r\n\x1A\n"},
      {"text/plain;base64,iVBORw0KGgo", mtImgPng, "\x89PNG\r\n\x1A\n"},  // padding left out
      {"text/plain;base64,aVZC\r\nT1J3", mtUnsupported, "iVBORw"},   // line breaks are skipped
      {"text/plain;base64,", mtUnsupported, ""},
      {"font/woff2;base64,d09GMg==", mtFontWoff2, "wOF2"},
      {"application/x-foo;base64,%2F9j%2f", mtImgJpeg, "\xFF\xD8\xFF"},  // percent-encoded
      {"image/png;base64,iVBORw0KGgo%3D", mtImgPng, "\x89PNG\r\n\x1A\n"},
      {"application/octet-stream,%00%01", mtOctetStream, std::string("\0\1", 2)},
      {"image/png,%89PNG", mtImgPng, "\x89PNG"},  // binary bytes are not re-encoded
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    TMemoryStream stream;
    EXPECT_EQ(p.ReadData(stream), c.type) << c.text;
    EXPECT_EQ(StreamText(stream), c.bytes) << c.text;
    // The stream is left rewound, so a caller can read the payload at once.
    EXPECT_EQ(stream.GetPosition(), 0) << c.text;
  }
}

TEST(DataUri, MalformedPayloadsRaiseAndWriteNothing) {
  // Padding may be left out, but the digits must still form whole bytes. In iVBOR one digit
  // remains after a group of four, and its 6 bits cannot fill a byte. Padding followed by more
  // digits is rejected too, as is a header that no comma ends.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"image/svg+xml;charset=utf-8,abc%4", "URI conversion error."},
      {"image/svg+xml,%", "URI conversion error."},
      {"image/svg+xml,%zz", "URI conversion error."},
      {"image/png;base64,iVBO*w0K", "Invalid base64 data."},
      {"image/png;base64,iVBO%zzw0K", "URI conversion error."},
      {"image/png;base64,iVBOR", "Invalid base64 data."},
      {"image/png;base64,iV==BO", "Invalid base64 data."},
      {"image/png;base64,i===", "Invalid base64 data."},
      {"image/png;base64", "Invalid data URI."},
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    TMemoryStream stream;
    // The parser was built not to raise, yet a bad payload raises all the same.
    EXPECT_EQ(ErrorOf([&] { p.ReadData(stream); }), c.message) << c.text;
    // Nothing of a partly decoded payload may reach the stream, even when the error comes after
    // valid digits.
    EXPECT_EQ(stream.GetSize(), 0) << c.text;
  }
}

// This function returns text, so bytes that are not UTF-8 turn into U+FFFD, whereas ReadData keeps
// them as they are. A plus sign stays a plus and does not become a space.
TEST(DataUri, PercentDecoding) {
  EXPECT_EQ(SVGPercentDecode("a%20b+c"), "a b+c");
  EXPECT_EQ(SVGPercentDecode("%C3%a9"), "\xC3\xA9");
  EXPECT_EQ(SVGPercentDecode("%FFx"), "\xEF\xBF\xBDx");  // not UTF-8: U+FFFD
  EXPECT_EQ(ErrorOf([] { SVGPercentDecode("ab%2"); }), "URI conversion error.");
  EXPECT_EQ(ErrorOf([] { SVGPercentDecode("%g0"); }), "URI conversion error.");
}

}  // namespace
}  // namespace vekt
