#pragma once
// The font engine of the Direct2D back end: installed fonts through the
// system collection, web fonts (TrueType, OpenType, WOFF, WOFF2) through
// custom collections served from memory by one process-wide loader, and
// faces answering metrics, glyph metrics, glyph selection and outlines.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "Common/Core/Iri.h"
#include "Common/Core/IntfPaintServers.h"
#include "Common/FontFiles/SFNTFontStream.h"
#include "Common/Text/FontFamily.h"
#include "platform/dwrite/DWrite.h"
#include "platform/rtl/StringList.h"

namespace vekt {

namespace dwrite = platform::dwrite;

class ESvgRcDWException : public ESvgRcException {
 public:
  using ESvgRcException::ESvgRcException;
};

// True for a success code. A failure is logged as "XXXXXXXX message" and,
// when aRaise is set, raised as ESvgRcDWException with the same text.
bool CheckDWResult(dwrite::HRESULT hr, std::string_view aMessage, bool aRaise);

dwrite::DWRITE_FONT_STYLE D2FontStyle(TSVGFontStyle aStyle);
dwrite::DWRITE_FONT_WEIGHT D2FontWeight(TSVGFontWeight aWeight);
dwrite::DWRITE_FONT_STRETCH D2FontStretch(TSVGFontStretch aStretch);
TSVGFontStyle D2FontStyle(uint32_t aStyle);
TSVGFontWeight D2FontWeight(uint32_t aWeight);
TSVGFontStretch D2FontStretch(uint32_t aStretch);
dwrite::DWRITE_MATRIX SVGMatrixToDWriteMatrix(const TSVGMatrix& aMatrix);

// aFace's metrics record, read through its own getters (the desktop font
// engines answer each metric on its own).
void ReadFontFaceMetrics(ISVGFontFace& aFace, TSVGFontMetrics& aMetrics);

// A web font's sfnt data in memory; fragments point into it, so the data
// lives as long as any face made from it holds this stream.
class TSVGFontStreamDWrite : public TInterfacedObject, public virtual dwrite::IDWriteFontFileStream {
 public:
  dwrite::HRESULT ReadFileFragment(const void** aFragmentStart, uint64_t aFileOffset,
                                   uint64_t aFragmentSize, void** aFragmentContext) override;
  void ReleaseFileFragment(void*) override {}
  dwrite::HRESULT GetFileSize(uint64_t* aFileSize) override;
  dwrite::HRESULT GetLastWriteTime(uint64_t* aLastWriteTime) override;
  TSFNTFontStream& GetSFNTFontStream() { return FSFNTFontStream; }

 private:
  TSFNTFontStream FSFNTFontStream;
};

class TSVGCustomFontCollectionDWrite;

struct ISVGFontLoader : virtual IInterface {
  virtual void FontCollectionRegister(int32_t aKey, TSVGCustomFontCollectionDWrite* aCollection) = 0;
  virtual void FontCollectionUnregister(int32_t aKey) = 0;
};

// The one loader of the process: custom collections register under their
// key; the font system asks it for a collection's files and streams.
class TSVGFontLoader : public TInterfacedObject,
                       public virtual ISVGFontLoader,
                       public virtual dwrite::IDWriteFontFileLoader,
                       public virtual dwrite::IDWriteFontCollectionLoader {
 public:
  // The loader, created on first use.
  static TSVGFontLoader& Instance();

  // The next collection key; keys are never handed out twice.
  int32_t NextKey();
  void FontCollectionRegister(int32_t aKey, TSVGCustomFontCollectionDWrite* aCollection) override;
  void FontCollectionUnregister(int32_t aKey) override;
  dwrite::HRESULT CreateEnumeratorFromKey(dwrite::IDWriteFactory* aFactory, const void* aKey,
                                          uint32_t aKeySize,
                                          RefPtr<dwrite::IDWriteFontFileEnumerator>& aEnumerator) override;
  dwrite::HRESULT CreateStreamFromKey(const void* aKey, uint32_t aKeySize,
                                      RefPtr<dwrite::IDWriteFontFileStream>& aStream) override;

 private:
  std::mutex FLock;
  int32_t FNextKey = 0;
  std::unordered_map<int32_t, TSVGCustomFontCollectionDWrite*> FFontCollectionList;
};

struct ISVGFontFaceDWrite : virtual ISVGFontFace {
  virtual RefPtr<dwrite::IDWriteFontFace> GetDwriteFontFace() = 0;
};

// Metrics follow one convention with the other faces: font units, y up
// (ascent positive, descent and the underline position negative below the
// baseline); GetScaleFactor gives (s, -s) to turn them into user space.
class TSVGFontFaceDWrite : public TInterfacedObject, public virtual ISVGFontFaceDWrite {
 public:
  TSVGFontFaceDWrite(dwrite::IDWriteFontFace* aFontFace, std::string aFamilyName, uint32_t aStyle,
                     uint32_t aWeight, uint32_t aStretch);

