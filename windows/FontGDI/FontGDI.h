#pragma once
// The font engine of the GDI side: installed fonts found through font
// enumeration, private fonts added to the process from files or memory
// (WOFF and WOFF2 converted to sfnt first), and faces that read their
// metrics, kerning pairs and glyph outlines from a GDI font at the em size
// on one shared memory device context. Metrics follow the convention of
// the other engines: font units, y up; GetScaleFactor gives (s, -s).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Core/Iri.h"
#include "Common/Core/IntfPaintServers.h"
#include "Common/FontFiles/SFNTFontStream.h"
#include "Common/Text/FontFamily.h"
#include "Common/Text/TextLayout.h"
#include "platform/gdi/Fonts.h"
#include "platform/rtl/Stream.h"

namespace vekt {

namespace gdi = platform::gdi;

class TSVGFontCollectionGDI;

struct TSVGCustomFontCollectionGDIEntry {
  uintptr_t Handle = 0;
  std::string Filename;
  std::string FontName;
  bool OwnsFontFile = false;
  bool Memory = false;
  uint32_t Flags = 0;
  gdi::LOGFONTW LogFont;
  uint32_t UnitsPerEM = 0;
};

struct ISVGFontFaceGDI : virtual ISVGFontFace {
  virtual TSVGFontCollectionGDI* GetCollection() = 0;
  virtual gdi::HFONT GetFontHandle() = 0;
  virtual std::unordered_map<int32_t, RefPtr<ISVGGlyph>>& GetGlyphList() = 0;
  virtual gdi::LOGFONTW GetLogFontW() = 0;
};

class TFindFontInfo {
 public:
  std::vector<RefPtr<ISVGFontDescriptor>> FontList;
  std::string FontFamilyName;
  double FontSize = 0;
  TSVGFontStyle FontStyle = sfsAll;
  TSVGFontWeight FontWeight = sfwAll;
  TSVGFontCollectionGDI* Collection = nullptr;
};

// Weight and style conversions between the engine and LOGFONT.
TSVGFontWeight GDIFontWeight(gdi::LONG aWeight);
gdi::LONG GDIFontWeight(TSVGFontWeight aWeight);
gdi::BYTE GDIFontItalic(TSVGFontStyle aStyle);

// The installed fonts. The shared memory device context and the lock that
// serialises everything selected into it live for the process.
class TSVGFontCollectionGDI : public TSVGBaseFontCollection {
 public:
  static void Lock();
  static void Unlock();
  // The shared memory device context; use it under the lock.
  static gdi::HDC DC();

  // Families GDI enumerates under exactly this name; no substitution.
  bool SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) override;
  // Faces of aInfo's family matching its style and weight: an exact match
  // alone, else every face enumerated.
  virtual void FindCanditates(TFindFontInfo& aInfo, gdi::LOGFONTW& aLogFont);
};

// Holds the lock for a scope.
class TGDIFontLock {
 public:
  TGDIFontLock() { TSVGFontCollectionGDI::Lock(); }
  ~TGDIFontLock() { TSVGFontCollectionGDI::Unlock(); }
  TGDIFontLock(const TGDIFontLock&) = delete;
  TGDIFontLock& operator=(const TGDIFontLock&) = delete;
};

