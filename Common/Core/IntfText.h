#pragma once
// Text shaping and font matching: text layouts produce glyph runs; fonts are
// found through font sources, collections, families and descriptors.

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/Ranges.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {

struct ISVGRoot;
struct ISVGFontFace;

using TSVGIntArray = std::vector<int32_t>;

struct ISVGGlyphRun : virtual IInterface {
  virtual const std::vector<TSVGPoint>& GetAdvances() = 0;
  virtual int32_t GetBidiLevel() = 0;
  // Per character of the run: the index of its first glyph, -1 for a
  // character the face has no glyph for.
  virtual const TSVGIntArray& GetClusterMap() = 0;
  virtual double GetFontEmSize() = 0;
  virtual RefPtr<ISVGFontFace> GetFontFace() = 0;
  virtual const std::vector<TSVGRect>& GetGlyphBoxes() = 0;
  virtual const TSVGIntArray& GetGlyphIndices() = 0;
  virtual TSVGLayoutInfo GetLayoutInfo() = 0;
  virtual int32_t GetLength() = 0;
  virtual int32_t GetStartPos() = 0;
  virtual void SetFontEmSize(double aValue) = 0;
  virtual void SetFontFace(ISVGFontFace* aValue) = 0;
  virtual void SetLayoutInfo(const TSVGLayoutInfo& aValue) = 0;
  virtual void SetLength(int32_t aValue) = 0;
  virtual void SetStartPos(int32_t aValue) = 0;
  virtual void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink,
                          const TSVGMatrix& aMatrix) = 0;
  virtual void AddGlyph(int32_t aGlyphIndex, const TSVGPoint& aAdvance, const TSVGRect& aBox) = 0;
  virtual void Debug(ISVGRoot* aRoot) = 0;
};

struct ISVGFontDescriptor : virtual IInterface {
  virtual std::string GetFontFamily() = 0;
  virtual TSVGFontStretch GetFontStretch() = 0;
  virtual TSVGFontStyle GetFontStyle() = 0;
  virtual TSVGFontVariant GetFontVariant() = 0;
  virtual TSVGFontWeight GetFontWeight() = 0;
  virtual std::string GetUnicodeRange() = 0;
};

struct ISVGFontFamily : virtual IInterface {
  virtual std::string GetFamilyName() = 0;
  virtual int32_t GetFontCount() = 0;
  virtual bool SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant,
                               TSVGFontWeight aFontWeight, TSVGFontStretch aFontStretch,
                               RefPtr<ISVGFontDescriptor>& aFontDescriptor) = 0;
};

struct ISVGFontCollection : virtual IInterface {
  virtual bool SelectByFamilyName(const std::string& aFamilyName,
                                  RefPtr<ISVGFontFamily>& aFontFamily) = 0;
};

struct ISVGCustomFontCollection : virtual ISVGFontCollection {
  virtual void LoadFromFile(const std::string& aFileName) = 0;
  virtual void LoadFromStream(platform::rtl::TStream& aStream) = 0;
};

// A custom collection that also finds the fonts of a stream under a family
// name the document gives them: an @font-face rule names its font, and the
// name stored inside the font file often differs. Lookups by the given name
// come before lookups by the file's own names. The result says whether the
// collection took the font: data that is no font, or a damaged one, is
// refused.
struct ISVGNamedFontCollection : virtual IInterface {
  virtual bool LoadFromStream(platform::rtl::TStream& aStream, const std::string& aFamilyName) = 0;
};

