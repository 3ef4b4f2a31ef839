/*
 * Builds the SVG text of a list image, keeps the entity lists of styles in step with the
 * documents, and parses the text into a root. ParseImageSVG gets its text from SaveImageSVG, whose
 * formatter calls LearnEntity for the entities it meets; drawing an image can therefore add
 * entries to its style. A failure while building or parsing is reported and replaced by the error
 * document.
 */
#include "Common/ImageLists/ImageText.h"

#include <exception>
#include <set>

#include "Common/Xml/Formatter.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using platform::rtl::TStringList;

namespace {

void LearnEntity(TSVGImageStyleRecord& aStyle, const std::string& aName, std::string& aValue) {
  std::string styleValue;
  if (aStyle.FindEntity(aName, styleValue)) {
    // An empty value leaves the document's own: a purge adds names with
    // empty values, which must not blank the documents that use them.
    if (!styleValue.empty()) aValue = styleValue;
    return;
  }
  while (aStyle.EntityValues.Count() < aStyle.EntityNames.Count()) aStyle.EntityValues.Add({});
  // The loop above pads missing values first, so that the new value lands on the line of its name:
  // with three names and one value, two empty lines come before it.
  aStyle.EntityNames.Add(aName);
  aStyle.EntityValues.Add(aValue);
}

}  // namespace

void SaveImageSVG(const TSVGListItemRecord* aItem, TSVGImageStyleRecord* aStyle, bool aSource, TStream& aStream) {
  if (!aItem || aItem->IsEmpty()) return;
  if (!aStyle || aSource) {
    const std::string text = aItem->SVG.Text();
    aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    return;
  }
  TSVGFormatter formatter;
  formatter.OnEntity = [aStyle](const std::string& aName, std::string& aValue) { LearnEntity(*aStyle, aName, aValue); };
  // The result is collected here first, so a formatter that raises leaves aStream unwritten;
  // entities learnt before that stay in the style.
  TMemoryStream output;
  if (aStyle->OuterSVGType != ostNone)
    formatter.Format(aStyle->OuterSVG, aItem->SVG, std::string(kCurSVGEntity), output);
  else
    formatter.Format(aItem->SVG, output, false);
  output.SaveToStream(aStream);
}

// Collects the declared names of all items first, then brings each style into line. If the items
// declare a and b, a style with b=1 and c=2 gains an empty a and loses c, ending as b=1 and a with
// no value.
void PurgeEntities(const std::vector<const TSVGListItemRecord*>& aItems,
                   const std::vector<TSVGImageStyleRecord*>& aStyles) {
  std::set<std::string> declared;
  // The set answers whether a name is declared; this list keeps the order of first appearance, in
  // which styles receive new names.
  std::vector<std::string> order;
  for (const TSVGListItemRecord* item : aItems) {
    if (!item || item->IsEmpty()) continue;
    TSVGFormatter formatter;
    formatter.OnEntity = [&](const std::string& aName, std::string&) {
      if (declared.insert(aName).second) order.push_back(aName);
    };
    // The formatted text is thrown away; the run only serves to make the formatter report its
    // entities.
    TMemoryStream sink;
    try {
      formatter.Format(item->SVG, sink, true);
    } catch (const std::exception&) {
      // Text that does not parse declares nothing usable.
    }
  }
  for (TSVGImageStyleRecord* style : aStyles) {
    if (!style) continue;
    TSVGImageStyleRecord& s = *style;
    while (s.EntityValues.Count() < s.EntityNames.Count()) s.EntityValues.Add({});
    while (s.EntityValues.Count() > s.EntityNames.Count()) s.EntityValues.Delete(s.EntityValues.Count() - 1);
    for (const std::string& name : order) {
      if (s.EntityNames.IndexOf(name) >= 0) continue;
      s.EntityNames.Add(name);
      s.EntityValues.Add({});
    }
    // Going backwards keeps the indexes still to be visited valid after a delete. Both lists have
    // equal length by now, so one index serves both.
    for (int i = s.EntityNames.Count() - 1; i >= 0; --i) {
      if (declared.count(s.EntityNames[i])) continue;
      s.EntityNames.Delete(i);
      s.EntityValues.Delete(i);
    }
  }
}

const std::string& SVGErrorDocument() {
  static const std::string text =
      "<svg version=\"1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">"
      "<rect x=\"0\" y=\"0\" width=\"48\" height=\"48\" fill=\"none\" stroke=\"red\"/>"
      "<line x1=\"0\" y1=\"0\" x2=\"48\" y2=\"48\" stroke=\"red\"/>"
      "<line x1=\"0\" y1=\"48\" x2=\"48\" y2=\"0\" stroke=\"red\"/>"
      "<text x=\"24\" y=\"24\" dy=\"0.35em\" font-size=\"20\" font-weight=\"bold\" text-anchor=\"middle\""
      " fill=\"red\" stroke=\"none\">Error</text></svg>";
  return text;
}

void LoadErrorDocument(ISVGRoot* aRoot) {
  if (!aRoot) return;
  try {
    // Drops whatever a failed parse had already put into the root.
    aRoot->Clear();
    TStringList lines;
    lines.Add(SVGErrorDocument());
    TSVGSaxParser parser;
    parser.Parse(lines, aRoot);
  } catch (const std::exception&) {
    // The fallback itself failing leaves an empty picture, nothing worse.
  }
}

void ParseImageSVG(const TSVGListItemRecord* aItem, TSVGImageStyleRecord* aStyle, int aIndex, ISVGRoot* aRoot,
                   const TSVGImageProgressProc& aProgress) {
  if (!aRoot) return;
  auto fail = [&](const std::exception& aError) {
    if (aProgress) aProgress(psParse, aIndex, 0, 0, aError.what());
    LoadErrorDocument(aRoot);
  };
  TMemoryStream text;
  try {
    SaveImageSVG(aItem, aStyle, false, text);
  } catch (const std::exception& e) {
    fail(e);
    return;
  }
  // An empty or absent item is no error: the root stays as it was and aProgress is not called.
  if (text.GetSize() == 0) return;
  // Called outside the try blocks, so an exception from the callback reaches the caller instead of
  // counting as a parse failure.
  if (aProgress) aProgress(psParse, aIndex, 0, 0, std::string());
  try {
    // Writing left the position at the end, and the parser has to read from the start.
    text.SetPosition(0);
    TSVGSaxParser parser;
    parser.Parse(text, aRoot, platform::rtl::TEncoding::UTF8());
  } catch (const std::exception& e) {
    fail(e);
  }
}

}  // namespace vekt
