// Font collections and families: the installed fonts as fontconfig lists
// them, the fonts of a custom collection's files, and the choice of the
// nearest font of a family for a weight, stretch and style.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dwrite/DWriteInternal.h"
#include "platform/rtl/FontMatching.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::dwrite {

namespace {

// Files a custom collection takes and faces it reads from one file.
constexpr uint32_t kMaxCollectionFiles = 65536;
constexpr uint32_t kMaxFacesPerFile = 256;

// Styles past the enumeration count as italic; the others have the same
// numbers in both enumerations.
rtl::TFontMatchStyle MatchStyle(DWRITE_FONT_STYLE aStyle) {
  return static_cast<rtl::TFontMatchStyle>(std::min<uint32_t>(aStyle, DWRITE_FONT_STYLE_ITALIC));
}

std::u16string FamilyOf(FcPattern* aPattern, int aIndex) {
  FcChar8* name = nullptr;
  if (FcPatternGetString(aPattern, FC_FAMILY, aIndex, &name) != FcResultMatch || !name) return {};
  return rtl::Utf8ToUtf16(reinterpret_cast<const char*>(name));
}

std::string FileKey(const std::string& aPath, uint32_t aIndex) {
  return aPath + '\n' + std::to_string(aIndex);
}

}  // namespace

TFontFamily::TFontFamily(std::u16string aName) : FNames(new TLocalizedStrings) {
  FNames->Add(u"en-us", std::move(aName));
}

HRESULT TFontFamily::GetFont(uint32_t aIndex, RefPtr<IDWriteFont>& aFont) {
  if (aIndex >= FFonts.size()) return E_INVALIDARG;
  aFont = FFonts[aIndex];
  return S_OK;
}

HRESULT TFontFamily::GetFamilyNames(RefPtr<IDWriteLocalizedStrings>& aNames) {
  aNames = FNames;
  return S_OK;
}

RefPtr<TFont> TFontFamily::Match(DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                                 DWRITE_FONT_STYLE aStyle) const {
  using rtl::TFontMatchRank;
  using TScore = std::tuple<TFontMatchRank, TFontMatchRank, TFontMatchRank>;
  const double wantedWidth = rtl::FontStretchWidth(static_cast<int>(aStretch));
  const rtl::TFontMatchStyle wantedStyle = MatchStyle(aStyle);
  RefPtr<TFont> best;
  TScore bestScore{};
  for (const RefPtr<TFont>& font : FFonts) {
    const TScore score{rtl::FontStretchRank(rtl::FontStretchWidth(static_cast<int>(font->GetStretch())), wantedWidth),
                       rtl::FontStyleRank(MatchStyle(font->GetStyle()), wantedStyle),
                       rtl::FontWeightRank(font->GetWeight(), aWeight)};
    if (!best || score < bestScore) {
      best = font;
      bestScore = score;
    }
  }
  return best;
}

HRESULT TFontFamily::GetFirstMatchingFont(DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                                          DWRITE_FONT_STYLE aStyle, RefPtr<IDWriteFont>& aFont) {
  aFont = Match(aWeight, aStretch, aStyle);
  return aFont ? S_OK : DWRITE_E_NOFONT;
}

HRESULT TFontCollection::GetFontFamily(uint32_t aIndex, RefPtr<IDWriteFontFamily>& aFontFamily) {
  if (aIndex >= FFamilies.size()) return E_INVALIDARG;
  aFontFamily = FFamilies[aIndex];
  return S_OK;
}

HRESULT TFontCollection::FindFamilyName(const char16_t* aFamilyName, uint32_t* aIndex,
                                        bool* aExists) {
  if (!aFamilyName || !aIndex || !aExists) return E_INVALIDARG;
  *aIndex = IndexOf(aFamilyName);
  *aExists = *aIndex != UINT32_MAX;
  return S_OK;
}

uint32_t TFontCollection::IndexOf(std::u16string_view aFamilyName) const {
  const std::u16string folded = FoldCase(aFamilyName);
  const uint32_t index = InstalledIndex(folded);
  if (index != UINT32_MAX || !FAliases) return index;
  return FAliases->Find(*this, folded);
}

uint32_t TFontCollection::InstalledIndex(const std::u16string& aFolded) const {
  const auto found = FNames.find(aFolded);
  return found == FNames.end() ? UINT32_MAX : found->second;
}

void TFontCollection::AddFont(const std::u16string& aFamilyName, TFont* aFont) {
  if (aFamilyName.empty()) return;
  const auto [entry, added] =
      FNames.emplace(FoldCase(aFamilyName), static_cast<uint32_t>(FFamilies.size()));
  if (added) FFamilies.emplace_back(new TFontFamily(aFamilyName));
  FFamilies[entry->second]->Add(aFont);
}