  // ISVGFontDescriptor
  std::string GetFontFamily() override { return FFamilyName; }
  TSVGFontStretch GetFontStretch() override { return D2FontStretch(FStretch); }
  TSVGFontStyle GetFontStyle() override { return D2FontStyle(FStyle); }
  TSVGFontVariant GetFontVariant() override { return sfvNormal; }
  TSVGFontWeight GetFontWeight() override { return D2FontWeight(FWeight); }
  std::string GetUnicodeRange() override { return {}; }
  // ISVGFontFace
  double GetAlphabetic() override { return 0; }
  double GetAscent() override { return FMetrics.ascent; }
  double GetDescent() override { return -double(FMetrics.descent); }
  RefPtr<ISVGFont> GetFont() override { return nullptr; }
  TSVGFontSize GetFontSize() override;
  std::string GetLocalName() override { return {}; }
  double GetOverlinePosition() override { return FMetrics.ascent; }
  double GetOverlineThickness() override { return FMetrics.underlineThickness; }
  double GetStrikethroughPosition() override { return FMetrics.strikethroughPosition; }
  double GetStrikethroughThickness() override { return FMetrics.strikethroughThickness; }
  double GetUnderlinePosition() override { return FMetrics.underlinePosition; }
  double GetUnderlineThickness() override { return FMetrics.underlineThickness; }
  double GetUnitsPerEM() override { return FMetrics.designUnitsPerEm; }
  double GetXHeight() override { return FMetrics.xHeight; }
  void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                  const TSVGMatrix& aMatrix) override;
  void GetMetrics(TSVGFontMetrics& aMetrics) override;
  bool GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) override;
  TSVGPoint GetScaleFactor(double aFontEmSize) override;
  // One glyph per character of the range (a surrogate pair is one
  // character), the cluster map per UTF-16 unit and design advances.
  bool SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                    TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                    TSVGFloatArray& aAdvances) override;
  double HKern(int32_t, int32_t) override { return 0; }
  double VKern(int32_t, int32_t) override { return 0; }
  // ISVGFontFaceDWrite
  RefPtr<dwrite::IDWriteFontFace> GetDwriteFontFace() override { return FFontFace; }

  bool GetIsSystemFont() const { return true; }
  void SetIsSystemFont(bool) {}

 private:
  RefPtr<dwrite::IDWriteFontFace> FFontFace;
  std::string FFamilyName;
  uint32_t FStyle;
  uint32_t FWeight;
  uint32_t FStretch;
  dwrite::DWRITE_FONT_METRICS FMetrics;
};

class TSVGFontFamilyDWrite : public TInterfacedObject, public virtual ISVGFontFamily {
 public:
  TSVGFontFamilyDWrite(std::string aFamilyName, dwrite::IDWriteFontFamily* aFontFamily)
      : FFontFamily(aFontFamily), FFamilyName(std::move(aFamilyName)) {}
  std::string GetFamilyName() override { return FFamilyName; }
  int32_t GetFontCount() override { return static_cast<int32_t>(FFontFamily->GetFontCount()); }
  RefPtr<dwrite::IDWriteFontFamily> GetDwriteFontFamily() { return FFontFamily; }
  // The nearest font for style, weight and stretch; the variant does not
  // take part.
  bool SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant,
                       TSVGFontWeight aFontWeight, TSVGFontStretch aFontStretch,
                       RefPtr<ISVGFontDescriptor>& aFontDescriptor) override;

 private:
  RefPtr<dwrite::IDWriteFontFamily> FFontFamily;
  std::string FFamilyName;
};

