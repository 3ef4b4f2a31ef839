/*
 * Stores the character table of a text object together with a bidi order and CSS positions indexed
 * the same way. The two side arrays do not follow the table as it grows or shrinks:
 * BidiReorderInit and CSSPositionsInit size them from it, so they belong after the characters have
 * been added. Indexed reads outside an array return a neutral result, and indexed writes to the
 * side arrays outside their range are dropped.
 */
#include "Common/TextElements/ObjectCacheText.h"

#include <algorithm>

#include "platform/rtl/Format.h"

namespace vekt {

namespace {

// Compares only the source character, its index and its white space mode; glyph indices and other
// layout results in the entry do not count.
bool SameCharacter(const TCharInfo& aInfo, char16_t aInputChar, int32_t aCharIndex, TSVGWhiteSpace aWhitespace) {
  return aInfo.FCharIndex == aCharIndex && aInfo.FInputChar == aInputChar && aInfo.FWhiteSpace == aWhitespace;
}

}  // namespace

TSVGObjectCacheText::TSVGObjectCacheText(ISVGObject* aOwner, ISVGObjectCache* aParentCache)
    : TSVGObjectCache(aOwner, aParentCache) {}

// An index outside the array maps to itself, so before BidiReorderInit has run the order reads as
// plain logical order.
int32_t TSVGObjectCacheText::GetBidiReorder(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int32_t>(FBidiReorder.size())) return aIndex;
  return FBidiReorder[aIndex];
}

// The pointer leads into the vector's storage: adding characters or reserving room may move it, so
// it must not be kept across such calls.
TCharInfo* TSVGObjectCacheText::GetCharInfo(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= GetCharInfoCount()) return nullptr;
  return &FCharInfo[aIndex];
}

TCSSPositionInfo TSVGObjectCacheText::GetCSSPosition(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int32_t>(FCSSPositions.size())) return {};
  return FCSSPositions[aIndex];
}

void TSVGObjectCacheText::SetBidiReorder(int32_t aIndex, int32_t aValue) {
  if (aIndex >= 0 && aIndex < static_cast<int32_t>(FBidiReorder.size())) FBidiReorder[aIndex] = aValue;
}

// Can only shorten the table; a larger or negative count is ignored. The fill value merely
// satisfies resize and is never stored.
void TSVGObjectCacheText::SetCharInfoCount(int32_t aValue) {
  if (aValue >= 0 && aValue < GetCharInfoCount()) FCharInfo.resize(aValue, TCharInfo(0, wsNormal, 0));
}

void TSVGObjectCacheText::SetCSSPosition(int32_t aIndex, const TCSSPositionInfo& aValue) {
  if (aIndex >= 0 && aIndex < static_cast<int32_t>(FCSSPositions.size())) FCSSPositions[aIndex] = aValue;
}

void TSVGObjectCacheText::CharInfoClear() {
  FCharInfo.clear();
  FCharInfoChanged = true;
}

// Grows by at least half of the current capacity, so a series of slightly larger requests does not
// reallocate every time: at capacity 100, asking for 101 reserves 150, and asking for 400 reserves
// 400.
void TSVGObjectCacheText::CharInfoReserve(size_t aCount) {
  if (aCount > FCharInfo.capacity())
    FCharInfo.reserve(std::max(aCount, FCharInfo.capacity() + FCharInfo.capacity() / 2));
}

void TSVGObjectCacheText::CharInfoAdd(char16_t aInputChar, int32_t aCharIndex, TSVGWhiteSpace aWhitespace) {
  FCharInfo.emplace_back(aInputChar, aWhitespace, aCharIndex);
  FCharInfoChanged = true;
}

// An index outside the table appends an entry, which keeps aCharIndex as given even if it lands at
// another position. An entry that already matches is left alone, so its remaining fields survive.
void TSVGObjectCacheText::CharInfoSet(char16_t aInputChar, int32_t aCharIndex, TSVGWhiteSpace aWhitespace) {
  if (aCharIndex < 0 || aCharIndex >= GetCharInfoCount()) {
    CharInfoAdd(aInputChar, aCharIndex, aWhitespace);
    return;
  }
  TCharInfo& info = FCharInfo[aCharIndex];
  if (!SameCharacter(info, aInputChar, aCharIndex, aWhitespace)) info.Init(aInputChar, aWhitespace, aCharIndex);
}

void TSVGObjectCacheText::SetCharInfo(int32_t aIndex, const TCharInfo& aRecord) {
  TCharInfo* info = GetCharInfo(aIndex);
  if (!info) return;
  FCharInfoChanged = !SameCharacter(*info, aRecord.FInputChar, aRecord.FCharIndex, aRecord.FWhiteSpace);
  *info = aRecord;
}

// Replaces earlier positions with defaults, not just the newly added ones.
void TSVGObjectCacheText::CSSPositionsInit() { FCSSPositions.assign(FCharInfo.size(), TCSSPositionInfo{}); }

void TSVGObjectCacheText::BidiReorderInit() {
  FBidiReorder.resize(FCharInfo.size());
  // Rewrites every entry, so a previous order is lost: three characters give 0, 1, 2.
  for (size_t i = 0; i < FBidiReorder.size(); ++i) FBidiReorder[i] = static_cast<int32_t>(i);
}

void TSVGObjectCacheText::Debug(ISVGRoot* aRoot) {
  if (!aRoot) return;
  aRoot->LogMsg(nullptr, "");
  aRoot->LogMsg(nullptr, "Dump of charinfo table:");
  for (size_t i = 0; i < FCharInfo.size(); ++i) {
    const TCharInfo& info = FCharInfo[i];
    std::string line = platform::rtl::Format("%3d", {static_cast<int>(i)}) + ": " + info.AsString();
    // A glyph index of -1 means no glyph is assigned. The run index is checked as well, since the
    // table and the run list are separate and may disagree.
    if (info.FGlyphIndex != -1 && info.FGlyphRunIndex >= 0 &&
        info.FGlyphRunIndex < static_cast<int32_t>(FGlyphRunList.size())) {
      const auto& advances = FGlyphRunList[info.FGlyphRunIndex]->GetAdvances();
      // The glyph index counts within its own run; past the end of the advances, 0 is printed.
      const double advance =
          info.FGlyphIndex < static_cast<int32_t>(advances.size()) ? advances[info.FGlyphIndex].X : 0;
      line += platform::rtl::Format("GlyphRun: %d GlyphIndex: %d Advance: %3.2f",
                                    {info.FGlyphRunIndex, info.FGlyphIndex, advance});
    }
    aRoot->LogMsg(nullptr, line);
  }
}

}  // namespace vekt
