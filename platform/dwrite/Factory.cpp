// The factory: loader registration, font file references, the system
// collection, custom collections built through a registered loader, text
// formats and layouts, and the fontconfig substitution behind fallback.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "platform/dwrite/DWriteInternal.h"
#include "platform/rtl/FontMatching.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::dwrite {

namespace {

// Substitution results kept per factory before the cache starts afresh.
constexpr size_t kMaxFallbackCache = 4096;

// Membership goes by address: two loader objects of the same class count as different loaders. The
// vector is read without a lock here, so the caller holds FLock.
template <class T>
bool Contains(const std::vector<RefPtr<T>>& aList, const T* aItem) {
  return std::any_of(aList.begin(), aList.end(), [&](const RefPtr<T>& x) { return x.get() == aItem; });
}

// Erases the first match and drops the list's reference with it. One erase is enough, because the
// Register methods refuse an item that is already listed.
template <class T>
bool Remove(std::vector<RefPtr<T>>& aList, const T* aItem) {
  const auto found =
      std::find_if(aList.begin(), aList.end(), [&](const RefPtr<T>& x) { return x.get() == aItem; });
  if (found == aList.end()) return false;
  aList.erase(found);
  return true;
}

}  // namespace

TFontFallback::~TFontFallback() {
  if (FCoverage) FcCharSetDestroy(FCoverage);
}

// A character no installed font has is answered here, without a
// fontconfig sort for each such character a text holds.
bool TFontFallback::AnyFontHas(uint32_t aCodePoint) {
  // The union of all usable fonts' characters is built once, on the first question about a
  // character. Match is the caller and holds FLock, which also guards FCoverage.
  if (!FCoverage) {
    FCoverage = FcCharSetCreate();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_CHARSET, nullptr);
    FcFontSet* fonts = FcFontList(FConfig->Handle(), pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      FcCharSet* chars = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file ||
          FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch || !chars)
        continue;
      // The result is not checked: a pattern without an index leaves index at 0, the first face of
      // the file.
      FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
      // Fontconfig also lists fonts the collection left out, such as those without outlines.
      // Counting their characters would let a code point through that Match could then find no
      // font for. The character sets belong to the patterns, so they are merged but not destroyed
      // here.
      if (FSystem->FindFile(reinterpret_cast<const char*>(file), static_cast<uint32_t>(index)))
        FcCharSetMerge(FCoverage, chars, nullptr);
    }
    if (fonts) FcFontSetDestroy(fonts);
  }
  return FcCharSetHasChar(FCoverage, aCodePoint);
}

RefPtr<TFont> TFontFallback::MatchFamily(const std::u16string& aFamilyName,
                                         DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                                         DWRITE_FONT_STYLE aStyle) {
  // Code point 0 tells Match that no character is asked for, so the coverage tests are left out.
  return Match(aFamilyName, aWeight, aStretch, aStyle, 0);
}

RefPtr<TFont> TFontFallback::MatchCharacter(uint32_t aCodePoint, const std::u16string& aFamilyName,
                                            DWRITE_FONT_WEIGHT aWeight,
                                            DWRITE_FONT_STRETCH aStretch,
                                            DWRITE_FONT_STYLE aStyle) {
  // Passed on, a 0 would turn into a plain family match and return a font that was never tested
  // for the character.
  if (aCodePoint == 0) return nullptr;
  return Match(aFamilyName, aWeight, aStretch, aStyle, aCodePoint);
}

