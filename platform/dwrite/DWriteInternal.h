#pragma once
// The classes behind the font-system interfaces. Shared between the units
// of platform/dwrite only.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dwrite/DWrite.h"
#include "platform/fontcore/FontCore.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct _FcCharSet FcCharSet;

namespace vekt::platform::dwrite {

using rtl::TInterfacedObject;
using fontcore::FoldCase;
using fontcore::TFontConfig;
using fontcore::TFreeTypeLibrary;

// Font data read completely into memory.
class TMemoryFontFileStream : public TInterfacedObject, public virtual IDWriteFontFileStream {
 public:
  explicit TMemoryFontFileStream(std::vector<uint8_t> aData) : FData(std::move(aData)) {}
  HRESULT ReadFileFragment(const void** aFragmentStart, uint64_t aFileOffset,
                           uint64_t aFragmentSize, void** aFragmentContext) override;
  void ReleaseFileFragment(void*) override {}
  HRESULT GetFileSize(uint64_t* aFileSize) override;
  HRESULT GetLastWriteTime(uint64_t* aLastWriteTime) override;

 private:
  std::vector<uint8_t> FData;
};

// Keys are UTF-8 file paths.
class TLocalFontFileLoader : public TInterfacedObject, public virtual IDWriteFontFileLoader {
 public:
  HRESULT CreateStreamFromKey(const void* aKey, uint32_t aKeySize,
                              RefPtr<IDWriteFontFileStream>& aStream) override;
};

class TFontFile : public TInterfacedObject, public virtual IDWriteFontFile {
 public:
  TFontFile(TFreeTypeLibrary* aLibrary, const void* aKey, uint32_t aKeySize,
            IDWriteFontFileLoader* aLoader);
  HRESULT GetReferenceKey(const void** aKey, uint32_t* aKeySize) override;
  HRESULT GetLoader(RefPtr<IDWriteFontFileLoader>& aLoader) override;
  HRESULT Analyze(bool* aIsSupportedFontType, uint32_t* aNumberOfFaces) override;
  // The whole data through the loader; the stream keeps it alive.
  HRESULT OpenStream(RefPtr<IDWriteFontFileStream>& aStream, const uint8_t*& aData,
                     uint64_t& aSize);

 private:
  RefPtr<TFreeTypeLibrary> FLibrary;
  std::vector<uint8_t> FKey;
  RefPtr<IDWriteFontFileLoader> FLoader;
};

class TLocalizedStrings : public TInterfacedObject, public virtual IDWriteLocalizedStrings {
 public:
  void Add(std::u16string aLocale, std::u16string aText);
  uint32_t GetCount() override { return static_cast<uint32_t>(FItems.size()); }
  HRESULT GetLocaleName(uint32_t aIndex, std::u16string& aLocaleName) override;
  HRESULT GetStringLength(uint32_t aIndex, uint32_t* aLength) override;
  HRESULT GetString(uint32_t aIndex, char16_t* aBuffer, uint32_t aSize) override;
  const std::u16string& First() const { return FItems.front().second; }

 private:
  std::vector<std::pair<std::u16string, std::u16string>> FItems;
};

// A face over font data held in memory by its stream: FreeType for
// metrics and outlines (serialised per face), HarfBuzz for shaping (its
// font object is immutable after creation and shared by threads).
class TFontFace : public TInterfacedObject, public virtual IDWriteFontFace {
 public:
  static HRESULT Create(TFreeTypeLibrary* aLibrary, IDWriteFontFile* aFile, uint32_t aIndex,
                        RefPtr<TFontFace>& aFace);
  ~TFontFace() override;

  void GetMetrics(DWRITE_FONT_METRICS* aMetrics) override { *aMetrics = FMetrics; }
  uint16_t GetGlyphCount() override { return FGlyphCount; }
  uint32_t GetIndex() override { return FIndex; }
  HRESULT GetDesignGlyphMetrics(const uint16_t* aGlyphIndices, uint32_t aGlyphCount,
                                DWRITE_GLYPH_METRICS* aGlyphMetrics, bool aIsSideways) override;
  HRESULT GetGlyphIndices(const uint32_t* aCodePoints, uint32_t aCodePointCount,
                          uint16_t* aGlyphIndices) override;
  HRESULT GetGlyphRunOutline(float aEmSize, const uint16_t* aGlyphIndices,
                             const float* aGlyphAdvances, const DWRITE_GLYPH_OFFSET* aGlyphOffsets,
                             uint32_t aGlyphCount, bool aIsSideways, bool aIsRightToLeft,
                             IDWriteGeometrySink* aGeometrySink) override;