struct ISVGFontCollectionDWrite : virtual ISVGFontCollection {
  virtual RefPtr<dwrite::IDWriteFontCollection> GetDWriteFontCollection() = 0;
};

// The installed fonts, reached through the process-wide shared factory.
class TSVGFontCollectionDWrite : public TSVGBaseFontCollection, public virtual ISVGFontCollectionDWrite {
 public:
  static RefPtr<dwrite::IDWriteFactory> GetSharedDWriteFactory();
  static bool GetSupported();

  // Tries the name, then once more without its style words.
  bool SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) override;
  RefPtr<dwrite::IDWriteFontCollection> GetDWriteFontCollection() override;
  // Appends every name of every family; only once the collection exists.
  void GetFontFamilyNames(platform::rtl::TStringList& aList);

 protected:
  RefPtr<dwrite::IDWriteFontCollection> FFontCollection;
};

struct ISVGCustomFontCollectionDWrite : virtual ISVGCustomFontCollection {
  virtual int32_t GetCount() = 0;
  virtual RefPtr<dwrite::IDWriteFontFileStream> GetItem(int32_t aIndex) = 0;
};

// Web fonts loaded from files or streams, served from memory. Its font
// collection is built on first lookup from the fonts loaded so far; Clear
// makes the next lookup rebuild it.
class TSVGCustomFontCollectionDWrite : public TSVGFontCollectionDWrite,
                                       public virtual ISVGCustomFontCollectionDWrite,
                                       public virtual ISVGNamedFontCollection {
 public:
  TSVGCustomFontCollectionDWrite();
  ~TSVGCustomFontCollectionDWrite() override;

  void LoadFromFile(const std::string& aFileName) override;
  // A font that cannot be read or converted is skipped with one log line.
  void LoadFromStream(platform::rtl::TStream& aStream) override;
  // The same; the font is also found under aFamilyName, and the fonts
  // loaded under one name form one family the request's weight, style and
  // stretch choose from. When the family stored in the font differs from
  // aFamilyName, a copy of the font renamed to aFamilyName joins the
  // collection (the original stays findable under its stored name); when
  // no copy can be made (a font collection file), aFamilyName leads to the
  // stored family instead.
  bool LoadFromStream(platform::rtl::TStream& aStream, const std::string& aFamilyName) override;
  bool SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) override;
  // Copies or converts TrueType, OpenType, WOFF and WOFF2 data into sfnt
  // data; mtUnsupported for anything else. Conversion errors propagate.
  static TSVGMimeType ConvertFontFile(platform::rtl::TStream& aSource, TSFNTFontStream& aDestination);
  int32_t GetCount() override;
  RefPtr<dwrite::IDWriteFontFileStream> GetItem(int32_t aIndex) override;
  void Clear();
  RefPtr<dwrite::IDWriteFontCollection> GetDWriteFontCollection() override;
  int32_t GetKey() const { return FKey; }

  // Receives the one line logged for a font that is skipped; without a
  // handler the line goes to the standard error stream.
  std::function<void(const std::string&)> OnLog;

 private:
  friend class TSVGFontFileEnumerator;
  void CreateResources();
  void Log(const std::string& aMessage);

  RefPtr<dwrite::IDWriteFactory> FDWriteFactory;
  int32_t FKey;
  std::mutex FLock;
  std::vector<RefPtr<dwrite::IDWriteFontFileStream>> FFontFileStreamList;
  // Family names given by the document, case-folded, to the families the
  // fonts loaded under them carry in their files, in load order.
  std::unordered_map<std::string, std::vector<std::string>> FAliases;
  bool FFontFileFailed = false;
};

}  // namespace vekt