RefPtr<TFont> TFontFallback::Match(const std::u16string& aFamilyName, DWRITE_FONT_WEIGHT aWeight,
                                   DWRITE_FONT_STRETCH aStretch, DWRITE_FONT_STYLE aStyle,
                                   uint32_t aCodePoint) {
  const std::string family = rtl::Utf16ToUtf8(aFamilyName);
  // The newline keeps the family apart from the numbers: Arial at weight 400, stretch 5, style 0
  // for U+0041 gives "Arial", a newline, then "400 5 0 65". The name is not case-folded, so
  // "arial" gets an entry of its own.
  const std::string key = family + '\n' + std::to_string(aWeight) + ' ' + std::to_string(aStretch) +
                          ' ' + std::to_string(aStyle) + ' ' + std::to_string(aCodePoint);
  // Held through the whole search, since both FCache and FCoverage are changed under it. Other
  // threads wait even when their answer is already cached.
  std::lock_guard<std::mutex> lock(FLock);
  if (const auto found = FCache.find(key); found != FCache.end()) return found->second;
  // The handle is tested first because AnyFontHas lists fonts through it. A null returned here is
  // not cached; the coverage set answers the same question again at little cost.
  if (!FConfig->Handle() || (aCodePoint != 0 && !AnyFontHas(aCodePoint))) return nullptr;
  FcPattern* request = FcPatternCreate();
  if (!family.empty())
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig has a weight scale of its own, so the OpenType value is converted: 400 becomes 80
  // and 700 becomes 200.
  FcPatternAddDouble(request, FC_WEIGHT, FcWeightFromOpenTypeDouble(aWeight));
  FcPatternAddInteger(request, FC_SLANT,
                      aStyle == DWRITE_FONT_STYLE_ITALIC    ? FC_SLANT_ITALIC
                      : aStyle == DWRITE_FONT_STYLE_OBLIQUE ? FC_SLANT_OBLIQUE
                                                            : FC_SLANT_ROMAN);
  FcPatternAddDouble(request, FC_WIDTH, rtl::FontStretchWidth(static_cast<int>(aStretch)));
  if (aCodePoint != 0) {
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, aCodePoint);
    // The pattern keeps its own reference to the set, so the local one can be given up at once.
    FcPatternAddCharSet(request, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
  }
  // FcFontSort expects both substitutions to be done: first the configuration's rules, which add
  // substitute families, then the defaults for whatever is still unset.
  FcConfigSubstitute(FConfig->Handle(), request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result;
  // FcFalse turns trimming off. A trimmed list drops fonts that add no new characters to those
  // before them, yet the loop below may reject the earlier font and need the dropped one.
  FcFontSet* candidates = FcFontSort(FConfig->Handle(), request, FcFalse, nullptr, &result);
  FcPatternDestroy(request);
  RefPtr<TFont> chosen;
  // Candidates come nearest first, so the search ends at the first one that passes.
  for (int i = 0; candidates && i < candidates->nfont && !chosen; ++i) {
    FcPattern* candidate = candidates->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
    TFont* font = FSystem->FindFile(reinterpret_cast<const char*>(file), static_cast<uint32_t>(index));
    if (!font) continue;
    if (aCodePoint != 0) {
      FcCharSet* chars = nullptr;
      // Fontconfig's character set is the cheap test and spares opening the face of a font that
      // lacks the character. A candidate without such a set goes on to HasCharacter, which asks
      // the font itself.
      if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &chars) == FcResultMatch && chars &&
          !FcCharSetHasChar(chars, aCodePoint))
        continue;
      bool exists = false;
      if (FAILED(font->HasCharacter(aCodePoint, &exists)) || !exists) continue;
    }
    chosen = font;
  }
  if (candidates) FcFontSetDestroy(candidates);
  // Clearing before the insert keeps the cache at 4096 entries or fewer. A null result is stored
  // too, so a search that found nothing is not repeated while its entry lasts.
  if (FCache.size() >= kMaxFallbackCache) FCache.clear();
  FCache.emplace(key, chosen);
  return chosen;
}

TDWriteFactory::TDWriteFactory()
    : FLibrary(new TFreeTypeLibrary), FConfig(new TFontConfig), FLocalLoader(new TLocalFontFileLoader) {}

RefPtr<TFontCollection> TDWriteFactory::SystemCollection() {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FSystemCollection) {
    // FLock is held here while BuildSystemCollection calls back into CreateFontFileReference on
    // this factory. That method must therefore not take FLock, or the thread would deadlock on its
    // own mutex.
    FSystemCollection = BuildSystemCollection(*FConfig, FLibrary.get(), *this);
    FFallback = std::make_unique<TFontFallback>(FConfig.get(), FSystemCollection.get());
  }
  return FSystemCollection;
}