  hb_font_t* HbFont() const { return FHbFont; }
  // Faces in the font data (more than one for a collection file).
  uint32_t FaceCount() const;
  bool HasGlyph(uint32_t aCodePoint) const;
  // The typographic family name and the family name (when they differ).
  std::vector<std::u16string> FamilyNames() const;
  // OpenType weight, width class (1..9) and style of the face.
  void Style(DWRITE_FONT_WEIGHT& aWeight, DWRITE_FONT_STRETCH& aStretch,
             DWRITE_FONT_STYLE& aStyle) const;

 private:
  TFontFace() = default;
  void ReadMetrics();
  uint32_t DesignAdvance(uint16_t aGlyph);

  RefPtr<TFreeTypeLibrary> FLibrary;
  RefPtr<IDWriteFontFileStream> FStream;
  FT_Face FFace = nullptr;
  hb_font_t* FHbFont = nullptr;
  std::mutex FLock;
  DWRITE_FONT_METRICS FMetrics;
  uint32_t FIndex = 0;
  uint16_t FGlyphCount = 0;
};

class TFont : public TInterfacedObject, public virtual IDWriteFont {
 public:
  TFont(TFreeTypeLibrary* aLibrary, IDWriteFontFile* aFile, uint32_t aIndex,
        DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch, DWRITE_FONT_STYLE aStyle)
      : FLibrary(aLibrary), FFile(aFile), FIndex(aIndex), FWeight(aWeight), FStretch(aStretch),
        FStyle(aStyle) {}
  DWRITE_FONT_WEIGHT GetWeight() override { return FWeight; }
  DWRITE_FONT_STRETCH GetStretch() override { return FStretch; }
  DWRITE_FONT_STYLE GetStyle() override { return FStyle; }
  HRESULT HasCharacter(uint32_t aUnicodeValue, bool* aExists) override;
  HRESULT CreateFontFace(RefPtr<IDWriteFontFace>& aFontFace) override;
  // The shared face, or null when the data cannot be read.
  RefPtr<TFontFace> Face();
  // A face already made for this font's file and index.
  void Adopt(TFontFace* aFace);

 private:
  RefPtr<TFreeTypeLibrary> FLibrary;
  RefPtr<IDWriteFontFile> FFile;
  uint32_t FIndex;
  DWRITE_FONT_WEIGHT FWeight;
  DWRITE_FONT_STRETCH FStretch;
  DWRITE_FONT_STYLE FStyle;
  std::mutex FLock;
  RefPtr<TFontFace> FFace;
  HRESULT FFaceResult = S_OK;
};

class TFontFamily : public TInterfacedObject, public virtual IDWriteFontFamily {
 public:
  explicit TFontFamily(std::u16string aName);
  void Add(TFont* aFont) { FFonts.emplace_back(aFont); }
  uint32_t GetFontCount() override { return static_cast<uint32_t>(FFonts.size()); }
  HRESULT GetFont(uint32_t aIndex, RefPtr<IDWriteFont>& aFont) override;
  HRESULT GetFamilyNames(RefPtr<IDWriteLocalizedStrings>& aNames) override;
  HRESULT GetFirstMatchingFont(DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                               DWRITE_FONT_STYLE aStyle, RefPtr<IDWriteFont>& aFont) override;
  RefPtr<TFont> Match(DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                      DWRITE_FONT_STYLE aStyle) const;
  const std::u16string& Name() const { return FNames->First(); }

 private:
  RefPtr<TLocalizedStrings> FNames;
  std::vector<RefPtr<TFont>> FFonts;
};

class TFontCollection;

// The names the system collection answers through fontconfig's
// configuration instead of an installed family: the generic families and
// the office families whose metric equal is installed. Each costs
// fontconfig substitutions that few documents need, so a name is worked
// out the first time it is asked for, to the answer working them all out
// in a fixed order would give. Safe to ask from several threads.
class TConfigAliases {
 public:
  explicit TConfigAliases(TFontConfig& aConfig);
  // The family index aFolded (a case-folded name no installed family has)
  // stands for, or UINT32_MAX.
  uint32_t Find(const TFontCollection& aCollection, const std::u16string& aFolded);

