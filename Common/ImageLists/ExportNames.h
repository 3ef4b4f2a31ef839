#pragma once
// The file names and file writing of image-list exports. Names come from
// user text (item, style and source names, the separator), so they are made
// safe before they meet a folder: every file lands inside the export folder.

#include <string>
#include <string_view>

#include "Common/ImageLists/ImageListTypes.h"
#include "platform/rtl/ReplacingFile.h"

namespace vekt {

// Path separators, "..", NUL and control characters become "_"; an empty
// name or "." becomes "_". Apply it to a name before its extension.
std::string SafeExportName(std::string_view aName);

// The trimmed name, or "Image" followed by aIndex when that is blank.
std::string ExportItemName(std::string_view aName, int aIndex);
// aStyleName + aSeparator + the item's name, or the item's name alone for
// an empty style name; not yet made safe.
std::string ExportImageName(std::string_view aStyleName, std::string_view aSVGName, int aSVGIndex,
                            std::string_view aSeparator);
// "16x16".
std::string ExportSizeText(int aWidth, int aHeight);

// ".bmp", ".jpg", ".png", ".ico", ".svg".
const char* ExportExtension(TSVGExportImageType aType);
// The type by the lower-cased extension (".jpeg" and ".jpg" both give
// etJpg); false for any other.
bool ExportImageTypeFromFileName(std::string_view aFileName, TSVGExportImageType& aType);

// The file name without its folder and without everything from its first
// "." on: "/icons/home.24.svg" gives "home".
std::string ExtractName(std::string_view aFileName);

// Exports write their files through the runtime's replacing save.
using platform::rtl::SaveFileReplacing;

}  // namespace vekt
