#pragma once
// The object cache of a text element: besides what every cache keeps for
// one path through the tree, the per-character layout table, the CSS
// positions, the glyph runs, the visual order and the text layout, so that
// a text drawn in several places lays out once per place.

#include <optional>
#include <utility>
#include <vector>

#include "Common/Elements/Objects.h"
#include "Common/Text/TextLayout.h"
#include "Common/TextElements/TextContent.h"

namespace vekt {

class TSVGObjectCacheText : public TSVGObjectCache, public virtual ISVGObjectCacheText {
 public:
  TSVGObjectCacheText(ISVGObject* aOwner, ISVGObjectCache* aParentCache);

  // aIndex itself outside the array.
  int32_t GetBidiReorder(int32_t aIndex) override;
  const std::vector<RefPtr<ISVGGlyphRun>>& GetGlyphRunList() override { return FGlyphRunList; }
  // Null for an index outside the table.
  TCharInfo* GetCharInfo(int32_t aIndex) override;
  bool GetCharInfoChanged() override { return FCharInfoChanged; }
  int32_t GetCharInfoCount() override { return static_cast<int32_t>(FCharInfo.size()); }
  // All zero outside the array.
  TCSSPositionInfo GetCSSPosition(int32_t aIndex) override;
  RefPtr<ISVGTextLayout> GetLayout() override { return FLayout; }
  // Stores only inside the array.
  void SetBidiReorder(int32_t aIndex, int32_t aValue) override;
  void SetCharInfoChanged(bool aValue) override { FCharInfoChanged = aValue; }
  // Lowering the count drops the records beyond it.
  void SetCharInfoCount(int32_t aValue) override;
  void SetCSSPosition(int32_t aIndex, const TCSSPositionInfo& aValue) override;
  void SetLayout(ISVGTextLayout* aValue) override { FLayout = aValue; }
  void CharInfoClear() override;
  // Appends a record when aCharIndex is at or past the end; otherwise
  // resets the record there only when it holds another character, index
  // or white-space mode.
  void CharInfoSet(char16_t aInputChar, int32_t aCharIndex, TSVGWhiteSpace aWhitespace) override;
  void CSSPositionsInit() override;
  // Writes the table to the root's log, one line per record.
  void Debug(ISVGRoot* aRoot) override;
  // The identity order for every record.
  void BidiReorderInit() override;

  // Makes room for aCount records in all at once: a long text node would
  // otherwise grow the table step by step, holding it twice at each step.
  void CharInfoReserve(size_t aCount);
  // Appends a record and marks the table changed.
  void CharInfoAdd(char16_t aInputChar, int32_t aCharIndex, TSVGWhiteSpace aWhitespace);
  // Replaces the record; the table counts as changed only when the new
  // record holds another character, index or white-space mode.
  void SetCharInfo(int32_t aIndex, const TCharInfo& aRecord);
  TSVGGlyphRunList& GlyphRuns() { return FGlyphRunList; }
  // The elements and text nodes of the last layout pass.
  TTextContent& Content() { return FContent; }
  // Set once a layout pass filled the cache.
  bool GetLaidOut() const { return FLaidOut; }
  void SetLaidOut(bool aValue) { FLaidOut = aValue; }
  // A paint laid the text out at aVersion of its root: the measure the paint
  // step takes right after it uses that layout instead of running the pass
  // again.
  void SetFreshLayout(int32_t aVersion) { FFreshVersion = aVersion; }
  // True once after SetFreshLayout, while the version has not moved.
  bool TakeFreshLayout(int32_t aVersion) { return std::exchange(FFreshVersion, std::nullopt) == aVersion; }

 private:
  RefPtr<ISVGTextLayout> FLayout;
  TSVGGlyphRunList FGlyphRunList;
  std::vector<TCharInfo> FCharInfo;
  bool FCharInfoChanged = false;
  std::vector<TCSSPositionInfo> FCSSPositions;
  TSVGIntArray FBidiReorder;
  TTextContent FContent;
  bool FLaidOut = false;
  std::optional<int32_t> FFreshVersion;
};

}  // namespace vekt