 private:
  struct TAlias {
    std::u16string Name;  // case-folded
    bool Generic = false;
    bool Resolved = false;
    uint32_t Index = UINT32_MAX;
  };
  uint32_t Resolve(const TFontCollection& aCollection, size_t aRank);
  uint32_t FindBelow(const TFontCollection& aCollection, const std::u16string& aFolded, size_t aRank);
  uint32_t ResolveGeneric(const TFontCollection& aCollection, size_t aRank);
  uint32_t ResolveMetricEqual(const TFontCollection& aCollection, size_t aRank);

  RefPtr<TFontConfig> FConfig;
  std::mutex FLock;
  std::vector<TAlias> FAliases;  // generic families first, then office families
  std::vector<std::string> FFallback;
  bool FFallbackKnown = false;
};

// Families in the order they were first seen; names are found without
// regard to ASCII case. Immutable once built, but for the aliases it works
// out when first asked.
class TFontCollection : public TInterfacedObject, public virtual IDWriteFontCollection {
 public:
  uint32_t GetFontFamilyCount() override { return static_cast<uint32_t>(FFamilies.size()); }
  HRESULT GetFontFamily(uint32_t aIndex, RefPtr<IDWriteFontFamily>& aFontFamily) override;
  HRESULT FindFamilyName(const char16_t* aFamilyName, uint32_t* aIndex, bool* aExists) override;

  void AddFont(const std::u16string& aFamilyName, TFont* aFont);
  void SetAliases(std::unique_ptr<TConfigAliases> aAliases) { FAliases = std::move(aAliases); }
  TFontFamily* Find(std::u16string_view aFamilyName) const;
  // The index of the family an installed font gives the case-folded name,
  // without the aliases; UINT32_MAX when none does.
  uint32_t InstalledIndex(const std::u16string& aFolded) const;
  // The font a fontconfig match names by file and face index.
  void IndexFile(const std::string& aPath, uint32_t aIndex, TFont* aFont);
  TFont* FindFile(const std::string& aPath, uint32_t aIndex) const;

 private:
  uint32_t IndexOf(std::u16string_view aFamilyName) const;

  std::vector<RefPtr<TFontFamily>> FFamilies;
  std::unordered_map<std::u16string, uint32_t> FNames;
  std::unordered_map<std::string, RefPtr<TFont>> FFiles;
  std::unique_ptr<TConfigAliases> FAliases;
};

// The installed fonts as fontconfig lists them (outline fonts in sfnt
// formats only), with the generic families and metric equals as aliases.
RefPtr<TFontCollection> BuildSystemCollection(TFontConfig& aConfig, TFreeTypeLibrary* aLibrary,
                                              IDWriteFactory& aFactory);
// The fonts of every file an enumerator yields; files FreeType cannot read
// are skipped.
HRESULT BuildCustomCollection(IDWriteFontFileEnumerator& aEnumerator, TFreeTypeLibrary* aLibrary,
                              RefPtr<TFontCollection>& aCollection);

class TDWriteFactory;

// Desktop-style substitution through fontconfig.
class TFontFallback {
 public:
  TFontFallback(TFontConfig* aConfig, TFontCollection* aSystem)
      : FConfig(aConfig), FSystem(aSystem) {}
  ~TFontFallback();
  TFontFallback(const TFontFallback&) = delete;
  TFontFallback& operator=(const TFontFallback&) = delete;
  // The installed font fontconfig chooses for a family name that is not
  // installed, or null.
  RefPtr<TFont> MatchFamily(const std::u16string& aFamilyName, DWRITE_FONT_WEIGHT aWeight,
                            DWRITE_FONT_STRETCH aStretch, DWRITE_FONT_STYLE aStyle);
  // An installed font that has the character, preferring the family and
  // style asked for, or null.
  RefPtr<TFont> MatchCharacter(uint32_t aCodePoint, const std::u16string& aFamilyName,
                               DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                               DWRITE_FONT_STYLE aStyle);

 private:
  RefPtr<TFont> Match(const std::u16string& aFamilyName, DWRITE_FONT_WEIGHT aWeight,
                      DWRITE_FONT_STRETCH aStretch, DWRITE_FONT_STYLE aStyle,
                      uint32_t aCodePoint);
  bool AnyFontHas(uint32_t aCodePoint);