TFontFamily* TFontCollection::Find(std::u16string_view aFamilyName) const {
  const uint32_t index = IndexOf(aFamilyName);
  return index < FFamilies.size() ? FFamilies[index].get() : nullptr;
}

void TFontCollection::IndexFile(const std::string& aPath, uint32_t aIndex, TFont* aFont) {
  FFiles.emplace(FileKey(aPath, aIndex), RefPtr<TFont>(aFont));
}

TFont* TFontCollection::FindFile(const std::string& aPath, uint32_t aIndex) const {
  const auto found = FFiles.find(FileKey(aPath, aIndex));
  return found == FFiles.end() ? nullptr : found->second.get();
}

namespace {

constexpr const char* kGenericFamilies[] = {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"};

// Font names documents take from office systems. Where such a font is not
// installed, systems commonly install another of the same metrics, which
// fontconfig's configuration binds to the name (binding "same"); text set
// in it keeps its width.
constexpr const char* kOfficeFamilies[] = {
    "Arial", "Arial Narrow", "Helvetica", "Helvetica Narrow", "Times New Roman", "Times", "Courier New",
    "Courier", "Calibri", "Cambria", "Georgia", "Palatino", "Palatino Linotype", "Book Antiqua",
    "Bookman", "ITC Bookman", "New Century Schoolbook", "Century Schoolbook", "Avant Garde",
    "ITC Avant Garde Gothic", "Zapf Chancery", "ITC Zapf Chancery", "Symbol", "Zapf Dingbats",
};

// The families fontconfig's configuration binds to aName as strongly as
// the name itself (its own entry left out).
std::vector<std::string> StrongSubstitutes(TFontConfig& aConfig, const char* aName) {
  std::vector<std::string> families;
  FcPattern* request = FcPatternCreate();
  FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(aName));
  FcConfigSubstitute(aConfig.Handle(), request, FcMatchPattern);
  FcValue value;
  FcValueBinding binding;
  for (int n = 1; FcPatternGetWithBinding(request, FC_FAMILY, n, &value, &binding) == FcResultMatch; ++n)
    if (binding == FcValueBindingStrong && value.type == FcTypeString)
      families.emplace_back(reinterpret_cast<const char*>(value.u.s));
  FcPatternDestroy(request);
  return families;
}

}  // namespace

TConfigAliases::TConfigAliases(TFontConfig& aConfig) : FConfig(&aConfig) {
  for (const char* generic : kGenericFamilies)
    FAliases.push_back({FoldCase(rtl::Utf8ToUtf16(generic)), true});
  for (const char* office : kOfficeFamilies)
    FAliases.push_back({FoldCase(rtl::Utf8ToUtf16(office)), false});
}

uint32_t TConfigAliases::Find(const TFontCollection& aCollection, const std::u16string& aFolded) {
  for (size_t rank = 0; rank < FAliases.size(); ++rank) {
    if (FAliases[rank].Name != aFolded) continue;
    std::lock_guard<std::mutex> lock(FLock);
    return Resolve(aCollection, rank);
  }
  return UINT32_MAX;
}

uint32_t TConfigAliases::Resolve(const TFontCollection& aCollection, size_t aRank) {
  TAlias& alias = FAliases[aRank];
  if (!alias.Resolved) {
    alias.Index = alias.Generic ? ResolveGeneric(aCollection, aRank) : ResolveMetricEqual(aCollection, aRank);
    alias.Resolved = true;
  }
  return alias.Index;
}

// A name as the aliases before aRank and the installed families know it:
// what a lookup found when the aliases were worked out one after another.
uint32_t TConfigAliases::FindBelow(const TFontCollection& aCollection, const std::u16string& aFolded,
                                   size_t aRank) {
  const uint32_t index = aCollection.InstalledIndex(aFolded);
  if (index != UINT32_MAX) return index;
  for (size_t rank = 0; rank < aRank; ++rank)
    if (FAliases[rank].Name == aFolded) return Resolve(aCollection, rank);
  return UINT32_MAX;
}

// A generic family names the family fontconfig would choose for it.
uint32_t TConfigAliases::ResolveGeneric(const TFontCollection& aCollection, size_t aRank) {
  FcPattern* request = FcPatternCreate();
  FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(kGenericFamilies[aRank]));
  FcConfigSubstitute(FConfig->Handle(), request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result;
  FcPattern* match = FcFontMatch(FConfig->Handle(), request, &result);
  FcPatternDestroy(request);
  if (!match) return UINT32_MAX;
  const uint32_t index = FindBelow(aCollection, FoldCase(FamilyOf(match, 0)), aRank);
  FcPatternDestroy(match);
  return index;
}

