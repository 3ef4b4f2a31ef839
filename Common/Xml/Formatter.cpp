/*
 * Parses SVG with an event reader and writes it out again, with a DTD rebuilt from the entities
 * met on the way. Both Format methods save their lines as UTF-8, let FormatInternal parse them
 * into a body in memory, and then have WriteBody put the DTD before it. During the parse the
 * reader's events come in through the Do methods, which write to FOutput and fill FEntityList. The
 * second Format also swaps a placeholder entity for an inner SVG, which a nested formatter writes
 * while its entities go to the outer list.
 */
#include "Common/Xml/Formatter.h"

#include "Common/Xml/CompressedStrings.h"

namespace vekt {

using platform::rtl::TEncoding;
using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using platform::rtl::TStringList;
using platform::rtl::TStringStream;

namespace {

constexpr std::string_view kDocTypeStart =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1 Basic//EN\" "
    "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11-basic.dtd\" [";

// The characters that end a reference name in the reader.
bool EndsRefName(char c) {
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '%': case '&': case '\'':
    case ';': case '<': case '>':
      return true;
    default:
      return false;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the "&" at aText[aPos] starts a complete reference ("&name;",
// "&#123;" or "&#x7B;"), which is written as it stands.
bool StartsReference(std::string_view aText, size_t aPos) {
  // At least one character has to stand between the start and the semicolon. So "&#12;" and "&ns;"
  // count as references, while "&#;", "& b" and an "&lt" without its semicolon do not.
  size_t i = aPos + 1;
  if (i < aText.size() && aText[i] == '#') {
    ++i;
    bool hex = i < aText.size() && aText[i] == 'x';
    if (hex) ++i;
    const size_t first = i;
    while (i < aText.size() && (hex ? IsHexDigit(aText[i]) : IsDigit(aText[i]))) ++i;
    return i > first && i < aText.size() && aText[i] == ';';
  }
  const size_t first = i;
  while (i < aText.size() && !EndsRefName(aText[i])) ++i;
  return i > first && i < aText.size() && aText[i] == ';';
}

// An entity name that can be written back into a declaration.
bool IsWritableEntityName(std::string_view aName) {
  if (aName.empty()) return false;
  // The cast lets the bytes of non-ASCII UTF-8 names pass, which could otherwise be negative and
  // fall below 0x20.
  for (char c : aName)
    if (EndsRefName(c) || c == '=' || c == '!' || static_cast<unsigned char>(c) < 0x20)
      return false;
  return true;
}

// WriteDTD puts the value between double quotes, so a double quote would end it and a "%" would
// start a parameter entity reference. The value 5"&b comes out as 5&#34;&amp;b; a "<" stays, so
// markup held in an entity survives.
void AppendEntityValue(std::string& aOut, std::string_view aValue) {
  for (size_t i = 0; i < aValue.size(); ++i) {
    const char c = aValue[i];
    if (c == '"')
      aOut += "&#34;";
    else if (c == '%')
      aOut += "&#37;";
    else if (c == '&' && !StartsReference(aValue, i))
      aOut += "&amp;";
    else
      aOut += c;
  }
}

}  // namespace

TSVGFormatter::TSVGFormatter() : FEncoding(TEncoding::UTF8()) {}
TSVGFormatter::~TSVGFormatter() = default;

void TSVGFormatter::Format(const TStringList& aStrings, TStream& aOutput, bool aDTDOnly) {
  FDTDOnly = aDTDOnly;
  TMemoryStream input;
  SaveLinesToStream(aStrings, input, TEncoding::UTF8());
  TMemoryStream body;
  FormatInternal(input, body, false, TEncoding::UTF8());
  WriteBody(body, aOutput);
}

void TSVGFormatter::Format(const TStringList& aOuterSVG, const TStringList& aInnerSVG,
                           const std::string& aInnerSVGPlaceholder, TStream& aOutput) {
  FInnerSVGPlaceholder = aInnerSVGPlaceholder;
  FDTDOnly = false;
  TMemoryStream input;
  SaveLinesToStream(aOuterSVG, input, TEncoding::UTF8());
  // A non-null FInnerSVG is what switches the replacement on in DoEntityRef. It is therefore
  // released on failure too, or a later Format call would still replace the placeholder.
  FInnerSVG = std::make_unique<TMemoryStream>();
  SaveLinesToStream(aInnerSVG, *FInnerSVG, TEncoding::UTF8());
  TMemoryStream body;
  try {
    FormatInternal(input, body, true, TEncoding::UTF8());
  } catch (...) {
    FInnerSVG.reset();
    throw;
  }
  FInnerSVG.reset();
  WriteBody(body, aOutput);
}

void TSVGFormatter::WriteBody(TMemoryStream& aBody, TStream& aOutput) {
  if (aBody.GetSize() == 0) return;
  // The body is buffered because the DTD must come first, yet its entities are known only after
  // the parse. An empty body writes nothing, not even the DTD; EntityList still has what was
  // collected.
  if (!FEntityList.empty()) WriteDTD(aOutput);
  aOutput.WriteBuffer(aBody.Memory(), aBody.GetSize());
}

void TSVGFormatter::FormatInternal(TStream& aInput, TStream& aOutput, bool aReplaceEntities,
                                   const TEncoding* aEncoding) {
  // The list starts afresh with each run and stays filled afterwards for WriteBody and EntityList.
  FEntityList.clear();
  FOutput = &aOutput;
  TSVGXMLReader reader;
  FReader = &reader;
  Init(reader, aReplaceEntities);
  try {
    reader.Parse(aInput, aEncoding, TSVGSaxParser::kBufferSize);
  } catch (...) {
    // The reader is a local of this method and the stream belongs to the caller, so neither
    // pointer may remain after an exception.
    FReader = nullptr;
    FOutput = nullptr;
    throw;
  }
  FReader = nullptr;
  FOutput = nullptr;
}

void TSVGFormatter::Init(TSVGXMLReader& aReader, bool aReplaceEntities) {
  FReplaceEntities = aReplaceEntities;
  aReader.OnCharacters = [this](TSVGXMLReader& r, const std::string& t) { DoText(r, t); };
  aReader.OnComment = [this](TSVGXMLReader& r, const std::string& t) { DoComment(r, t); };
  aReader.OnCData = [this](TSVGXMLReader& r, const std::string& t) { DoCData(r, t); };
  aReader.OnDocTypeStart = [this](TSVGXMLReader& r, TStringList& t) { DoDocTypeStart(r, t); };
  aReader.OnDocTypeEnd = [this](TSVGXMLReader& r) { DoDocTypeEnd(r); };
  aReader.OnEntity = [this](TSVGXMLReader& r, const std::string& n, const std::string& v,
                            const std::string& p, const std::string& s, const std::string& nn) {
    DoEntity(r, n, v, p, s, nn);
  };
  aReader.OnElementStart = [this](TSVGXMLReader& r, const std::string& n, TStringList& a,
                                  bool& e) { DoElementStart(r, n, a, e); };
  aReader.OnElementEnd = [this](TSVGXMLReader& r, const std::string& n) { DoElementEnd(r, n); };
  aReader.OnEntityRef = [this](TSVGXMLReader& r, const std::string& n, std::string& v) {
    DoEntityRef(r, n, v);
  };
  aReader.SetReplaceEntities(aReplaceEntities);
}

// Keeps the order of first appearance, which is also the order in the DTD; a repeated name keeps
// its place and takes the newer value.
void TSVGFormatter::AddEntity(const std::string& aName, const std::string& aValue) {
  for (auto& entry : FEntityList) {
    if (entry.first == aName) {
      entry.second = aValue;
      return;
    }
  }
  FEntityList.emplace_back(aName, aValue);
}

TStringList TSVGFormatter::EntityList() const {
  TStringList list;
  for (const auto& entry : FEntityList) list.AddPair(entry.first, entry.second);
  return list;
}

void TSVGFormatter::WriteOutput(TStream& aStream, std::string_view aText) {
  aStream.WriteBuffer(aText.data(), static_cast<int64_t>(aText.size()));
}

void TSVGFormatter::WriteDTD(TStream& aStream) {
  std::string dtd(kDocTypeStart);
  for (const auto& entry : FEntityList) {
    dtd.append("<!ENTITY ").append(entry.first).append(" \"");
    AppendEntityValue(dtd, entry.second);
    dtd.append("\">");
  }
  dtd.append("]>");
  WriteOutput(aStream, dtd);
}

// Markup characters become references; an "&" stays only where it starts a
// complete reference, which is how unexpanded references reach us.
void TSVGFormatter::WriteEscaped(std::string_view aText, bool aAttribute) {
  // FScratch is reused to save allocations, and DoComment uses it too, so aText must not be a view
  // into it.
  FScratch.clear();
  for (size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    switch (c) {
      case '<': FScratch += "&lt;"; break;
      case '>': FScratch += "&gt;"; break;
      // A carriage return written as it is would read back as a line feed.
      case '\r': FScratch += "&#13;"; break;
      case '"':
        if (aAttribute)
          FScratch += "&quot;";
        else
          FScratch += c;
        break;
      case '&':
        if (StartsReference(aText, i))
          FScratch += c;
        else
          FScratch += "&amp;";
        break;
      default: FScratch += c;
    }
  }
  WriteOutput(*FOutput, FScratch);
}

void TSVGFormatter::DoText(TSVGXMLReader&, const std::string& aText) { WriteEscaped(aText, false); }

void TSVGFormatter::DoCData(TSVGXMLReader&, const std::string& aText) {
  WriteOutput(*FOutput, "<![CDATA[");
  // "]]>" cannot stand inside a section: close it and open another.
  size_t start = 0;
  // The next search starts at the ">" that was split off: "x]]>y" gives "x]]" with start at 3,
  // then ">y" after the loop.
  for (size_t end; (end = aText.find("]]>", start)) != std::string::npos; start = end + 2) {
    WriteOutput(*FOutput, std::string_view(aText).substr(start, end + 2 - start));
    WriteOutput(*FOutput, "]]><![CDATA[");
  }
  WriteOutput(*FOutput, std::string_view(aText).substr(start));
  WriteOutput(*FOutput, "]]>");
}

void TSVGFormatter::DoComment(TSVGXMLReader&, const std::string& aComment) {
  // "--" cannot stand inside a comment (a reader that went on after the
  // error may hand it over): a blank goes between hyphens and after a final
  // one. Comments carry no meaning, so nothing of value changes.
  FScratch.assign("<!--");
  // The comment text "a--" becomes "a- - ", one blank for the pair and one for the end.
  for (size_t i = 0; i < aComment.size(); ++i) {
    FScratch += aComment[i];
    if (aComment[i] == '-' && (i + 1 == aComment.size() || aComment[i + 1] == '-'))
      FScratch += ' ';
  }
  FScratch += "-->";
  WriteOutput(*FOutput, FScratch);
}

void TSVGFormatter::DoElementStart(TSVGXMLReader& aSender, const std::string& aName,
                                   TStringList& aAttributes, bool&) {
  // Input without a DOCTYPE never reaches DoDocTypeEnd, so the first element has to stop the
  // reading as well.
  if (FDTDOnly) {
    aSender.SetStopReading(true);
    return;
  }
  WriteOutput(*FOutput, "<");
  WriteOutput(*FOutput, aName);
  for (const std::string& line : aAttributes) {
    // Only the first "=" separates, so "href=a?b=c" gives the value "a?b=c". A line without one is
    // a name with an empty value.
    const size_t eq = line.find('=');
    const std::string_view name = std::string_view(line).substr(0, eq);
    const std::string_view value =
        eq == std::string::npos ? std::string_view() : std::string_view(line).substr(eq + 1);
    WriteOutput(*FOutput, " ");
    WriteOutput(*FOutput, name);
    WriteOutput(*FOutput, "=\"");
    WriteEscaped(value, true);
    WriteOutput(*FOutput, "\"");
  }
  // The tag is never closed with "/>", because DoElementEnd writes an end tag for empty elements
  // too.
  WriteOutput(*FOutput, ">");
}

void TSVGFormatter::DoElementEnd(TSVGXMLReader&, const std::string& aName) {
  // In DTD-only mode no start tag was written: the end an empty-element tag
  // reports before reading stops must not be either.
  if (FDTDOnly) return;
  WriteOutput(*FOutput, "</");
  WriteOutput(*FOutput, aName);
  WriteOutput(*FOutput, ">");
}

void TSVGFormatter::DoDocTypeStart(TSVGXMLReader&, TStringList&) {}

// Outside DTD-only mode this passes false and reading goes on.
void TSVGFormatter::DoDocTypeEnd(TSVGXMLReader& aSender) { aSender.SetStopReading(FDTDOnly); }

void TSVGFormatter::DoEntity(TSVGXMLReader&, const std::string& aEntityName,
                             const std::string& aEntityValue, const std::string&,
                             const std::string&, const std::string&) {
  // OnEntity works on a copy and may change the value; if it empties it, the entity is not
  // collected.
  std::string value = aEntityValue;
  if (OnEntity) OnEntity(aEntityName, value);
  // A name that would break the declaration written back is not collected.
  if (!value.empty() && IsWritableEntityName(aEntityName)) AddEntity(aEntityName, value);
}

void TSVGFormatter::DoInnerEntity(const std::string& aEntityName, std::string& aEntityValue) {
  // The handler's change goes into the outer list only; the inner formatter keeps its own value.
  // The outer list needs the entity because the inner text is written with its references
  // unexpanded.
  std::string value = aEntityValue;
  if (OnEntity) OnEntity(aEntityName, value);
  if (!value.empty() && IsWritableEntityName(aEntityName)) AddEntity(aEntityName, value);
}

void TSVGFormatter::DoEntityRef(TSVGXMLReader&, const std::string& aEntityName,
                                std::string& aEntityValue) {
  if (FInnerSVG && aEntityName == FInnerSVGPlaceholder) {
    // A separate formatter is needed, since FormatInternal clears the entity list and sets FOutput
    // and FReader, which the outer parse is still using.
    TSVGFormatter inner;
    inner.OnEntity = [this](const std::string& name, std::string& value) {
      DoInnerEntity(name, value);
    };
    TStringStream output;
    inner.FormatInternal(*FInnerSVG, output, false, nullptr);
    aEntityValue = output.DataString();
  }
  // Called last, so the handler sees the inserted SVG and can still replace it.
  if (OnEntityRef) OnEntityRef(aEntityName, aEntityValue);
}

}  // namespace vekt