  RefPtr<TFontConfig> FConfig;
  RefPtr<TFontCollection> FSystem;
  std::mutex FLock;
  // The characters of every font of the system collection, made on the
  // first character lookup.
  FcCharSet* FCoverage = nullptr;
  std::unordered_map<std::string, RefPtr<TFont>> FCache;
};

// What a text format holds; a layout starts from it.
struct TTextFormatData {
  std::u16string FamilyName;
  RefPtr<IDWriteFontCollection> Collection;  // null: the system collection
  DWRITE_FONT_WEIGHT Weight = DWRITE_FONT_WEIGHT_NORMAL;
  DWRITE_FONT_STYLE Style = DWRITE_FONT_STYLE_NORMAL;
  DWRITE_FONT_STRETCH Stretch = DWRITE_FONT_STRETCH_NORMAL;
  float Size = 0;
  std::u16string LocaleName;
  DWRITE_READING_DIRECTION Direction = DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
};

RefPtr<IDWriteTextFormat> NewTextFormat(TDWriteFactory* aFactory, TTextFormatData aData);
// The data of a format made by NewTextFormat, or false for another object.
bool GetTextFormatData(IDWriteTextFormat* aFormat, TTextFormatData& aData);
RefPtr<IDWriteTextLayout> NewTextLayout(TDWriteFactory* aFactory, std::u16string aText,
                                        const TTextFormatData& aFormat);

class TDWriteFactory : public TInterfacedObject, public virtual IDWriteFactory {
 public:
  TDWriteFactory();
  bool Valid() const { return FLibrary->Valid(); }

  HRESULT GetSystemFontCollection(RefPtr<IDWriteFontCollection>& aFontCollection,
                                  bool aCheckForUpdates) override;
  HRESULT CreateCustomFontCollection(IDWriteFontCollectionLoader* aCollectionLoader,
                                     const void* aCollectionKey, uint32_t aCollectionKeySize,
                                     RefPtr<IDWriteFontCollection>& aFontCollection) override;
  HRESULT RegisterFontCollectionLoader(IDWriteFontCollectionLoader* aLoader) override;
  HRESULT UnregisterFontCollectionLoader(IDWriteFontCollectionLoader* aLoader) override;
  HRESULT CreateFontFileReference(const std::string& aFilePath,
                                  RefPtr<IDWriteFontFile>& aFontFile) override;
  HRESULT CreateCustomFontFileReference(const void* aFontFileReferenceKey,
                                        uint32_t aFontFileReferenceKeySize,
                                        IDWriteFontFileLoader* aFontFileLoader,
                                        RefPtr<IDWriteFontFile>& aFontFile) override;
  HRESULT RegisterFontFileLoader(IDWriteFontFileLoader* aLoader) override;
  HRESULT UnregisterFontFileLoader(IDWriteFontFileLoader* aLoader) override;
  HRESULT CreateTextFormat(const char16_t* aFontFamilyName, IDWriteFontCollection* aFontCollection,
                           DWRITE_FONT_WEIGHT aFontWeight, DWRITE_FONT_STYLE aFontStyle,
                           DWRITE_FONT_STRETCH aFontStretch, float aFontSize,
                           const char16_t* aLocaleName,
                           RefPtr<IDWriteTextFormat>& aTextFormat) override;
  HRESULT CreateTextLayout(const char16_t* aString, uint32_t aStringLength,
                           IDWriteTextFormat* aTextFormat, float aMaxWidth, float aMaxHeight,
                           RefPtr<IDWriteTextLayout>& aTextLayout) override;

  RefPtr<TFontCollection> SystemCollection();
  TFontFallback* Fallback();

 private:
  RefPtr<TFreeTypeLibrary> FLibrary;
  RefPtr<TFontConfig> FConfig;
  RefPtr<IDWriteFontFileLoader> FLocalLoader;
  std::mutex FLock;
  RefPtr<TFontCollection> FSystemCollection;
  std::unique_ptr<TFontFallback> FFallback;
  std::vector<RefPtr<IDWriteFontCollectionLoader>> FCollectionLoaders;
  std::vector<RefPtr<IDWriteFontFileLoader>> FFileLoaders;
};

}  // namespace vekt::platform::dwrite
