/*
 * Small SVG texts go through the formatter and the written string is compared exactly, so the
 * expectations pin quoting, escaping and tag layout to the character. Most cases use Rewrite,
 * which splits the text into lines, formats into a string stream and returns what arrived there.
 * Some tests format several texts with one formatter, so declarations collected from an earlier
 * text must not turn up in a later result.
 */
#include "Common/Xml/Formatter.h"

#include <gtest/gtest.h>

namespace vekt {
namespace {

using platform::rtl::TStringList;
using platform::rtl::TStringStream;

// Written in place of the input's own document type and left open after the bracket, so an
// expected text appends its declarations and the closing ]> itself.
const std::string kDocType =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1 Basic//EN\" "
    "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11-basic.dtd\" [";

TStringList Lines(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  return lines;
}

std::string Rewrite(TSVGFormatter& formatter, const std::string& text, bool dtdOnly = false) {
  TStringStream out;
  formatter.Format(Lines(text), out, dtdOnly);
  return out.DataString();
}

// One value stands in double quotes and one in single quotes; both come out in double quotes, and
// the XML declaration and the line breaks are dropped.
const std::string kStyled =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE svg [\n"
    "  <!ENTITY fg \"#ff0000\">\n"
    "  <!ENTITY bg 'url(#g)'>\n"
    "]>\n"
    "<svg><rect fill=\"&fg;\" stroke=\"&bg;\"/></svg>";

TEST(Formatter, RewritesWithCollectedDeclarations) {
  TSVGFormatter formatter;
  EXPECT_EQ(Rewrite(formatter, kStyled),
            kDocType + "<!ENTITY fg \"#ff0000\"><!ENTITY bg \"url(#g)\">]>"
                       "<svg><rect fill=\"&fg;\" stroke=\"&bg;\"></rect></svg>");
  EXPECT_EQ(formatter.EntityList().Strings(),
            (std::vector<std::string>{"fg=#ff0000", "bg=url(#g)"}));

  // Without declarations there is no document type; comments and CDATA stay.
  EXPECT_EQ(Rewrite(formatter, "<svg><!--c--><style><![CDATA[a>b]]></style></svg>"),
            "<svg><!--c--><style><![CDATA[a>b]]></style></svg>");

  // The value is passed by reference: assigning to it changes what is declared, and clearing it
  // drops the declaration, while &bg; in the body stays as written.
  formatter.OnEntity = [](const std::string& name, std::string& value) {
    if (name == "fg") value = "blue";
    if (name == "bg") value.clear();
  };
  EXPECT_EQ(Rewrite(formatter, kStyled),
            kDocType + "<!ENTITY fg \"blue\">]>"
                       "<svg><rect fill=\"&fg;\" stroke=\"&bg;\"></rect></svg>");
}

TEST(Formatter, DtdOnlyReportsDeclarationsAndWritesNothing) {
  TSVGFormatter formatter;
  std::vector<std::string> seen;
  formatter.OnEntity = [&](const std::string& name, std::string&) { seen.push_back(name); };
  EXPECT_EQ(Rewrite(formatter, kStyled, true), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"fg", "bg"}));
  EXPECT_EQ(formatter.EntityList().Count(), 2);

  // Without a document type reading stops at the first start tag; what came
  // before it is the body, and an empty-element tag leaves no end tag.
  EXPECT_EQ(Rewrite(formatter, "<!--a--><rect/><g/>", true), "<!--a-->");
}

TEST(Formatter, InnerSvgReplacesThePlaceholder) {
  TSVGFormatter formatter;
  const std::string outer =
      "<!DOCTYPE svg [<!ENTITY scale \"0.5\">]>"
      "<svg><g transform=\"scale(&scale;)\">&icon;</g></svg>";
  const std::string inner =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY c \"red\">]>"
      "<svg viewBox=\"0 0 16 16\"><circle fill=\"&c;\" r=\"8\"/></svg>";
  TStringStream out;
  // The outer drawing's own reference is expanded, giving scale(0.5), but &c; of the inner one
  // stays, so the inner declarations have to join the outer document type.
  formatter.Format(Lines(outer), Lines(inner), "icon", out);
  EXPECT_EQ(out.DataString(),
            kDocType + "<!ENTITY scale \"0.5\"><!ENTITY c \"red\">]>"
                       "<svg><g transform=\"scale(0.5)\"><svg viewBox=\"0 0 16 16\">"
                       "<circle fill=\"&c;\" r=\"8\"></circle></svg></g></svg>");
}

TEST(Formatter, OutputIsWellFormedXml) {
  TSVGFormatter formatter;
  struct Case {
    std::string input;
    std::string expected;
  };
  // Inside an entity value a raw double quote would end the literal and a percent sign would start
  // a parameter entity reference, so the last case expects &#34; and &#37; there.
  const Case cases[] = {
      {"<svg><g title='say \"hi\" & <bye>'/></svg>",
       "<svg><g title=\"say &quot;hi&quot; &amp; &lt;bye&gt;\"></g></svg>"},
      {"<svg><text>&lt;a&gt; &amp; &#65;</text></svg>",
       "<svg><text>&lt;a&gt; &amp; &#65;</text></svg>"},
      {"<svg><!---a - b-c--></svg>", "<svg><!---a - b-c--></svg>"},
      {"<!DOCTYPE svg [<!ENTITY q '\"50%\" & more'>]><svg>&q;</svg>",
       kDocType + "<!ENTITY q \"&#34;50&#37;&#34; &amp; more\">]><svg>&q;</svg>"},
  };
  for (const Case& c : cases) {
    const std::string out = Rewrite(formatter, c.input);
    EXPECT_EQ(out, c.expected);
    EXPECT_NO_THROW(SVGCheckValid(out)) << out;
  }

  // With references expanded, markup characters they produced are escaped,
  // and a carriage return, which read back raw would be a line feed.
  TStringStream out;
  formatter.Format(Lines("<svg><text a='&quot;&#13;'>&lt;&amp;&gt;&#13; &x;</text></svg>"),
                   Lines("<g/>"), "x", out);
  EXPECT_EQ(out.DataString(),
            "<svg><text a=\"&quot;&#13;\">&lt;&amp;&gt;&#13; <g></g></text></svg>");
}

TEST(Formatter, ReaderErrorsWriteNothing) {
  TSVGFormatter formatter;
  TStringStream out;
  EXPECT_THROW(formatter.Format(Lines("<svg><g></svg>"), out, false), EXmlReaderException);
  // The start tags were read before the mismatch showed, yet none of them has reached the stream.
  EXPECT_EQ(out.DataString(), "");
}

}  // namespace
}  // namespace vekt