TFontFallback* TDWriteFactory::Fallback() {
  // Called for its effect: the first call builds the collection and FFallback together. Later
  // calls leave FFallback as it is, so it is read after the lock is released.
  SystemCollection();
  return FFallback.get();
}

HRESULT TDWriteFactory::GetSystemFontCollection(RefPtr<IDWriteFontCollection>& aFontCollection,
                                                bool) {
  // Without a fontconfig configuration the collection is empty rather than null, and the call
  // still succeeds. The unnamed flag is ignored: a collection once built is not refreshed.
  aFontCollection = SystemCollection();
  return aFontCollection ? S_OK : E_FAIL;
}

HRESULT TDWriteFactory::CreateCustomFontCollection(IDWriteFontCollectionLoader* aCollectionLoader,
                                                   const void* aCollectionKey,
                                                   uint32_t aCollectionKeySize,
                                                   RefPtr<IDWriteFontCollection>& aFontCollection) {
  aFontCollection = nullptr;
  {
    // The lock covers the lookup only. The loader called below receives this factory and may use
    // methods that take FLock themselves, such as CreateCustomFontFileReference.
    std::lock_guard<std::mutex> lock(FLock);
    if (!aCollectionLoader || !Contains(FCollectionLoaders, aCollectionLoader)) return E_INVALIDARG;
  }
  RefPtr<IDWriteFontFileEnumerator> enumerator;
  HRESULT hr = aCollectionLoader->CreateEnumeratorFromKey(this, aCollectionKey, aCollectionKeySize,
                                                          enumerator);
  if (FAILED(hr)) return hr;
  if (!enumerator) return E_FAIL;
  // BuildCustomCollection can fail with a partly filled collection. Building into a local keeps
  // that from the caller, whose pointer stays null on failure.
  RefPtr<TFontCollection> collection;
  hr = BuildCustomCollection(*enumerator, FLibrary.get(), collection);
  if (FAILED(hr)) return hr;
  aFontCollection = collection;
  return S_OK;
}

HRESULT TDWriteFactory::RegisterFontCollectionLoader(IDWriteFontCollectionLoader* aLoader) {
  if (!aLoader) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(FLock);
  // A loader is listed at most once, so a single unregister call removes it whatever number of
  // times registration was tried.
  if (Contains(FCollectionLoaders, aLoader)) return DWRITE_E_ALREADYREGISTERED;
  FCollectionLoaders.emplace_back(aLoader);
  return S_OK;
}

HRESULT TDWriteFactory::UnregisterFontCollectionLoader(IDWriteFontCollectionLoader* aLoader) {
  std::lock_guard<std::mutex> lock(FLock);
  // Null needs no test of its own: registration refuses it, so it is not found and gives
  // E_INVALIDARG.
  return Remove(FCollectionLoaders, aLoader) ? S_OK : E_INVALIDARG;
}

HRESULT TDWriteFactory::CreateFontFileReference(const std::string& aFilePath,
                                                RefPtr<IDWriteFontFile>& aFontFile) {
  aFontFile = nullptr;
  // The path's bytes serve as the file's key, whose size is a uint32_t; a longer path would be cut
  // by the cast below. No lock is taken, as the factory's own loader needs no registration and
  // SystemCollection gets here with FLock held.
  if (aFilePath.empty() || aFilePath.size() > UINT32_MAX) return E_INVALIDARG;
  aFontFile = RefPtr<IDWriteFontFile>(
      new TFontFile(FLibrary.get(), aFilePath.data(), static_cast<uint32_t>(aFilePath.size()), FLocalLoader.get()));
  return S_OK;
}

