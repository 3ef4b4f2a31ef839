/*
 * Fills and changes the records of one SVG item and one style. The outer SVG's text and type
 * belong together: SetOuterSVG derives the type from the text, while SetOuterSVGType generates the
 * text from the type. Both check the XML before storing it. With ostNone any text left in the
 * record is ignored when SaveImageSVG builds an image.
 */
#include "Common/ImageLists/ListItemRecords.h"

#include <string>

#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Exception.h"

namespace vekt {

using platform::rtl::TStringList;

std::string SVGItemPlaceholder(int aIndex) {
  return "<svg version=\"1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">"
         "  <rect x=\"0\" y=\"0\" width=\"48\" height=\"48\" fill=\"none\" stroke=\"black\"/>"
         "  <line x1=\"0\" y1=\"0\" x2=\"48\" y2=\"48\" stroke=\"black\"/>"
         "  <line x1=\"0\" y1=\"48\" x2=\"48\" y2=\"0\" stroke=\"black\"/>"
         "  <circle cx=\"24\" cy=\"24\" r=\"20\" fill=\"black\" stroke=\"none\"/>"
         "  <text x=\"24\" y=\"24\" dy=\"0.35em\" font-size=\"24\" font-weight=\"bold\" text-anchor=\"middle\""
         " fill=\"white\" stroke=\"none\">" +
         std::to_string(aIndex) + "</text></svg>";
}

std::string UniqueNameAmong(std::string_view aName, const TStringList& aOthers) {
  return UniqueName(aName, &aOthers);
}

void TSVGListItemRecord::Reset(int aIndex, const TStringList& aOthers) {
  SVGName = UniqueNameAmong(kSVGItemDefaultName, aOthers);
  SVG.Clear();
  SVG.Add(SVGItemPlaceholder(aIndex));
}

void TSVGImageStyleRecord::Reset(const TStringList& aOthers) {
  StyleName = UniqueNameAmong(kStyleDefaultName, aOthers);
  OuterSVG.Clear();
  OuterSVGType = ostNone;
  EntityNames.Clear();
  EntityValues.Clear();
}

namespace {

bool IsBlank(std::string_view aText) {
  return aText.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

void TSVGImageStyleRecord::SetOuterSVG(const TStringList& aValue) {
  // Set before the check, so text that is refused leaves the old outer SVG in place but switched
  // off.
  OuterSVGType = ostNone;
  const std::string text = aValue.Text();
  if (IsBlank(text)) {
    OuterSVG.Clear();
    return;
  }
  SVGCheckValid(text);
  OuterSVGType = ostCustom;
  OuterSVG = aValue;
}

std::string BuildOuterSVG(TSVGOuterSVGType aType) {
  switch (aType) {
    case ostCustom: return CreateOuterSVGCustom();
    case ostOpacity: return CreateOuterSVGOpacity(0.2);
    case ostSaturate: return CreateOuterSVGSaturate(0.1);
    case ostGlow: return CreateOuterSVGGlow(0.03);
    case ostDropShadow: return CreateOuterSVGDropShadow(0.05, 0.1, 0xFFC0C0C0);
    case ostNone: break;
  }
  // An empty result also stands for a value outside the enumeration, which SetOuterSVGType turns
  // into an exception.
  return {};
}

bool TSVGImageStyleRecord::SetOuterSVGType(TSVGOuterSVGType aValue) {
  if (aValue == ostNone) {
    OuterSVGType = ostNone;
    return false;
  }
  // Works on a local text until the checks have passed, so an exception leaves type and text
  // untouched. ostCustom also overwrites the text, with the document of CreateOuterSVGCustom; a
  // caller with its own text uses SetOuterSVG.
  const std::string text = BuildOuterSVG(aValue);
  if (text.empty()) throw platform::rtl::Exception("Invalid outer SVG type");
  SVGCheckValid(text);
  OuterSVGType = aValue;
  OuterSVG.SetText(text);
  return true;
}

bool TSVGImageStyleRecord::FindEntity(std::string_view aName, std::string& aValue) const {
  const int index = EntityNames.IndexOf(aName);
  if (index < 0) return false;
  // A name without a value line is still found, with an empty value, which LearnEntity takes as
  // leaving the document's own value in force.
  aValue = index < EntityValues.Count() ? EntityValues[index] : std::string();
  return true;
}

}  // namespace vekt
