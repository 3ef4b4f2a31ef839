/*
 * Feeds short XML documents to TSVGXMLReader and checks the events it reports, the messages it
 * raises and the limits it keeps. ParseLog runs a fresh reader with a Recorder attached and
 * answers the events as text, while ParseError runs one without handlers and answers the message.
 * Two tables of named inputs drive the parameterised suites through these helpers. The separate
 * tests cover what one input and one result cannot show: block sizes, encodings, gzip data, files,
 * handlers that steer the reader, and a reader used more than once.
 */
#include <gtest/gtest.h>

#include "tests/TestPaths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "Common/Xml/XMLReader.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {
namespace {

using platform::rtl::TEncoding;
using platform::rtl::TStringList;
using platform::rtl::TStringStream;

// Nothing is escaped: an item that holds a comma looks like two items in the log. Attribute lists
// arrive as "name=value" items, so two attributes a and b give "a=1,b=2".
std::string Join(const TStringList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) s += (i ? "," : "") + list[i];
  return s;
}

// Records every event as one line of text.
struct Recorder {
  // Kept in the order of arrival and never cleared here. A test that parses twice with one
  // recorder has to clear it between the parses, or the log holds both documents.
  std::vector<std::string> events;

  // The handlers capture this recorder by address, so it must stay in place and alive for as long
  // as the reader parses. OnError and OnEntityRef are left unset for the tests that bring their
  // own.
  void Attach(TSVGXMLReader& r) {
    r.OnXMLDeclaration = [this](TSVGXMLReader&, TStringList& a) {
      events.push_back("decl[" + Join(a) + "]");
    };
    // The brackets are written even when the list is empty, unlike those of an element. "<?php
    // echo 1?>" therefore logs "pi:php[]".
    r.OnProcessingInstr = [this](TSVGXMLReader&, const std::string& t, TStringList& a) {
      events.push_back("pi:" + t + "[" + Join(a) + "]");
    };
    // The words after DOCTYPE come with the quotes of their literals still on, so the expected
    // logs show "-//W3C//DTD SVG 1.1//EN" quoted and 'x y.dtd' in single quotes.
    r.OnDocTypeStart = [this](TSVGXMLReader&, TStringList& tags) {
      events.push_back("doctype[" + Join(tags) + "]");
    };
    r.OnDocTypeEnd = [this](TSVGXMLReader&) { events.push_back("doctype-end"); };
    // The five fields are name, value, public id, system id and notation, with the bars kept
    // around empty ones. A declaration of img with PUBLIC "-//I" 'i.png' NDATA png logs
    // "entity:img||-//I|i.png|png".
    r.OnEntity = [this](TSVGXMLReader&, const std::string& n, const std::string& v,
                        const std::string& p, const std::string& s, const std::string& nd) {
      events.push_back("entity:" + n + "|" + v + "|" + p + "|" + s + "|" + nd);
    };
    // The last argument is left untouched, so recording does not change how the reader goes on. An
    // empty tag such as "<b/>" is followed by an end event of its own and logs the same as
    // "<b></b>".
    r.OnElementStart = [this](TSVGXMLReader&, const std::string& n, TStringList& a, bool&) {
      events.push_back("<" + n + (a.IsEmpty() ? "" : "[" + Join(a) + "]") + ">");
    };
    r.OnElementEnd = [this](TSVGXMLReader&, const std::string& n) {
      events.push_back("</" + n + ">");
    };
    r.OnCharacters = [this](TSVGXMLReader&, const std::string& t) {
      events.push_back("text:" + t);
    };
    r.OnCData = [this](TSVGXMLReader&, const std::string& t) { events.push_back("cdata:" + t); };
    r.OnComment = [this](TSVGXMLReader&, const std::string& t) {
      events.push_back("comment:" + t);
    };
  }
  // Each event is closed by a line feed, also when its text ends in one. A text event of a single
  // line feed thus shows as "text:" followed by two line feeds in the expected strings.
  std::string Log() const {
    std::string s;
    for (const auto& e : events) s += e + "\n";
    return s;
  }
};

// Reader and recorder are new for each call, so no entity or encoding carries over from one input
// to the next. Exceptions are not caught: a document that is refused fails the calling test
// instead of giving a partial log.
std::string ParseLog(const std::string& bytes, int bufferSize = 0,
                     const TEncoding* encoding = nullptr) {
  TSVGXMLReader reader;
  Recorder rec;
  rec.Attach(reader);
  TStringStream stream(bytes);
  reader.Parse(stream, encoding, bufferSize);
  return rec.Log();
}

// No OnError handler is set, so the first error ends the parse and its full message comes back.
// Only EXmlReaderException is turned into text; another exception type leaves the function.
std::string ParseError(const std::string& bytes, int bufferSize = 0) {
  TSVGXMLReader reader;
  TStringStream stream(bytes);
  try {
    reader.Parse(stream, nullptr, bufferSize);
  } catch (const EXmlReaderException& e) {
    return e.Message();
  }
  // This text equals no expected message and contains none of the searched phrases, so a document
  // that parses without complaint fails its test.
  return "(no error)";
}

// Writes the code units as they stand, two bytes each. U+20AC becomes 20 AC in big-endian order
// and AC 20 in little-endian order. A character above U+FFFF is already a surrogate pair in the
// u16string and needs no step of its own.
std::string Utf16(const std::u16string& text, bool bigEndian, bool bom = true) {
  std::string out;
  auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  // The mark goes through the same byte order as the text, which gives FE FF or FF FE and so tells
  // the reader which order follows.
  if (bom) put(0xFEFF);
  for (char16_t u : text) put(u);
  return out;
}

// The input is a std::string so that it can hold NUL bytes. The name becomes part of the test
// name, where googletest accepts only letters, digits and underscores, and it must be unique
// within the suite.
struct EventCase {
  const char* name;
  std::string input;
  std::string expected;
};

class XmlReaderEvents : public ::testing::TestWithParam<EventCase> {};

// The whole log is compared as one string, so a missing, extra or reordered event fails the case,
// and so does text that is split over two events.
TEST_P(XmlReaderEvents, ReportsDocumentEvents) {
  EXPECT_EQ(ParseLog(GetParam().input), GetParam().expected);
}