// An office family that is not installed is found under the first
// installed family the configuration binds to its name as a metric equal:
// as strongly as the name itself, and not merely as the fallback any
// unknown name gets. Look-alikes preferred by taste are bound weakly and
// not taken, so a name without a metric equal stays unknown and the
// document's next family applies.
uint32_t TConfigAliases::ResolveMetricEqual(const TFontCollection& aCollection, size_t aRank) {
  if (!FFallbackKnown) {
    FFallback = StrongSubstitutes(*FConfig, "vekt-no-such-family");
    FFallbackKnown = true;
  }
  const char* office = kOfficeFamilies[aRank - std::size(kGenericFamilies)];
  for (const std::string& equal : StrongSubstitutes(*FConfig, office)) {
    if (std::find(FFallback.begin(), FFallback.end(), equal) != FFallback.end()) continue;
    const uint32_t index = FindBelow(aCollection, FoldCase(rtl::Utf8ToUtf16(equal)), aRank);
    if (index != UINT32_MAX) return index;
  }
  return UINT32_MAX;
}

RefPtr<TFontCollection> BuildSystemCollection(TFontConfig& aConfig, TFreeTypeLibrary* aLibrary,
                                              IDWriteFactory& aFactory) {
  RefPtr<TFontCollection> collection(new TFontCollection);
  if (!aConfig.Handle()) return collection;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE,
                                          FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, nullptr);
  FcFontSet* fonts = FcFontList(aConfig.Handle(), pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The named instances of a variable font are faces of their own with
    // the weight, width and slant they are listed with, as the font's
    // static cuts would be.
    if (index < 0 || !fontcore::IsOutlineSfnt(font)) continue;
    const std::string path(reinterpret_cast<const char*>(file));
    RefPtr<IDWriteFontFile> fontFile;
    if (FAILED(aFactory.CreateFontFileReference(path, fontFile))) continue;
    const double weight = FcWeightToOpenTypeDouble(fontcore::PatternNumber(font, FC_WEIGHT, FC_WEIGHT_REGULAR));
    const int slant = static_cast<int>(fontcore::PatternNumber(font, FC_SLANT, FC_SLANT_ROMAN));
    const DWRITE_FONT_STYLE style = slant == FC_SLANT_ITALIC    ? DWRITE_FONT_STYLE_ITALIC
                                    : slant == FC_SLANT_OBLIQUE ? DWRITE_FONT_STYLE_OBLIQUE
                                                                : DWRITE_FONT_STYLE_NORMAL;
    RefPtr<TFont> entry(new TFont(
        aLibrary, fontFile.get(), static_cast<uint32_t>(index),
        static_cast<DWRITE_FONT_WEIGHT>(std::clamp(weight, 1.0, 999.0)),
        static_cast<DWRITE_FONT_STRETCH>(rtl::FontStretchFromWidth(fontcore::PatternNumber(font, FC_WIDTH, FC_WIDTH_NORMAL))), style));
    for (int n = 0;; ++n) {
      const std::u16string family = FamilyOf(font, n);
      if (family.empty()) break;
      collection->AddFont(family, entry.get());
    }
    collection->IndexFile(path, static_cast<uint32_t>(index), entry.get());
  }
  if (fonts) FcFontSetDestroy(fonts);
  collection->SetAliases(std::make_unique<TConfigAliases>(aConfig));
  return collection;
}

HRESULT BuildCustomCollection(IDWriteFontFileEnumerator& aEnumerator, TFreeTypeLibrary* aLibrary,
                              RefPtr<TFontCollection>& aCollection) {
  aCollection = RefPtr<TFontCollection>(new TFontCollection);
  for (uint32_t files = 0; files < kMaxCollectionFiles; ++files) {
    bool hasFile = false;
    HRESULT hr = aEnumerator.MoveNext(hasFile);
    if (FAILED(hr)) return hr;
    if (!hasFile) break;
    RefPtr<IDWriteFontFile> file;
    hr = aEnumerator.GetCurrentFontFile(file);
    if (FAILED(hr)) return hr;
    RefPtr<TFontFace> first;
    if (FAILED(TFontFace::Create(aLibrary, file.get(), 0, first))) continue;
    const uint32_t faces = std::min(first->FaceCount(), kMaxFacesPerFile);
    for (uint32_t index = 0; index < faces; ++index) {
      RefPtr<TFontFace> face = first;
      if (index > 0 && FAILED(TFontFace::Create(aLibrary, file.get(), index, face))) continue;
      DWRITE_FONT_WEIGHT weight;
      DWRITE_FONT_STRETCH stretch;
      DWRITE_FONT_STYLE style;
      face->Style(weight, stretch, style);
      RefPtr<TFont> font(new TFont(aLibrary, file.get(), index, weight, stretch, style));
      font->Adopt(face.get());
      for (const std::u16string& name : face->FamilyNames()) aCollection->AddFont(name, font.get());
    }
  }
  return S_OK;
}

}  // namespace vekt::platform::dwrite