struct ISVGFontSource : virtual IInterface {
  virtual void ClearCollectionList() = 0;
  virtual void GetFontCollectionList(std::vector<RefPtr<ISVGFontCollection>>& aList) = 0;
  virtual bool SelectBestMatch(const platform::rtl::TStringList& aFamilyNames,
                               TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant,
                               TSVGFontWeight aFontWeight, TSVGFontStretch aFontStretch,
                               double aFontSize, RefPtr<ISVGFontDescriptor>& aFontDescriptor) = 0;
  virtual bool SelectBestMatch(const std::string& aFamilyNames, TSVGFontStyle aFontStyle,
                               TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                               TSVGFontStretch aFontStretch, double aFontSize,
                               RefPtr<ISVGFontDescriptor>& aFontDescriptor) = 0;
  virtual void FontCollectionAddCustomFont(platform::rtl::TStream& aStream) = 0;
  // The same, with the family name the font is to be found under as well;
  // false when the font was refused, so a caller can try another source.
  virtual bool FontCollectionAddCustomFont(platform::rtl::TStream& aStream,
                                           const std::string& aFamilyName) = 0;
  virtual void FontCollectionRegister(ISVGFontCollection* aFontCollection) = 0;
  virtual void FontCollectionUnRegister(ISVGFontCollection* aFontCollection) = 0;
};

// A laid-out text. Positions and lengths count UTF-16 code units.
struct ISVGTextLayout : virtual IInterface {
  virtual const TSVGIntArray& GetBidiReorder() = 0;
  virtual bool GetChanged() = 0;
  virtual TSVGDirection GetDirection() = 0;
  virtual std::string GetFontFamily() = 0;
  virtual double GetFontSize() = 0;
  virtual TSVGFontStretch GetFontStretch() = 0;
  virtual TSVGFontStyle GetFontStyle() = 0;
  virtual TSVGFontVariant GetFontVariant() = 0;
  virtual TSVGFontWeight GetFontWeight() = 0;
  virtual TSVGLayoutInfo GetLayoutInfo() = 0;
  virtual TSVGPoint GetOrigin() = 0;
  // The text buffer; callers read and write characters through it.
  virtual std::u16string& GetParser() = 0;
  virtual bool GetSupportsBidiLevel() = 0;
  virtual std::u16string GetText() = 0;
  virtual int32_t GetTextLength() = 0;
  virtual void SetBidiReorder(const TSVGIntArray& aValue) = 0;
  virtual void SetChanged(bool aValue) = 0;
  virtual void SetDirection(TSVGDirection aValue) = 0;
  virtual void SetFontFamily(const std::string& aValue) = 0;
  virtual void SetFontSize(double aValue) = 0;
  virtual void SetFontStretch(TSVGFontStretch aValue) = 0;
  virtual void SetFontStyle(TSVGFontStyle aValue) = 0;
  virtual void SetFontVariant(TSVGFontVariant aValue) = 0;
  virtual void SetFontWeight(TSVGFontWeight aValue) = 0;
  virtual void SetOrigin(const TSVGPoint& aValue) = 0;
  virtual void SetText(const std::u16string& aValue) = 0;
  virtual void SetTextLength(int32_t aValue) = 0;
  virtual void GlyphRun(ISVGFontSource* aFontSource,
                        std::vector<RefPtr<ISVGGlyphRun>>& aGlyphRunList) = 0;
  virtual void ToPath(ISVGFontSource* aFontSource, ISVGPathDataList* aPathDataList,
                      TSVGRect& aBoundsRect, TSVGTextDecoration aTextDecoration) = 0;
  virtual void AddFontFamily(const std::string& aFontFamily, int32_t aCharPos) = 0;
  virtual void AddFontSize(double aFontSize, int32_t aCharPos) = 0;
  virtual void AddFontStyle(TSVGFontStyle aFontStyle, int32_t aCharPos) = 0;
  virtual void AddFontStretch(TSVGFontStretch aFontStretch, int32_t aCharPos) = 0;
  virtual void AddFontWeight(TSVGFontWeight aFontWeight, int32_t aCharPos) = 0;
  virtual void AddLayoutInfo(const TSVGLayoutInfo& aInfo, int32_t aCharPos) = 0;
  virtual void SetChar(int32_t aIndex, char16_t aChar) = 0;
};

}  // namespace vekt
