#pragma once
// What an image list keeps of one SVG item and one style, without the
// collection machinery of a widget set: each widget set wraps these records
// in its own collection items and routes their changes to its list.

#include <string>
#include <string_view>

#include "Common/Core/Enumerations.h"
#include "platform/rtl/StringList.h"

namespace vekt {

inline constexpr std::string_view kSVGItemDefaultName = "SVGItem_0";
inline constexpr std::string_view kStyleDefaultName = "Style_0";
// The entity an outer SVG refers to where the item's SVG goes.
inline constexpr std::string_view kCurSVGEntity = "cur_svg";

// The one-line document a new item shows: a crossed frame with its index.
std::string SVGItemPlaceholder(int aIndex);

// The trimmed name, made unique among aOthers (letter case ignored): a
// taken name is numbered past the highest number in use.
std::string UniqueNameAmong(std::string_view aName, const platform::rtl::TStringList& aOthers);

struct TSVGListItemRecord {
  std::string SVGName;
  platform::rtl::TStringList SVG;

  bool IsEmpty() const noexcept { return SVG.IsEmpty(); }
  // A new item at aIndex: the default name made unique among aOthers and
  // the placeholder document.
  void Reset(int aIndex, const platform::rtl::TStringList& aOthers);
};

struct TSVGImageStyleRecord {
  std::string StyleName;
  // Parallel lists: the value of the entity named on line i is line i of
  // EntityValues (a missing line counts as an empty value).
  platform::rtl::TStringList EntityNames;
  platform::rtl::TStringList EntityValues;
  platform::rtl::TStringList OuterSVG;
  TSVGOuterSVGType OuterSVGType = ostNone;

  // The default name made unique among aOthers, no outer SVG, no entities.
  void Reset(const platform::rtl::TStringList& aOthers);
  // Blank text clears the outer SVG and sets ostNone. Other text must be
  // well-formed XML: it raises the reader's exception otherwise, leaving
  // the old text with ostNone; else the text is kept and the type becomes
  // ostCustom.
  void SetOuterSVG(const platform::rtl::TStringList& aValue);
  // ostNone only sets the type (the text stays, unused). Another type
  // replaces the text with the built-in document of that type and answers
  // true: the list must then draw with filters. Raises, changing nothing,
  // for a type without a document.
  bool SetOuterSVGType(TSVGOuterSVGType aValue);
  // The value of the entity aName; false when the style does not name it.
  bool FindEntity(std::string_view aName, std::string& aValue) const;
};

// The document of a built-in outer-SVG type; empty for ostNone.
std::string BuildOuterSVG(TSVGOuterSVGType aType);

}  // namespace vekt