// Private fonts of one document, added to the process while the
// collection holds them.
class TSVGCustomFontCollectionGDI : public TSVGFontCollectionGDI,
                                    public virtual ISVGCustomFontCollection,
                                    public virtual ISVGNamedFontCollection {
 public:
  ~TSVGCustomFontCollectionGDI() override;

  void LoadFromFile(const std::string& aFileName) override;
  void LoadFromStream(platform::rtl::TStream& aStream) override;
  // The same; the font is also found under aFamilyName. When the family
  // stored in the font differs from aFamilyName, a copy of the font renamed
  // to aFamilyName joins the collection and is the font found under it;
  // when no copy can be made (a font collection file), aFamilyName leads to
  // the first stored family loaded under it.
  bool LoadFromStream(platform::rtl::TStream& aStream, const std::string& aFamilyName) override;
  // Removes every font of the family (any letter case), deleting the
  // temporary files written for them.
  void RemoveFont(const std::string& aFamilyName);
  static TSVGMimeType ConvertFontFile(platform::rtl::TStream& aSource, TSFNTFontStream& aDestination);
  bool SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) override;
  void FindCanditates(TFindFontInfo& aInfo, gdi::LOGFONTW& aLogFont) override;

  const std::vector<TSVGCustomFontCollectionGDIEntry>& Entries() const { return FList; }
  // Receives the one line logged for a font that is not added; without a
  // handler the line goes to the standard error stream.
  std::function<void(const std::string&)> OnLog;

 protected:
  virtual TSVGMimeType DoLoadFromStream(platform::rtl::TStream& aStream, std::string& aFontName);
  virtual TSVGMimeType DoLoadFromFile(const std::string& aFileName, std::string& aFontName);
  void Log(const std::string& aMessage);
  // A copy of the font in aStream whose family is aFamilyName, when the
  // font stores another family (or none) and can be copied so.
  static bool RenamedFont(platform::rtl::TStream& aStream, const std::string& aFamilyName, TSFNTFontStream& aRenamed);
  // Removes one entry, deleting its temporary file.
  void RemoveEntry(size_t aIndex);

 private:
  static void ReleaseEntry(const TSVGCustomFontCollectionGDIEntry& aEntry);

  std::vector<TSVGCustomFontCollectionGDIEntry> FList;
  // Family names given by the document, case-folded, to the family stored
  // in the first font loaded under each.
  std::unordered_map<std::string, std::string> FAliases;
};

class TSVGFontFamilyGDI : public TSVGBaseFontFamily {
 public:
  TSVGFontFamilyGDI(TSVGFontCollectionGDI* aCollection, const std::string& aFamilyName)
      : TSVGBaseFontFamily(aFamilyName), FCollection(aCollection) {}
  // A face of the family for the style and weight: GDI's font mapping
  // picks the actual face.
  bool SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                       TSVGFontStretch aFontStretch, RefPtr<ISVGFontDescriptor>& aFontDescriptor) override;

 private:
  TSVGFontCollectionGDI* FCollection;
};

// A glyph as GDI gave it: metrics and its native outline.
class TSVGGlyphGDI : public TInterfacedObject, public virtual ISVGGlyph {
 public:
  TSVGGlyphGDI(int32_t aIndex, const gdi::GLYPHMETRICS& aMetrics, std::vector<uint8_t> aBuffer)
      : FIndex(aIndex), FMetrics(aMetrics), FBuffer(std::move(aBuffer)) {}

  TSVGGlyphArabicForm GetArabicForm() override { return TSVGGlyphArabicForm{}; }
  char32_t GetFirstChar() override { return 32; }
  int32_t GetGlyphIndex() override { return FIndex; }
  std::string GetGlyphName() override { return {}; }
  double GetHorizAdvX() override { return FMetrics.gmCellIncX; }
  bool GetIsEmpty() override { return false; }
  bool GetIsMissing() override { return false; }
  TSVGGlyphOrientation GetOrientation() override { return TSVGGlyphOrientation{}; }
  double GetVertAdvY() override { return FMetrics.gmCellIncY; }
  double GetVertOriginX() override { return FMetrics.gmptGlyphOrigin.x; }
  double GetVertOriginY() override { return FMetrics.gmptGlyphOrigin.y; }
  std::string GetUniCode() override { return {}; }
  // The box is y down: the top is minus the origin's y.
  void GetMetrics(TSVGGlyphMetrics& aMetrics) override;
  // The outline in font units, y down, transformed by the matrix. Every
  // record is read within the buffer; a malformed buffer ends the walk.
  void AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) override;

 private:
  int32_t FIndex;
  gdi::GLYPHMETRICS FMetrics;
  std::vector<uint8_t> FBuffer;
};

