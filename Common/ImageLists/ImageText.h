#pragma once
// The SVG text of one image of a list (an item's SVG, wrapped into its
// style's outer SVG, with the style's entity values), the purge of entities
// no item declares any more, and the parse of an image into a root, which
// falls back to a red "Error" document.

#include <string>
#include <vector>

#include "Common/Core/IntfRoot.h"
#include "Common/ImageLists/ImageListTypes.h"
#include "Common/ImageLists/ListItemRecords.h"
#include "platform/rtl/Stream.h"

namespace vekt {

// Writes the text of aItem's image in aStyle (none: the item as it is) to
// aStream; nothing for no item or an empty one. With aSource the item's own
// lines are written even when there is a style.
//
// The style learns the entities the document declares: a declaration the
// style does not name is appended to its lists with the declared value; a
// name it holds with a non-empty value overrides the declared value. The
// values are written escaped into the document type declaration, so a value
// cannot end the declaration or add another one.
void SaveImageSVG(const TSVGListItemRecord* aItem, TSVGImageStyleRecord* aStyle, bool aSource,
                  platform::rtl::TStream& aStream);

// Every style comes to name exactly the entities the items declare: names
// it lacks are added with an empty value, names no item declares go with
// their values. Items whose text does not parse add nothing.
void PurgeEntities(const std::vector<const TSVGListItemRecord*>& aItems,
                   const std::vector<TSVGImageStyleRecord*>& aStyles);

// The document an image shows when its text cannot be built or parsed.
const std::string& SVGErrorDocument();
// Clears aRoot and parses the error document into it.
void LoadErrorDocument(ISVGRoot* aRoot);

// Parses image aIndex (aItem in aStyle) into aRoot, a fresh or cleared
// root. aProgress, when set, hears psParse before the parse and again with
// the message when it fails; the root then holds the error document.
void ParseImageSVG(const TSVGListItemRecord* aItem, TSVGImageStyleRecord* aStyle, int aIndex, ISVGRoot* aRoot,
                   const TSVGImageProgressProc& aProgress);

}  // namespace vekt