HRESULT TDWriteFactory::CreateCustomFontFileReference(const void* aFontFileReferenceKey,
                                                      uint32_t aFontFileReferenceKeySize,
                                                      IDWriteFontFileLoader* aFontFileLoader,
                                                      RefPtr<IDWriteFontFile>& aFontFile) {
  aFontFile = nullptr;
  if (!aFontFileReferenceKey || aFontFileReferenceKeySize == 0 || !aFontFileLoader) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (!Contains(FFileLoaders, aFontFileLoader)) return E_INVALIDARG;
  }
  aFontFile = RefPtr<IDWriteFontFile>(
      new TFontFile(FLibrary.get(), aFontFileReferenceKey, aFontFileReferenceKeySize, aFontFileLoader));
  return S_OK;
}

HRESULT TDWriteFactory::RegisterFontFileLoader(IDWriteFontFileLoader* aLoader) {
  if (!aLoader) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(FLock);
  if (Contains(FFileLoaders, aLoader)) return DWRITE_E_ALREADYREGISTERED;
  FFileLoaders.emplace_back(aLoader);
  return S_OK;
}

HRESULT TDWriteFactory::UnregisterFontFileLoader(IDWriteFontFileLoader* aLoader) {
  std::lock_guard<std::mutex> lock(FLock);
  return Remove(FFileLoaders, aLoader) ? S_OK : E_INVALIDARG;
}

HRESULT TDWriteFactory::CreateTextFormat(const char16_t* aFontFamilyName,
                                         IDWriteFontCollection* aFontCollection,
                                         DWRITE_FONT_WEIGHT aFontWeight, DWRITE_FONT_STYLE aFontStyle,
                                         DWRITE_FONT_STRETCH aFontStretch, float aFontSize,
                                         const char16_t* aLocaleName,
                                         RefPtr<IDWriteTextFormat>& aTextFormat) {
  aTextFormat = nullptr;
  // The isfinite test is needed besides the comparison, since NaN <= 0 is false and NaN would
  // pass. Weights run from 1 to 999; stretches from 0 to 9 are accepted.
  if (!aFontFamilyName || !std::isfinite(aFontSize) || aFontSize <= 0 || aFontWeight < 1 ||
      aFontWeight > 999 || aFontStyle > DWRITE_FONT_STYLE_ITALIC || aFontStretch > 9)
    return E_INVALIDARG;
  TTextFormatData data;
  data.FamilyName = aFontFamilyName;
  data.Collection = aFontCollection;
  data.Weight = aFontWeight;
  data.Style = aFontStyle;
  data.Stretch = aFontStretch;
  data.Size = aFontSize;
  data.LocaleName = aLocaleName ? aLocaleName : u"";
  aTextFormat = NewTextFormat(this, std::move(data));
  return S_OK;
}

HRESULT TDWriteFactory::CreateTextLayout(const char16_t* aString, uint32_t aStringLength,
                                         IDWriteTextFormat* aTextFormat, float, float,
                                         RefPtr<IDWriteTextLayout>& aTextLayout) {
  aTextLayout = nullptr;
  TTextFormatData format;
  // A null string is accepted with length 0 and gives an empty layout. The length decides where
  // the text ends, so it needs no terminator and may hold zero characters. The two unnamed floats
  // are not used.
  if ((!aString && aStringLength > 0) || !GetTextFormatData(aTextFormat, format)) return E_INVALIDARG;
  aTextLayout = NewTextLayout(this, std::u16string(aString ? aString : u"", aStringLength), format);
  return S_OK;
}

HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE aFactoryType, RefPtr<IDWriteFactory>& aFactory) {
  aFactory = nullptr;
  if (aFactoryType != DWRITE_FACTORY_TYPE_SHARED && aFactoryType != DWRITE_FACTORY_TYPE_ISOLATED)
    return E_INVALIDARG;
  // Either type gets a new factory with its own library, configuration, loader lists and system
  // collection; nothing is shared between calls.
  RefPtr<TDWriteFactory> factory(new TDWriteFactory);
  // The constructor cannot report failure, so the result is checked here, before aFactory is set.
  if (!factory->Valid()) return E_FAIL;
  aFactory = factory;
  return S_OK;
}

}  // namespace vekt::platform::dwrite