class TSVGFontFaceGDI : public TInterfacedObject, public virtual ISVGFontFaceGDI {
 public:
  TSVGFontFaceGDI(TSVGFontCollectionGDI* aCollection, std::string aFamilyName, double aSize,
                  const gdi::LOGFONTW& aLogFont);
  ~TSVGFontFaceGDI() override;

  // ISVGFontDescriptor
  std::string GetFontFamily() override { return FFamilyName; }
  TSVGFontStretch GetFontStretch() override { return sfstNormal; }
  TSVGFontStyle GetFontStyle() override { return FLogFont.lfItalic == 255 ? sfsItalic : sfsNormal; }
  TSVGFontVariant GetFontVariant() override { return sfvNormal; }
  TSVGFontWeight GetFontWeight() override { return GDIFontWeight(FLogFont.lfWeight); }
  std::string GetUnicodeRange() override { return {}; }
  // ISVGFontFace
  double GetAlphabetic() override { return 0; }
  double GetAscent() override;
  double GetDescent() override;
  RefPtr<ISVGFont> GetFont() override { return nullptr; }
  TSVGFontSize GetFontSize() override;
  std::string GetLocalName() override;
  double GetOverlinePosition() override;
  double GetOverlineThickness() override;
  double GetStrikethroughPosition() override;
  double GetStrikethroughThickness() override;
  double GetUnderlinePosition() override;
  double GetUnderlineThickness() override;
  double GetUnitsPerEM() override;
  double GetXHeight() override;
  void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                  const TSVGMatrix& aMatrix) override;
  void GetMetrics(TSVGFontMetrics& aMetrics) override;
  bool GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) override;
  TSVGPoint GetScaleFactor(double aFontEmSize) override;
  // Glyphs come from the text layout's shaping.
  bool SelectGlyphs(std::u16string_view, int32_t, int32_t, TSVGIntArray&, TSVGIntArray&, TSVGFloatArray&) override {
    return false;
  }
  double HKern(int32_t aLeft, int32_t aRight) override;
  double VKern(int32_t, int32_t) override { return 0; }
  // ISVGFontFaceGDI
  TSVGFontCollectionGDI* GetCollection() override { return FCollection; }
  gdi::HFONT GetFontHandle() override;
  std::unordered_map<int32_t, RefPtr<ISVGGlyph>>& GetGlyphList() override { return FGlyphList; }
  gdi::LOGFONTW GetLogFontW() override { return FLogFont; }

 private:
  void CreateFont();

  TSVGFontCollectionGDI* FCollection;
  std::string FFamilyName;
  gdi::LOGFONTW FLogFont;
  gdi::HFONT FFont = nullptr;
  gdi::OUTLINETEXTMETRICW FOutlineTextmetric;
  // Sorted by first, then second code.
  std::vector<gdi::KERNINGPAIR> FKerningPairs;
  std::unordered_map<int32_t, RefPtr<ISVGGlyph>> FGlyphList;
};

// The text layout over the GDI engine: runs of equal font attributes,
// itemised, shaped and placed on the shared device context.
class TSVGTexLayoutGDI : public TSVGBaseTextLayout {
 public:
  void CreateGlyphRuns(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo, TSVGGlyphRunList& aGlyphRunList,
                       int32_t aEndPos, int32_t aStartPos, double aFontEmSize);
  void CreateGlyphRunText(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                          TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos, double aFontEmSize);
  void CreateGlyphRunsUniscribe(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                                TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos,
                                double aFontEmSize);
  void CreateGlyphRunsUniscribeOpenType(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                                        TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos,
                                        double aFontEmSize);

  // Receives the one line logged for an item skipped after its glyph room
  // reached the bound; without a handler it goes to the standard error.
  std::function<void(const std::string&)> OnLog;

 protected:
  void DoGlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) override;

 private:
  void Shape(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo, TSVGGlyphRunList& aGlyphRunList,
             int32_t aEndPos, int32_t aStartPos, double aFontEmSize, bool aOpenType);

  // Resolved bidi levels of the whole text, made once per DoGlyphRun.
  std::vector<uint8_t> FLevels;
};

}  // namespace vekt