// An empty comment gives an event, but an empty CDATA section and an entity without text give
// none. In "A&e;B&f;&g;<b/>&e;" the text before "<b/>" is the single event "AB", and the last
// reference leaves no trace. The input that ends in NULs states its length of 39, because building
// a string from the bare literal would stop at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReaderEvents,
    ::testing::Values(
        EventCase{"Prolog",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
                  "<?xml-stylesheet href=\"a.css\" type='text/css'?><?php echo 1?><svg/>",
                  "decl[version=1.0,encoding=UTF-8]\ncomment: c \n"
                  "pi:xml-stylesheet[href=a.css,type=text/css]\npi:php[]\n<svg>\n</svg>\n"},
        EventCase{"AttributesAsRead",
                  "<svg a = \"x<y\n z\" b='say \"hi\"' c=\"&quot;&amp;\" d=\"=\">t</svg>",
                  "<svg[a=x<y\n z,b=say \"hi\",c=\"&,d==]>\ntext:t\n</svg>\n"},
        EventCase{"BlanksAroundEquals", "<svg a = '1'\n\tb\n=\"2\" />  ", "<svg[a=1,b=2]>\n</svg>\n"},
        EventCase{"WhitespaceTextInsideRootOnly", "  \n<a> <b>x</b>\n</a>\n  ",
                  "<a>\ntext: \n<b>\ntext:x\n</b>\ntext:\n\n</a>\n"},
        EventCase{"LessThanReferencesOpenNoMarkup", "<t>1&lt;2 &#60;b&#x3C;c&gt;&amp;lt;&apos;</t>",
                  "<t>\ntext:1<2 <b<c>&lt;'\n</t>\n"},
        EventCase{"UndeclaredEntityKeptAsWritten", "<t>a&nbsp;b&;c&#;d</t>",
                  "<t>\ntext:a&nbsp;b&;c&#;d\n</t>\n"},
        EventCase{"CharacterReferencesAboveBmp", "<t>&#x1F600;&#128512;&#233;</t>",
                  "<t>\ntext:\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xC3\xA9\n</t>\n"},
        EventCase{"CDataKeptAsWritten", "<t><![CDATA[a<b>]]c&amp;]]><![CDATA[]]></t>",
                  "<t>\ncdata:a<b>]]c&amp;\n</t>\n"},
        EventCase{"CommentWithSingleHyphens", "<t><!---a - b-c<!- -> --><!----></t>",
                  "<t>\ncomment:-a - b-c<!- -> \ncomment:\n</t>\n"},
        // Quoted ">" inside a skipped declaration does not end it.
        EventCase{"SkippedDeclarationWithQuotedGt",
                  "<!DOCTYPE a [<!ATTLIST a b CDATA \"x>y\"><!NOTATION n SYSTEM 'u>v'>]><a/>",
                  "doctype[a]\ndoctype-end\n<a>\n</a>\n"},
        EventCase{"DocTypeWithInternalSubset",
                  "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" 'x y.dtd' [\n"
                  "  <!ENTITY ns \"http://a?b=1&amp;c\">\n"
                  "  <!ENTITY % pe 'p'>\n"
                  "  <!ENTITY ext SYSTEM \"e.svg\">\n"
                  "  <!ENTITY img PUBLIC \"-//I\" 'i.png' NDATA png>\n"
                  "  <!ELEMENT svg ANY>\n"
                  "  <!ATTLIST svg a CDATA #IMPLIED>\n"
                  "  <!-- in subset -->\n"
                  "]>\n<svg a=\"&ns;\">&pe;</svg>",
                  "doctype[svg,PUBLIC,\"-//W3C//DTD SVG 1.1//EN\",'x y.dtd']\n"
                  "entity:ns|http://a?b=1&amp;c|||\nentity:pe|p|||\n"
                  "entity:ext|||e.svg|\nentity:img||-//I|i.png|png\n"
                  "comment: in subset \ndoctype-end\n"
                  "<svg[a=http://a?b=1&c]>\ntext:p\n</svg>\n"},
        EventCase{"EntityWithMarkupMakesElements",
                  "<!DOCTYPE x [<!ENTITY e \"<b>&lt;i</b>\">]><a>&e;</a>",
                  "doctype[x]\nentity:e|<b>&lt;i</b>|||\ndoctype-end\n"
                  "<a>\n<b>\ntext:<i\n</b>\n</a>\n"},
        // A declared entity with empty text stands for nothing, in text and
        // in values, also as the whole text of another entity; the quote or
        // "<" after it still ends the value or opens markup.
        EventCase{"EmptyEntityStandsForNothing",
                  "<!DOCTYPE x [<!ENTITY e \"\"><!ENTITY f ''><!ENTITY g \"&e;\">]>"
                  "<a v=\"gr&e;een\" w='&g;' x=\"&e;&e;&lt;\">A&e;B&f;&g;<b/>&e;</a>",
                  "doctype[x]\nentity:e||||\nentity:f||||\nentity:g|&e;|||\ndoctype-end\n"
                  "<a[v=green,w=,x=<]>\ntext:AB\n<b>\n</b>\n</a>\n"},
        EventCase{"EightBytesAreEnough", "<a/>    ", "<a>\n</a>\n"},
        // Around the root only blanks, comments and instructions stand; a
        // file padded with NULs still reads.
        EventCase{"CommentsAndInstructionsAroundTheRoot",
                  std::string("<!-- a -->\n<a/>\n<!-- b --> <?pi x?>\r\n\0\0", 39),
                  "comment: a \n<a>\n</a>\ncomment: b \npi:pi[]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string input;
  std::string message;
};

class XmlReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

// ParseError sets no handler, so the message is that of the first error in the document; what
// follows the faulty spot in an input is not reached.
TEST_P(XmlReaderErrors, RaisesWithPosition) {
  EXPECT_EQ(ParseError(GetParam().input), GetParam().message);
}

// In a replacement text col runs on while pos starts again. For the entity "x&e;" that refers to
// itself, the reference in the document ends at 39; four more characters give col 43 but pos 4.
// Inputs of four bytes are refused before the first character and inputs of eight are read, so the
// blanks after "<a\x0B/>" bring that case to eight. The message for a four-byte encoding carries
// no position at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReaderErrors,
    ::testing::Values(
        ErrorCase{"ShortInput", "<a/>", "Error reading : invalid file at line 0, col 0, pos 0"},
        ErrorCase{"BlanksOnly", "  \n\n    ",
                  "Error reading : unexpected end of file at line 2, col 4, pos 8"},
        ErrorCase{"TextFirst", "hello <a/>",
                  "Error reading : \"<\" expected \"h\" found at line 0, col 1, pos 1"},
        ErrorCase{"Mismatch", "<a>\n<b>\n</c></a>",
                  "Error reading : end tag c does not match start tag b at line 2, col 4, pos 12"},
        ErrorCase{"BlankInsideEndTag", "<ab></a b>",
                  "Error reading : \">\" expected \"b\" found at line 0, col 9, pos 9"},
        ErrorCase{"UnclosedComment", "<a><!-- never",
                  "Error reading : unclosed comment at line 0, col 13, pos 13"},
        // "--" may only close a comment: nesting one is not well-formed, and
        // the text is never silently cut.
        ErrorCase{"NestedComment", "<a><!-- a <!-- b --> c --></a>",
                  "Error reading : \"--\" inside a comment at line 0, col 13, pos 13"},
        ErrorCase{"DoubleHyphenInComment", "<a><!-- a -- b --></a>",
                  "Error reading : \"--\" inside a comment at line 0, col 11, pos 11"},
        ErrorCase{"HyphenBeforeCommentEnd", "<a>\n<!-- a ---></a>",
                  "Error reading : \"--\" inside a comment at line 1, col 8, pos 12"},
        ErrorCase{"CommentOpenedWithOneHyphen", "<a><!-x -->y</a>",
                  "Error reading : \"-\" expected \"x\" found at line 0, col 7, pos 7"},
        ErrorCase{"NoCDataKeyword", "<a><![CDATX[x]]></a>",
                  "Error reading : \"CDATA[\" expected \"C\" found at line 0, col 7, pos 7"},
        ErrorCase{"DeclarationOutsideDocType", "<a><!ELEMENT b ANY><b/></a>",
                  "Error reading : declaration outside the document type declaration at line 0, col 6, pos 6"},
        // An element in the internal subset would become the root.
        ErrorCase{"ElementInDocType", "<!DOCTYPE a [<g/>]><a/>",
                  "Error reading : element inside the document type declaration at line 0, col 15, pos 15"},
        ErrorCase{"TextInDocType", "<!DOCTYPE a [ x ]><a/>",
                  "Error reading : \"<\" expected \"x\" found at line 0, col 15, pos 15"},
        ErrorCase{"UnclosedSkippedDeclaration", "<!DOCTYPE a [<!ATTLIST a b CDATA 'x>]><a/>",
                  "Error reading : \"'\" expected \"EOF\" found at line 0, col 42, pos 42"},
        ErrorCase{"UnclosedEntity", "<a>x &amp y</a>",
                  "Error reading : unclosed entity amp \";\" expected at line 0, col 10, pos 10"},
        ErrorCase{"UnclosedCharRef", "<a>&#60 </a>",
                  "Error reading : unclosed entity  \";\" expected at line 0, col 8, pos 8"},
        ErrorCase{"BadCharRef", "<a>&#x3G;</a>",
                  "Error reading : error converting entity value 3G at line 0, col 9, pos 9"},
        ErrorCase{"CharRefZero", "<a>&#0;</a>",
                  "Error reading : error converting entity value 0 at line 0, col 7, pos 7"},
        // A character reference is digits of its base and names a character
        // a document may hold.
        ErrorCase{"CharRefControl", "<a>&#1;</a>",
                  "Error reading : error converting entity value 1 at line 0, col 7, pos 7"},
        ErrorCase{"CharRefNonCharacter", "<a>&#xFFFE;</a>",
                  "Error reading : error converting entity value FFFE at line 0, col 11, pos 11"},
        ErrorCase{"CharRefPastUnicode", "<a>&#x110000;</a>",
                  "Error reading : error converting entity value 110000 at line 0, col 13, pos 13"},
        ErrorCase{"CharRefHugeNumber", "<a>&#99999999999999999999;</a>",
                  "Error reading : error converting entity value 99999999999999999999 at line 0, col 26, pos 26"},
        ErrorCase{"CharRefSurrogate", "<a b='&#xD800;'/>",
                  "Error reading : error converting entity value D800 at line 0, col 14, pos 14"},
        ErrorCase{"CharRefWithSign", "<a>&#+65;</a>",
                  "Error reading : error converting entity value +65 at line 0, col 9, pos 9"},
        ErrorCase{"CharRefWithHexPrefix", "<a>&#0x41;</a>",
                  "Error reading : error converting entity value 0x41 at line 0, col 10, pos 10"},
        ErrorCase{"CharRefUpperCaseX", "<a>&#X41;</a>",
                  "Error reading : error converting entity value X41 at line 0, col 9, pos 9"},
        ErrorCase{"UnquotedValue", "<a b=c/>",
                  "Error reading : \"\"\" expected \"c\" found at line 0, col 6, pos 6"},
        // A name without a value is neither dropped nor joined to the next.
        ErrorCase{"AttributeWithoutValue", "<svg hidden x=\"1\"/>",
                  "Error reading : \"=\" expected \"x\" found at line 0, col 13, pos 13"},
        ErrorCase{"LastAttributeWithoutValue", "<svg x=\"1\" hidden/>",
                  "Error reading : \"=\" expected \"/\" found at line 0, col 18, pos 18"},
        ErrorCase{"AttributeWithoutName", "<svg =\"1\"/>",
                  "Error reading : attribute without a name at line 0, col 6, pos 6"},
        ErrorCase{"ElementWithoutName", "<svg><text>a<>b</></text></svg>",
                  "Error reading : element without a name at line 0, col 14, pos 14"},
        ErrorCase{"ValueFollowedByName", "<a b=\"1\"c=\"2\"/>",
                  "Error reading : Unexpected character at line 0, col 9, pos 9"},
        ErrorCase{"RepeatedAttribute", "<a b=\"1\"\n   c=\"2\" b=\"3\"/>",
                  "Error reading : attribute b is repeated at line 1, col 14, pos 23"},
        // A long list is checked once it is complete, at its end.
        ErrorCase{"RepeatedAttributeInLongTag",
                  "<a a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' a11='' "
                  "a12='' a13='' a14='' a15='' a16='' a17='' a18='' a3='x'/>",
                  "Error reading : attribute a3 is repeated at line 0, col 133, pos 133"},
        ErrorCase{"EofInAttributes", "<svg width=\"1\"",
                  "Error reading : \">\" expected \"EOF\" found at line 0, col 14, pos 14"},
        ErrorCase{"EofInValue", "<svg width=\"1",
                  "Error reading : \"\"\" expected \"EOF\" found at line 0, col 13, pos 13"},
        ErrorCase{"EmptyTagWithoutGt", "<svg / x>",
                  "Error reading : \">\" expected \"x\" found at line 0, col 8, pos 8"},
        // Inside a replacement text the position counts within that text.
        ErrorCase{"SelfRecursiveEntity", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>",
                  "Error reading : Recursive entity reference. at line 0, col 43, pos 4"},
        ErrorCase{"MutuallyRecursive",
                  "<!DOCTYPE a [<!ENTITY e \"&f;\"><!ENTITY f \"&e;\">]><a>&e;</a>",
                  "Error reading : Recursive entity reference. at line 0, col 61, pos 3"},
        // After it, positions are those of the file again, whatever the
        // replacement text held (a line break included).
        ErrorCase{"PositionAfterEntity", "<!DOCTYPE a [<!ENTITY e \"0123456789\">]><a>&e;</b>",
                  "Error reading : end tag b does not match start tag a at line 0, col 49, pos 49"},
        ErrorCase{"PositionAfterLineBreakInEntity", "<!DOCTYPE a [<!ENTITY e \"x&#10;y\">]><a>&e;</b>",
                  "Error reading : end tag b does not match start tag a at line 0, col 46, pos 46"},
        ErrorCase{"PositionAfterCharRef", "<a>&#65;</b>",
                  "Error reading : end tag b does not match start tag a at line 0, col 12, pos 12"},
        ErrorCase{"ColumnsCountCharacters", "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</b>",
                  "Error reading : end tag b does not match start tag a at line 0, col 10, pos 10"},
        ErrorCase{"ColumnsRestartAfterLineBreakInText", "<a>ab\n\xC3\xA9z</b>",
                  "Error reading : end tag b does not match start tag a at line 1, col 6, pos 12"},
        ErrorCase{"EntityInDocTypeNeedsQuote", "<!DOCTYPE a [<!ENTITY e x>]><a/>",
                  "Error reading : \"\"\" expected \"x\" found at line 0, col 25, pos 25"},
        // A document cut short is an error, wherever it ends.
        ErrorCase{"TruncatedInsideElement", "<a><b>text",
                  "Error reading : unexpected end of file: element b is not closed at line 0, col 10, pos 10"},
        ErrorCase{"TruncatedInsideTagName", "<a><bcdefgh",
                  "Error reading : \">\" expected \"EOF\" found at line 0, col 11, pos 11"},
        ErrorCase{"TruncatedCData", "<a><![CDATA[abc",
                  "Error reading : unclosed CDATA section at line 0, col 15, pos 15"},
        ErrorCase{"TruncatedProcessingInstruction", "<a/><?pi",
                  "Error reading : \"?>\" expected \"EOF\" found at line 0, col 8, pos 8"},
        ErrorCase{"ParameterEntityReference", "<!DOCTYPE a [<!ENTITY % p \"x\"> %p;]><a/>",
                  "Error reading : parameter entity references (%name;) are not supported at line 0, col 32, pos 32"},
        // One root element, and nothing but markup around it: what stands
        // beside it would be lost unseen.
        ErrorCase{"SecondRoot", "<a/>\n<b/>", "Error reading : second root element b at line 1, col 3, pos 8"},
        ErrorCase{"TextAfterRoot", "<a></a>\n  x", "Error reading : text after the root element at line 1, col 3, pos 11"},
        ErrorCase{"TextBeforeRoot", "<?xml version='1.0'?> x <a/>",
                  "Error reading : text before the root element at line 0, col 23, pos 23"},
        ErrorCase{"ReferenceAfterRoot", "<a/>&amp;  ", "Error reading : text after the root element at line 0, col 10, pos 1"},
        ErrorCase{"CDataAfterRoot", "<a/><![CDATA[x]]>", "Error reading : markup after the root element at line 0, col 7, pos 7"},
        ErrorCase{"CDataBeforeRoot", "<![CDATA[x]]><a/>", "Error reading : CDATA section outside the root element at line 0, col 3, pos 3"},
        ErrorCase{"DocTypeAfterRoot", "<a/><!DOCTYPE a>", "Error reading : markup after the root element at line 0, col 7, pos 7"},
        ErrorCase{"MisspelledDocType", "<!Dxyz a><a/>",
                  "Error reading : declaration outside the document type declaration at line 0, col 3, pos 3"},
        // Control characters are refused where they stand, as references
        // to them are.
        ErrorCase{"ControlInText", "<a>\nx\x01y</a>", "Error reading : character U+0001 is not allowed in XML at line 1, col 2, pos 6"},
        ErrorCase{"ControlInValue", "<a b='\x1F'/>", "Error reading : character U+001F is not allowed in XML at line 0, col 7, pos 7"},
        ErrorCase{"ControlInComment", "<a><!-- \x08 --></a>",
                  "Error reading : character U+0008 is not allowed in XML at line 0, col 9, pos 9"},
        ErrorCase{"ControlInName", "<a\x0B/>   ", "Error reading : character U+000B is not allowed in XML at line 0, col 3, pos 3"},
        ErrorCase{"FourByteEncoding", std::string("<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 16),
                  "UCS-4 encoded documents are not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

// Works on the buffer class directly, without a reader. The calls depend on each other: each
// expectation holds only for the read position the earlier lines have left.
TEST(XmlBuffer, ReadsLooksAheadAndSamples) {
  TSVGXMLBuffer b;
  EXPECT_EQ(b.Pos(), -1);
  // The literal is broken before "b" because b is a hexadecimal digit and would otherwise be read
  // as part of the escape \xA9.
  b.SetBuffer("a\xC3\xA9" "b", true);
  EXPECT_EQ(b.Remaining(), b.Size() - 1);
  // Eval compares from the next unread character and consumes nothing, as the NextChar calls below
  // still start at "a". Asked for one character more than the buffer holds, it answers false.
  EXPECT_TRUE(b.Eval("a\xC3\xA9"));
  EXPECT_FALSE(b.Eval("a\xC3\xA9" "bc"));
  EXPECT_EQ(b.NextChar(), U'a');
  EXPECT_EQ(b.NextChar(), U'\u00E9');
  // Two characters have been read but three bytes, since the accented letter takes two in UTF-8;
  // CharPos counts the characters.
  EXPECT_EQ(b.CharPos(), 2);
  // The mark " ... " stands before the character read last, not after it. Error handlers get their
  // sample of the source in the same form.
  EXPECT_EQ(b.GetSample(), "a ... \xC3\xA9" "b");
  EXPECT_EQ(b.NextChar(), U'b');
  EXPECT_TRUE(b.Eof());
  // Reading past the end answers 0 and still moves the position, which is why Pos is one more than
  // Size on the next line.
  EXPECT_EQ(b.NextChar(), 0u);
  EXPECT_EQ(b.Pos(), b.Size() + 1);
  b.AddBuffer("c");
  EXPECT_EQ(b.GetCurChar(), 0u);  // the read position stays past the old end
}

// Once "</a>" has closed the root, no open element is left to compare "</b>" with. This error is
// caught as EListError, whereas ParseError handles EXmlReaderException alone. The position is 3 +
// 4 + 4 = 11, the end of the stray tag.
TEST(XmlReader, StrayEndTagRaisesListError) {
  TSVGXMLReader reader;
  TStringStream stream("<a></a></b>");
  try {
    reader.Parse(stream);
    FAIL() << "no error";
  } catch (const platform::rtl::EListError& e) {
    EXPECT_EQ(e.Message(),
              "Error reading : end tag b has no open element at line 0, col 11, pos 11");
  }
}

// Each input breaks one limit while staying small itself. Only a part of the message is looked
// for, so the position at which the limit strikes is left open.
TEST(XmlReader, HostileInputHitsLimits) {
  // The first entity has 12 bytes and each of the nine above it repeats the one below ten times.
  // Fully expanded, l9 would be 12 * 10^9 bytes, far past the bound of 16777216, from a document
  // of well under a kilobyte.
  std::string laughs = "<!DOCTYPE l [<!ENTITY l0 \"lollollollol\">";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><a>&l9;</a>";
  EXPECT_NE(ParseError(laughs).find("entity expansion exceeds 16777216 bytes"), std::string::npos);

  // Each entity refers just once to the one before it, so the full expansion is only "end" and the
  // size bound is never met. Resolving c100 takes 101 levels, which only the depth limit of 64 can
  // stop.
  std::string chain = "<!DOCTYPE c [<!ENTITY c0 \"end\">";
  for (int i = 1; i <= 100; ++i) {
    chain += "<!ENTITY c" + std::to_string(i) + " \"&c" + std::to_string(i - 1) + ";\">";
  }
  chain += "]><a>&c100;</a>";
  EXPECT_NE(ParseError(chain).find("entity references nested deeper than 64 levels"),
            std::string::npos);

  // The elements are never closed, so the depth limit must strike before the end of the input is
  // reached; otherwise the message would be about an unclosed element.
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "<g>";
  EXPECT_NE(ParseError(deep).find("elements nested deeper than 1024 levels"), std::string::npos);

  // Each declaration opens the internal subset of the one before it and none is closed, so every
  // further "<!DOCTYPE" goes one level deeper.
  std::string doctypes;
  for (int i = 0; i < 100; ++i) doctypes += "<!DOCTYPE a [";
  EXPECT_NE(ParseError(doctypes).find("document type declarations nested deeper"),
            std::string::npos);

  // Each declaration names another encoding than the one before it, which would make the reader
  // change its decoding again and again. Twenty of them go past the 16 changes allowed.
  std::string switches = "<a>";
  for (int i = 0; i < 20; ++i) {
    switches += i % 2 ? "<?xml encoding='utf-8'?>" : "<?xml encoding='iso-8859-1'?>";
  }
  EXPECT_NE(ParseError(switches).find("encoding changed more than 16 times"), std::string::npos);
}

// Look-ahead at the end of a block must not degrade into one stream read per
// character when a long run of look-ahead characters follows.
TEST(XmlReader, LookAheadRunsReadWholeBlocks) {
  // Overrides Read to count how often the reader asks for data; the data itself still comes from
  // the base class.
  struct CountingStream : TStringStream {
    using TStringStream::TStringStream;
    int reads = 0;
    int64_t Read(void* buffer, int64_t count) override {
      ++reads;
      return TStringStream::Read(buffer, count);
    }
  };
  std::string hyphens;
  // Gives one mebibyte in which every second character is a hyphen. Each hyphen may begin the end
  // of the comment and so calls for look-ahead, yet no two stand together, which would be an error
  // inside a comment.
  for (int i = 0; i < 1 << 19; ++i) hyphens += "-a";
  for (const std::string& run : {"<a><!--" + hyphens + "--></a>",
                                 "<a><![CDATA[" + std::string(1 << 20, ']') + "]]></a>"}) {
    CountingStream stream(run);
    TSVGXMLReader reader;
    reader.Parse(stream);
    // The bound allows about four times the reads that whole blocks need. With blocks of 16384
    // bytes that is fewer than 256 reads where some 64 suffice, while one read per character would
    // give about a million.
    EXPECT_LT(stream.reads, 4 * (1 << 20) / TSVGXMLReader::kDefaultBufferSize);
  }
}

// Feeds aText to a deflate stream and answers the bytes it gives out.
std::string Deflate(z_stream& aZ, const std::string& aText, int aFlush) {
  std::string out;
  // zlib declares next_in without const unless told otherwise. deflate only reads from it, so
  // casting the const away changes nothing in aText.
  aZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aText.data()));
  aZ.avail_in = static_cast<uInt>(aText.size());
  char buffer[65536];
  // A completely filled buffer means that more output may be waiting, so deflate is called again
  // with the same flush mode. Room left over shows that all input is taken and the flush is done.
  // The state stays in aZ, so a later call carries on the same stream and writes no second gzip
  // header.
  do {
    aZ.next_out = reinterpret_cast<Bytef*>(buffer);
    aZ.avail_out = sizeof buffer;
    deflate(&aZ, aFlush);
    out.append(buffer, sizeof buffer - aZ.avail_out);
  } while (aZ.avail_out == 0);
  return out;
}

// gzip data as an .svgz file holds it.
std::string Gzip(const std::string& aText) {
  // The zeroed struct matters: deflateInit2 reads the allocator fields, and null there selects
  // zlib's own allocator.
  z_stream z{};
  // 15 is the largest window, and the 16 added to it asks zlib for a gzip header and trailer
  // instead of its own wrapper.
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out = Deflate(z, aText, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A gzip-compressed document reads as its inflated text; damaged data and
// data that inflates past the bound fail with a clear message.
TEST(XmlReader, CompressedDocuments) {
  const std::string doc = "<?xml version='1.0' encoding='utf-8'?><svg a=\"\xC3\xA9\"><g/>text</svg>";
  // The small block size makes the inflated text arrive in many pieces. The result is compared
  // with the log of the plain document, so compression must not show in the events.
  EXPECT_EQ(ParseLog(Gzip(doc), 7), ParseLog(doc));

  std::string damaged = Gzip(doc);
  // Flips four bits of a byte in the middle, between the gzip header and the trailer. The damage
  // shows either as invalid deflate data or as a checksum that does not match.
  damaged[damaged.size() / 2] ^= 0x55;
  EXPECT_NE(ParseError(damaged).find("the compressed document is damaged"), std::string::npos);
  // Twenty bytes hold the ten-byte gzip header and the start of the data but no trailer, so the
  // stream breaks off. That must be reported as damage and not as a short document.
  EXPECT_NE(ParseError(Gzip(doc).substr(0, 20)).find("the compressed document is damaged"), std::string::npos);

  // After a full flush deflate starts afresh, so one flushed megabyte of
  // blanks repeated gives a few hundred kilobytes that would inflate past
  // the bound (and never end, which the bound must notice first).
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The first call also writes the gzip header, so it has to come before the repeated blocks and
  // is used once.
  std::string bomb = Deflate(z, "<svg>", Z_FULL_FLUSH);
  const std::string blanks = Deflate(z, std::string(1 << 20, ' '), Z_FULL_FLUSH);
  deflateEnd(&z);
  // The bound is 268435456, that is 256 blocks of one mebibyte. Counting from 0 up to and
  // including 256 appends 257 blocks, one more than the bound allows.
  for (int64_t i = 0; i <= TSVGXMLReader::kMaxInflatedSize >> 20; ++i) bomb += blanks;
  EXPECT_NE(ParseError(bomb).find("the compressed document inflates to more than 268435456 bytes"),
            std::string::npos);
}

// An error handler can normally let the reader go on by clearing raise. For an entity that refers
// to itself, going on would have no end, so the exception comes all the same. The count of 1 shows
// that the handler was still told, and only once.
TEST(XmlReader, LimitErrorsCannotBeSuppressed) {
  TSVGXMLReader reader;
  int errors = 0;
  reader.OnError = [&](TSVGXMLReader&, int, const std::string&, int, int, const std::string&,
                       const std::string&, int, bool& raise) {
    ++errors;
    raise = false;
  };
  TStringStream stream("<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>");
  EXPECT_THROW(reader.Parse(stream), EXmlReaderException);
  EXPECT_EQ(errors, 1);
}

// With raise cleared the wrong end tag is reported as written and still closes the open element:
// "</c>" ends b. The "</a>" after it therefore matches again, which is why exactly one error is
// seen.
TEST(XmlReader, OnErrorReportsAndCanContinue) {
  TSVGXMLReader reader;
  Recorder rec;
  rec.Attach(reader);
  std::vector<std::string> seen;
  reader.OnError = [&](TSVGXMLReader&, int code, const std::string& reason, int line, int col,
                       const std::string& src, const std::string& url, int pos, bool& raise) {
    seen.push_back(std::to_string(code) + "|" + reason + "|" + std::to_string(line) + "|" +
                   std::to_string(col) + "|" + src + "|" + url + "|" + std::to_string(pos));
    raise = false;
  };
  TStringStream stream("<a>\n  <b>x</c>\n</a>");
  reader.Parse(stream);
  ASSERT_EQ(seen.size(), 1u);
  // The line is counted from 0, so the tag on the second line reports 1. It ends after 4 + 6 + 4 =
  // 14 characters. The url is empty because the document came from a stream and not from a file.
  EXPECT_EQ(seen[0], "-1|end tag c does not match start tag b|1|10|<a>\n  <b>x</c ... >\n</a>||14");
  EXPECT_EQ(rec.Log(), "<a>\ntext:\n  \n<b>\ntext:x\n</c>\ntext:\n\n</a>\n");
}

TEST(XmlReader, MismatchInFileNamesFileAndLine) {
  const auto path = std::filesystem::path(vekt::testing_support::UniqueTempPath("xml_mismatch.svg"));
  // The stream is a temporary that dies at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(path) << "<svg>\n  <g>\n  </svg>\n</g>\n";
  TSVGXMLReader reader;
  try {
    reader.Parse(path.string());
    FAIL() << "no error";
  } catch (const EXmlReaderException& e) {
    // For a file its path stands between "Error reading" and the colon, the place that is empty in
    // the messages for streams.
    const std::string prefix = "Error reading " + path.string() + ": end tag svg does not match";
    // rfind with start 0 can match only at the very beginning, so this checks that the message
    // starts with the prefix. The rest is left open apart from the line, which is 2 for the third
    // line of the file.
    EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(" at line 2,"), std::string::npos) << e.Message();
  }
  std::filesystem::remove(path);
}

TEST(XmlReader, EncodingsAndByteOrderMarks) {
  // Mixes characters of different width: U+00E9 and U+20AC take one UTF-16 unit and U+1F600 takes
  // two. Swapped bytes or a torn pair would show in the log, which is UTF-8 whatever the input
  // was.
  const std::u16string text = u"<svg a=\"\u00E9\">\u20AC\U0001F600</svg>";
  const std::string expected = "<svg[a=\xC3\xA9]>\ntext:\xE2\x82\xAC\xF0\x9F\x98\x80\n</svg>\n";
  EXPECT_EQ(ParseLog(Utf16(text, false)), expected);
  EXPECT_EQ(ParseLog(Utf16(text, true)), expected);
  // Without a mark the encoding shows in how the first "<" is written.
  EXPECT_EQ(ParseLog(Utf16(text, false, false)), expected);
  EXPECT_EQ(ParseLog(Utf16(text, true, false)), expected);
  // The blanks put other characters ahead of the first "<", so the byte order has to be found
  // although the document does not start with markup.
  EXPECT_EQ(ParseLog(Utf16(u"  \n" + text, true, false)), expected);
  // A declaration of "utf-16" keeps the byte order of the mark.
  const std::u16string declared = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text;
  EXPECT_EQ(ParseLog(Utf16(declared, true)), "decl[version=1.0,encoding=UTF-16]\n" + expected);
  // The mark wins over a forced encoding.
  EXPECT_EQ(ParseLog("\xEF\xBB\xBF<svg a=\"\xC3\xA9\">\xE2\x82\xAC\xF0\x9F\x98\x80</svg>", 0,
                     TEncoding::ANSI()),
            expected);

  // In windows-1252 the byte E9 is an accented e and 80 is the euro sign. In strict ISO-8859-1 80
  // would be a control character, so the expected text shows that a declared ISO-8859-1 is read as
  // windows-1252.
  const std::string latin = "<t>caf\xE9 \x80</t>";
  const std::string latinText = "text:caf\xC3\xA9 \xE2\x82\xAC\n";
  EXPECT_EQ(ParseLog("<?xml version='1.0' encoding='ISO-8859-1'?>" + latin),
            "decl[version=1.0,encoding=ISO-8859-1]\n<t>\n" + latinText + "</t>\n");
  // Any blank may follow "xml"; Windows' name for the code page is known.
  EXPECT_EQ(ParseLog("<?xml\r\nversion='1.0'\tencoding='windows-1252'?>" + latin),
            "decl[version=1.0,encoding=windows-1252]\n<t>\n" + latinText + "</t>\n");
  EXPECT_EQ(ParseLog("<?xml\nversion='1.0' encoding='latin1'?>" + latin),
            "decl[version=1.0,encoding=latin1]\n<t>\n" + latinText + "</t>\n");
  // "xml-stylesheet" begins with "xml" but declares no encoding. It must be reported as an
  // instruction and leave the forced encoding in place, or the bytes E9 and 80 would not decode.
  EXPECT_EQ(ParseLog("<?xml-stylesheet href='a.css'?>" + latin + "  ", 0, TEncoding::ANSI()),
            "pi:xml-stylesheet[href=a.css]\n<t>\n" + latinText + "</t>\n");
  // ASCII is UTF-8's first half.
  EXPECT_EQ(ParseLog("<?xml version='1.0' encoding='US-ASCII'?><t>caf\xC3\xA9</t>"),
            "decl[version=1.0,encoding=US-ASCII]\n<t>\ntext:caf\xC3\xA9\n</t>\n");
  EXPECT_EQ(ParseLog(latin + "  ", 0, TEncoding::ANSI()), "<t>\n" + latinText + "</t>\n");
  // An encoding name the reader does not know changes nothing: the text
  // reads on as UTF-8, and a byte that does not decode becomes a
  // replacement character, also in a later block, instead of the document
  // being refused.
  const std::string koi8 = "<?xml version='1.0' encoding='koi8-r'?><t a='b'>plain</t>";
  EXPECT_EQ(ParseLog(koi8), "decl[version=1.0,encoding=koi8-r]\n<t[a=b]>\ntext:plain\n</t>\n");
  EXPECT_EQ(ParseLog("<?xml version='1.0' encoding='koi8-r'?><t>caf\xC3\xA9</t>"),
            "decl[version=1.0,encoding=koi8-r]\n<t>\ntext:caf\xC3\xA9\n</t>\n");
  const std::string koi8Later = "<?xml version='1.0' encoding='koi8-r'?><t>plain \xC1</t>";
  // The text before the byte C1 is 39 + 3 + 6 = 48 bytes long: the declaration, "<t>" and "plain
  // ". With blocks of 48 the undecodable byte is thus the first of the second block.
  for (int size : {0, 48}) {
    EXPECT_EQ(ParseLog(koi8Later, size), "decl[version=1.0,encoding=koi8-r]\n<t>\ntext:plain \xEF\xBF\xBD\n</t>\n")
        << size;
  }
}

// Block boundaries must be invisible: every block size gives the events of
// the whole document read at once, including multi-byte characters, look-ahead
// literals and reference names split between blocks.
TEST(XmlReader, BlockSizesGiveSameEvents) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE s [<!ENTITY e \"<b>\xC3\xA9</b>\">]>"
      "<s a=\"\xE2\x82\xAC&quot;\"><!-- x - y --><![CDATA[c]]d]]>"
      "\xF0\x9F\x98\x80&e;&undeclared;&#x1F600;&lt;<?pi a='1'?></s>";
  // A block larger than the document reads it in one go; this log is the reference for all smaller
  // sizes.
  const std::string whole = ParseLog(doc, 1 << 20);
  for (int size : {1, 2, 3, 5, 7, 16, 64}) {
    EXPECT_EQ(ParseLog(doc, size), whole) << "block size " << size;
  }
  // UTF-16 needs its own input, since a block can end inside a code unit or between the two halves
  // of a surrogate pair.
  const std::u16string wide = u"<s>\u00E9\U0001F600\U0001F601 &lt;\u20AC</s>";
  const std::string wideWhole = ParseLog(Utf16(wide, false), 1 << 20);
  // Sizes 1 and 3 cut code units in half. Sizes 4 and 6 cut a pair: after the mark, "<s>" and one
  // letter the first pair fills bytes 10 to 13, and both sizes have a block boundary at 12.
  for (int size : {1, 3, 4, 6}) {
    EXPECT_EQ(ParseLog(Utf16(wide, false), size), wideWhole) << "block size " << size;
    EXPECT_EQ(ParseLog(Utf16(wide, true), size), wideWhole) << "block size " << size;
  }
}

// A line end of the file, CR LF or a lone CR, reads as one line feed
// wherever it stands, also when a block ends between CR and LF; a carriage
// return given by a reference stays one.
TEST(XmlReader, LineEndsReadAsLineFeeds) {
  // Each input mixes CR LF and lone CR with the kind of content its name gives. In "c\n\r\r\nd"
  // the LF, the lone CR and the CR LF count as one line end each, so three line feeds are
  // expected. References such as &#13; are resolved after line ends are joined and so keep their
  // carriage return.
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"Text", "<t>a\r\nb\rc\n\r\r\nd&#13;&#10;e&#xD;</t>", "<t>\ntext:a\nb\nc\n\n\nd\r\ne\r\n</t>\n"},
      {"Values", "<t a='1\r\n2\r3' b=\"&#13;\r\n\"/>", "<t[a=1\n2\n3,b=\r\n]>\n</t>\n"},
      {"Comment", "<t><!--a\r\nb\rc--></t>", "<t>\ncomment:a\nb\nc\n</t>\n"},
      {"CData", "<t><![CDATA[a\r\nb\rc\r]]></t>", "<t>\ncdata:a\nb\nc\n\n</t>\n"},
      {"Instruction", "<?p a='\r'\r\n x\ry?><t/>", "pi:p[a=\n]\n<t>\n</t>\n"},
      {"EntityValue", "<!DOCTYPE t [<!ENTITY e 'a\r\nb&#13;c'>]><t>&e;</t>",
       "doctype[t]\nentity:e|a\nb&#13;c|||\ndoctype-end\n<t>\ntext:a\nb\rc\n</t>\n"},
      {"Utf16", Utf16(u"<t>a\r\nb\rc</t>", false), "<t>\ntext:a\nb\nc\n</t>\n"},
  };
  for (const auto& c : cases) {
    // At size 1 the CR and the LF are never in the same block, so the reader has to remember
    // across blocks that an LF belongs to the CR before it.
    for (int size : {0, 1, 2, 3, 5, 8}) {
      EXPECT_EQ(ParseLog(c.input, size), c.expected) << c.name << ", block size " << size;
    }
  }
  // The data of an instruction as a handler reads it.
  TSVGXMLReader reader;
  std::string data;
  // ProcessingInstrData is asked inside the handler, while the instruction is the current one, and
  // the result is copied out for the check after the parse.
  reader.OnProcessingInstr = [&](TSVGXMLReader& r, const std::string&, TStringList&) {
    data = r.ProcessingInstrData();
  };
  TStringStream stream("<?p a\r\nb\rc?><t/>");
  reader.Parse(stream);
  EXPECT_EQ(data, "a\nb\nc");
  // Positions in messages count the lines the file has.
  EXPECT_EQ(ParseError("<a>\r\n<b>\r\r</c></a>"),
            "Error reading : end tag c does not match start tag b at line 3, col 4, pos 14");
}

TEST(XmlReader, CharacterAcrossDefaultBlockBoundary) {
  // "<t>" and 16380 letters fill 16383 bytes, so the first byte of the euro sign is the last of a
  // 16384-byte block and its other two bytes open the next one.
  std::string doc = "<t>" + std::string(16384 - 4, 'a') + "\xE2\x82\xAC" + "</t>";
  ASSERT_EQ(static_cast<unsigned char>(doc[16383]), 0xE2);
  std::string text;
  TSVGXMLReader reader;
  // The handler assigns instead of appending. Had the reader split the text at the block boundary,
  // only the last piece would remain, so the comparison also shows that it arrives in one event.
  reader.OnCharacters = [&](TSVGXMLReader&, const std::string& t) { text = t; };
  TStringStream stream(doc);
  reader.Parse(stream);
  EXPECT_EQ(text, std::string(16384 - 4, 'a') + "\xE2\x82\xAC");
}

TEST(XmlReader, ReferencesHandlersAndSwitches) {
  // Without expansion every reference stays as written, also in values.
  TSVGXMLReader plain;
  Recorder rec;
  rec.Attach(plain);
  // With expansion off, the undeclared &e;, the predefined &quot; and &lt; and the character
  // reference &#60; are treated alike: each reaches the handlers as the characters of the file.
  plain.SetReplaceEntities(false);
  TStringStream s1("<t a=\"&quot;\">&lt;&#60;&e;</t>");
  plain.Parse(s1);
  EXPECT_EQ(rec.Log(), "<t[a=&quot;]>\ntext:&lt;&#60;&e;\n</t>\n");

  // A handler may supply the text of an undeclared entity.
  TSVGXMLReader supplied;
  Recorder rec2;
  rec2.Attach(supplied);
  // The value is filled in for one name only. For "other" it is left as it came, and the reader
  // then keeps the reference as written.
  supplied.OnEntityRef = [](TSVGXMLReader&, const std::string& name, std::string& value) {
    if (name == "nbsp") value = "\xC2\xA0";
  };
  TStringStream s2("<t>a&nbsp;b&other;</t>");
  supplied.Parse(s2);
  EXPECT_EQ(rec2.Log(),
            "<t>\ntext:a\xC2\xA0"
            "b&other;\n</t>\n");

  // Entities declared by one document stay known to the next parse.
  TStringStream s3("<!DOCTYPE a [<!ENTITY who \"world\">]><a/>");
  supplied.Parse(s3);
  // Drops the events of the parse that declared the entity. The next document has no DOCTYPE, so
  // "world" can come only from what the reader kept.
  rec2.events.clear();
  TStringStream s4("<a>hello &who;</a>");
  supplied.Parse(s4);
  EXPECT_EQ(rec2.Log(), "<a>\ntext:hello world\n</a>\n");
}

// Stopping inside the handler of "<b/>" means "<c/>" and "<d/>" are never reported, so the count
// stays at 2. Parse returns normally although the root was not closed; a stop by request is not a
// truncated document.
TEST(XmlReader, StopReadingEndsTheDocument) {
  TSVGXMLReader reader;
  int starts = 0;
  reader.OnElementStart = [&](TSVGXMLReader& r, const std::string&, TStringList&, bool&) {
    if (++starts == 2) r.SetStopReading(true);
  };
  TStringStream stream("<a><b/><c/><d/></a>");
  reader.Parse(stream);
  EXPECT_EQ(starts, 2);
}

// The inner Parse on the reader that is already at work must be refused, since both would share
// one state. Its exception passes through the handler and out of the outer Parse.
TEST(XmlReader, HandlerCannotRestartItsReader) {
  TSVGXMLReader reader;
  reader.OnElementStart = [](TSVGXMLReader& r, const std::string&, TStringList&, bool&) {
    TStringStream other("<b>inner</b>");
    r.Parse(other);
  };
  TStringStream stream("<a>outer</a>");
  EXPECT_THROW(reader.Parse(stream), EXmlReaderException);
  // Without this the handler would try the nested parse again and the next call would fail too.
  // With it gone, the reader must work normally after the failed parse.
  reader.OnElementStart = nullptr;
  TStringStream again("<a>again</a>");
  EXPECT_NO_THROW(reader.Parse(again));
}

TEST(XmlReader, LoadToStringsUsesDeclaredEncoding) {
  const auto path = std::filesystem::path(vekt::testing_support::UniqueTempPath("xml_latin.svg"));
  // Binary mode keeps the bytes and line ends exactly as given. The temporary stream closes at the
  // end of the statement, before the file is loaded.
  std::ofstream(path, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<t>caf\xE9</t>\n";
  TStringList lines;
  XMLLoadToStrings(path.string(), lines);
  // The line feed at the end of the file closes the second line and opens no third one.
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[1], "<t>caf\xC3\xA9</t>");
  // An instruction first is no declaration.
  std::ofstream(path, std::ios::binary) << "<?xml-stylesheet href='a.css'?>\n<t>caf\xC3\xA9</t>\n";
  // The same list is filled a second time. The count is 2 again, so loading replaces the earlier
  // lines and does not add to them.
  XMLLoadToStrings(path.string(), lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[1], "<t>caf\xC3\xA9</t>");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vekt
