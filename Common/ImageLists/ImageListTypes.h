#pragma once
// The enumerations and the progress callback shared by the image lists of
// both widget sets.

#include <cstdint>
#include <functional>
#include <string>

namespace vekt {

// The cross-platform lists do not write icons; they refuse etIco.
enum TSVGExportImageType : uint8_t { etBmp, etJpg, etPng, etIco, etSvg };
// Stored names of the export types, by ordinal.
inline constexpr const char* kExportImageTypeNames[] = {"etBmp", "etJpg", "etPng", "etIco", "etSvg"};

// How a list that follows another one learns of its changes.
enum TSVGImageListEvent : uint8_t {
  ileClear, ileRecreateImages, ileSVGAdd, ileSVGDelete, ileSVGUpdate,
  ileStyleAdd, ileStyleDelete, ileStyleUpdate, ileFree
};

enum TSVGProgressStage : uint8_t { psParse, psRender, psResample };

// Progress of the core's work on image aIndex; aMsg carries the message of
// a document that failed to parse, else it is empty.
using TSVGImageProgressProc =
    std::function<void(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight, const std::string& aMsg)>;

}  // namespace vekt
