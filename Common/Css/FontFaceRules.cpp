/*
 * Reads the body of an @font-face rule into a font description and offers a fixed list of font
 * stacks. ParseCSS loops over the descriptors: ReadDescriptor picks a reader by the lower-cased
 * name, with ReadSources for src, and ParseCSS then deals with whatever ends the descriptor.
 * ReadDescriptor's result tells it whether the ";" is already gone. A descriptor that does not
 * occur leaves its field as it was.
 */
#include "Common/Css/FontFaceRules.h"

#include "Common/Css/CssText.h"

namespace vekt {

using namespace css;

// Each entry is a whole family list, with names of several words in quotes. The count is part of
// the type and is repeated in the header's declaration, so both must change with the list; a count
// larger than the list would leave empty entries at its end.
const std::array<std::string_view, 13> CSSWebsafeFonts = {
    "Georgia, serif",
    "\"Palatino Linotype\", \"Book Antiqua\", Palatino, serif",
    "\"Times New Roman\", Times, serif",
    "Arial, Helvetica, sans-serif",
    "\"Arial Black\", Gadget, sans-serif",
    "\"Comic Sans MS\", cursive, sans-serif",
    "Impact, Charcoal, sans-serif",
    "\"Lucida Sans Unicode\", \"Lucida Grande\", sans-serif",
    "Tahoma, Geneva, sans-serif",
    "\"Trebuchet MS\", Helvetica, sans-serif",
    "Verdana, Geneva, sans-serif",
    "\"Courier New\", Courier, monospace",
    "\"Lucida Console\", Monaco, monospace",
};

void WebsafeFontlist(platform::rtl::TStringList& aStrings) {
  for (std::string_view entry : CSSWebsafeFonts) aStrings.Add(std::string(entry));
}

RefPtr<TCSSFontFace> TCSSFontFace::Create() { return MakeRef<TCSSFontFace>(); }

RefPtr<TCSSFontFace> TCSSFontFace::CreateCopy() {
  RefPtr<TCSSFontFace> copy = Create();
  copy->Assign(this);
  return copy;
}

void TCSSFontFace::Assign(IInterface* aSource) {
  // The cast gives null for a null source as well as for an object of another class, so both leave
  // this font face unchanged.
  auto* source = dynamic_cast<TCSSFontFace*>(aSource);
  if (source == nullptr || source == this) return;
  FFontFamily = source->FFontFamily;
  FFontStretch = source->FFontStretch;
  FFontStyle = source->FFontStyle;
  FFontVariant = source->FFontVariant;
  FFontWeight = source->FFontWeight;
  FUnicodeRange = source->FUnicodeRange;
  FSrc = source->FSrc;
}

void TCSSFontFace::ParseCSS(TSVGCssParser& aParser) {
  while (!AtEnd(aParser)) {
    SkipSpaceAndComments(aParser);
    if (AtEnd(aParser)) return;
    if (Accept(aParser, '}')) return;
    const int32_t start = aParser.GetPos();
    const bool separatorRead = ReadDescriptor(aParser);
    SkipSpaceAndComments(aParser);
    if (Accept(aParser, '}')) return;
    // A value reader may already have taken the ";", so its absence is an error only when
    // separatorRead is false.
    if (Accept(aParser, ';') || separatorRead) continue;
    if (AtEnd(aParser)) return;
    aParser.RaiseExpected(";");
    // A parser that does not raise must still move on.
    if (aParser.GetPos() == start) Step(aParser);
  }
}

bool TCSSFontFace::ReadDescriptor(TSVGCssParser& aParser) {
  const std::string name = AsciiLower(aParser.ReadCSSPropertyName());
  // Without a ":" nothing is stored, and ParseCSS looks for the ";" or "}" itself.
  if (!Accept(aParser, ':')) return false;
  aParser.SkipWhiteSpace();
  // A keyword that does not read leaves the descriptor at its default and
  // drops the rest of the value, together with its ";".
  auto readKeyword = [&](auto& aField, auto aReader) {
    if ((aParser.*aReader)(aField)) return false;
    aField = {};
    aParser.ReadCSSPropertyValue();
    return true;
  };
  if (name == "font-family") {
    const int32_t start = aParser.GetPos();
    const char first = Current(aParser);
    FFontFamily = aParser.ReadFontName();
    // An unquoted name also ends at the "}" that closes the rule, so that a
    // last declaration without ";" does not swallow the rules after it.
    if (const size_t brace = FFontFamily.find('}'); first != '"' && first != '\'' && brace != std::string::npos) {
      FFontFamily.resize(brace);
      // The index in the name serves as an offset from start, which holds only while the name
      // matches the source text character for character. For "Foo}" read at position 10 the index
      // is 3, so the parser goes back to 13 and ParseCSS ends the rule at the "}".
      aParser.SetPos(start + static_cast<int32_t>(brace));
    }
    aParser.SkipWhiteSpace();
    return false;
  }
  if (name == "font-stretch") return readKeyword(FFontStretch, &TSVGStringParser::ReadFontStretch);
  if (name == "font-variant") return readKeyword(FFontVariant, &TSVGStringParser::ReadFontVariant);
  if (name == "font-style") return readKeyword(FFontStyle, &TSVGStringParser::ReadFontStyle);
  if (name == "font-weight") return readKeyword(FFontWeight, &TSVGStringParser::ReadFontWeight);
  if (name == "unicode-range") {
    const std::string_view text = aParser.View();
    const size_t start = static_cast<size_t>(aParser.GetPos());
    // The range is kept as raw text, and its terminator stays unread for ParseCSS.
    size_t end = text.find_first_of(";}", start);
    if (end == std::string_view::npos) end = text.size();
    FUnicodeRange = std::string(text.substr(start, end - start));
    aParser.SetPos(static_cast<int32_t>(end));
    return false;
  }
  if (name == "src") {
    ReadSources(aParser);
    return false;
  }
  aParser.ReadCSSPropertyValue();
  return true;
}

void TCSSFontFace::ReadSources(TSVGCssParser& aParser) {
  aParser.SkipWhiteSpace();
  while (!AtEnd(aParser)) {
    TCssFontFaceSrc source;
    bool read = false;
    std::string text;
    if (aParser.ReadUrl(text)) {
      source.Url = text;
      read = true;
    } else if (aParser.ReadLocal(text)) {
      source.LocalName = text;
      read = true;
    }
    if (read) {
      aParser.SkipWhiteSpace();
      // ReadUrl and ReadLocal leave the closing ")" to be taken here.
      Expect(aParser, ')');
      aParser.SkipWhiteSpace();
      const int32_t beforeFormat = aParser.GetPos();
      if (aParser.ReadFormat(text)) {
        source.Format = text;
        aParser.SkipWhiteSpace();
        Accept(aParser, ')');
      } else {
        // The format is optional; going back undoes whatever the failed attempt consumed.
        aParser.SetPos(beforeFormat);
      }
      FSrc.push_back(std::move(source));
    }
    aParser.SkipWhiteSpace();
    // Only a comma carries the list on, even after an entry that was not recognised; anything else
    // is left to ParseCSS.
    if (!Accept(aParser, ',')) return;
    aParser.SkipWhiteSpace();
  }
}

}  // namespace vekt
