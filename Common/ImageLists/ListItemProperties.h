#pragma once
// What form files store of an image list's items and styles, the same in
// both widget sets: an item's SVG and SVGName, a style's EntityNames,
// EntityValues, OuterSVG, OuterSVGType and StyleName, each read back
// through the item's or style's own setter (which routes the change to its
// list).

#include <string>
#include <vector>

#include "Common/ImageLists/ListItemRecords.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/StringList.h"

namespace vekt {

inline constexpr const char* kOuterSVGTypeNames[] = {"ostNone",     "ostCustom", "ostOpacity",
                                                     "ostSaturate", "ostGlow",   "ostDropShadow"};

inline platform::rtl::TStringList StoredLines(const std::vector<std::string>& aLines) {
  platform::rtl::TStringList list;
  for (const std::string& line : aLines) list.Add(line);
  return list;
}

template <class TItem>
void PublishListItem(platform::rtl::TPropertyPublisher& aPublisher, TItem& aItem) {
  aPublisher.Strings("SVG", aItem.GetSVG().Strings(),
                     [&aItem](std::vector<std::string> aLines) { aItem.SetSVG(StoredLines(aLines)); });
  aPublisher.String("SVGName", aItem.GetSVGName(), "", [&aItem](std::string aValue) { aItem.SetSVGName(aValue); });
}

template <class TStyle>
void PublishImageStyle(platform::rtl::TPropertyPublisher& aPublisher, TStyle& aStyle) {
  aPublisher.Strings("EntityNames", aStyle.GetEntityNames().Strings(),
                     [&aStyle](std::vector<std::string> aLines) { aStyle.SetEntityNames(StoredLines(aLines)); });
  aPublisher.Strings("EntityValues", aStyle.GetEntityValues().Strings(),
                     [&aStyle](std::vector<std::string> aLines) { aStyle.SetEntityValues(StoredLines(aLines)); });
  aPublisher.Strings("OuterSVG", aStyle.GetOuterSVG().Strings(),
                     [&aStyle](std::vector<std::string> aLines) { aStyle.SetOuterSVG(StoredLines(aLines)); });
  aPublisher.Enum("OuterSVGType", aStyle.GetOuterSVGType(), kOuterSVGTypeNames, int(ostNone),
                  [&aStyle](int aValue) { aStyle.SetOuterSVGType(TSVGOuterSVGType(aValue)); });
  aPublisher.String("StyleName", aStyle.GetStyleName(), "",
                    [&aStyle](std::string aValue) { aStyle.SetStyleName(aValue); });
}

}  // namespace vekt
