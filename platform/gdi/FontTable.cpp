// The faces logical fonts map to: fonts added to the process from files
// and memory, then the installed fonts as fontconfig lists them; and the
// enumeration of both.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/gdi/FontTable.h"
#include "platform/rtl/FontMatching.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::gdi {

namespace {

// Larger font files are refused: no real font comes near it.
constexpr uint64_t kMaxFontFileSize = 256u * 1024 * 1024;
// The face count comes from the font file itself, so this bounds the loop in LoadFaces: a
// collection claiming 5000 faces is read only up to index 255.
constexpr uint32_t kMaxFacesPerFile = 256;
// Installed faces kept open before the cache starts afresh.
constexpr size_t kMaxCachedFaces = 256;

// Stops at LF_FACESIZE as well as at the terminator, since the fixed array may be filled to its
// end without a zero.
std::u16string FaceNameOf(const char16_t* aName) {
  std::u16string name;
  for (int i = 0; i < LF_FACESIZE && aName[i]; ++i) name.push_back(aName[i]);
  return name;
}

// Zeroing the whole array first guarantees a terminator, as at most LF_FACESIZE - 1 characters are
// copied over it; longer names are cut.
void SetFaceName(LOGFONTW& aLogFont, std::u16string_view aName) {
  std::fill(std::begin(aLogFont.lfFaceName), std::end(aLogFont.lfFaceName), u'\0');
  std::copy_n(aName.begin(), std::min<size_t>(aName.size(), LF_FACESIZE - 1), aLogFont.lfFaceName);
}

// Opening at the end lets tellg give the size before anything is allocated; a failed tellg gives
// -1 and is refused together with empty files. If the read falls short, aData is already resized,
// so callers must drop it when the result is false.
bool ReadFileBytes(const std::string& aPath, std::vector<uint8_t>& aData) {
  std::ifstream file(aPath, std::ios::binary | std::ios::ate);
  if (!file) return false;
  const std::streamoff size = file.tellg();
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxFontFileSize) return false;
  aData.resize(static_cast<size_t>(size));
  file.seekg(0);
  return static_cast<bool>(file.read(reinterpret_cast<char*>(aData.data()), size));
}

// fontconfig has a weight scale of its own, on which regular is 80; the conversion turns that into
// the OpenType 400 that LOGFONTW uses.
LONG WeightOf(FcPattern* aPattern) {
  const double weight = FcWeightToOpenTypeDouble(fontcore::PatternNumber(aPattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
  return static_cast<LONG>(std::clamp(weight, 1.0, 999.0));
}

// Oblique counts as italic, as does any slant other than roman.
bool ItalicOf(FcPattern* aPattern) { return fontcore::PatternNumber(aPattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN; }

TEXTMETRICW EnumMetrics(LONG aWeight, bool aItalic, bool aOutline) {
  TEXTMETRICW metrics;
  metrics.tmWeight = aWeight;
  metrics.tmItalic = aItalic ? 255 : 0;
  // In GDI a set TMPF_FIXED_PITCH bit means variable pitch, despite its name.
  metrics.tmPitchAndFamily = aOutline ? TMPF_VECTOR | TMPF_TRUETYPE | TMPF_FIXED_PITCH : TMPF_FIXED_PITCH;
  return metrics;
}

}  // namespace

// FreeType and HarfBuzz both read straight from aData instead of copying it, so the face keeps a
// shared reference to the bytes for its whole life.
RefPtr<TFaceData> TFaceData::Create(fontcore::TFreeTypeLibrary* aLibrary,
                                    std::shared_ptr<const std::vector<uint8_t>> aData, uint32_t aIndex) {
  if (!aLibrary || !aLibrary->Valid() || !aData || aData->empty()) return nullptr;
  RefPtr<TFaceData> face(new TFaceData);
  face->FLibrary = aLibrary;
  face->FData = std::move(aData);
  face->FIndex = aIndex;
  const std::vector<uint8_t>& bytes = *face->FData;
  FT_Error error;
  {
    // FreeType needs the opening and closing of faces serialised per library. The inner block ends
    // the lock before the checks below, because a refused face is destroyed on return and its
    // destructor takes this same lock.
    std::lock_guard<std::mutex> lock(aLibrary->Lock());
    error = FT_New_Memory_Face(aLibrary->Handle(), bytes.data(), static_cast<FT_Long>(bytes.size()),
                               static_cast<FT_Long>(aIndex), &face->FFace);
  }
  if (error != 0) {
    face->FFace = nullptr;
    return nullptr;
  }
  const FT_Face ft = face->FFace;
  // Later code reads sfnt tables and scales by units per em, so bitmap-only fonts and other
  // formats are refused.
  if (!FT_IS_SFNT(ft) || !FT_IS_SCALABLE(ft) || ft->num_glyphs <= 0) return nullptr;
  face->FMetrics = fontcore::ReadFaceMetrics(ft);
  face->FFamilyNames = fontcore::SfntFamilyNames(ft);
  if (face->FFamilyNames.empty()) return nullptr;
  // GDI knows a face by its legacy family name: the last of the list.
  face->FFamilyName = face->FFamilyNames.back().substr(0, LF_FACESIZE - 1);
  face->FFaceCount = static_cast<uint32_t>(std::max<FT_Long>(ft->num_faces, 1));
  const char* format = FT_Get_Font_Format(ft);
  face->FCff = format && std::string_view(format) == "CFF";
  face->FItalic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // The style flags tell only bold from normal. They are the fallback when the OS/2 table is
  // missing, which FreeType also marks with version 0xFFFF, or holds a weight outside 1 to 999: a
  // class of 600 gives 600, a class of 0 leaves 400 or 700.
  face->FWeight = (ft->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF) {
    if (os2->usWeightClass >= 1 && os2->usWeightClass <= 999) face->FWeight = os2->usWeightClass;
    if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) face->FWidthClass = os2->usWidthClass;
    // Bit 0 of fsSelection is the italic bit; it overrides the style flag.
    face->FItalic = (os2->fsSelection & 1) != 0;
  }
  // The blob points into FData and has no release callback, so the bytes must outlive FHbFont.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, aIndex);
  // The HarfBuzz face and font take references of their own, so dropping the local ones leaves
  // FHbFont holding the whole chain.
  hb_blob_destroy(blob);
  face->FHbFont = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  // With the scale equal to units per em, HarfBuzz answers in font units.
  hb_font_set_scale(face->FHbFont, face->FMetrics.UnitsPerEm, face->FMetrics.UnitsPerEm);
  hb_font_make_immutable(face->FHbFont);
  return face;
}

// The font bytes go last: members are destroyed after this body has released what reads them.
// Closing the FreeType face needs the library lock just as opening it did.
TFaceData::~TFaceData() {
  if (FCairoFace) cairo_font_face_destroy(FCairoFace);
  if (FHbFont) hb_font_destroy(FHbFont);
  if (FFace) {
    std::lock_guard<std::mutex> lock(FLibrary->Lock());
    FT_Done_Face(FFace);
  }
}

// Compares with every family name of the face, not only with the shortened FFamilyName.
bool TFaceData::HasFamily(std::u16string_view aName) const {
  const std::u16string folded = fontcore::FoldCase(aName);
  return std::any_of(FFamilyNames.begin(), FFamilyNames.end(),
                     [&](const std::u16string& name) { return fontcore::FoldCase(name) == folded; });
}

TFontTable& TFontTable::Instance() {
  static TFontTable table;
  return table;
}

TFontTable::TFontTable() : FLibrary(new fontcore::TFreeTypeLibrary), FConfig(new fontcore::TFontConfig) {}

TFontTable::~TFontTable() = default;

// Face 0 has to load, because it tells how many faces there are. Later faces that are refused are
// left out: if face 1 of a collection of three has no family name, faces 0 and 2 are returned. All
// share one copy of the bytes.
std::vector<RefPtr<TFaceData>> TFontTable::LoadFaces(std::shared_ptr<const std::vector<uint8_t>> aData) {
  std::vector<RefPtr<TFaceData>> faces;
  RefPtr<TFaceData> first = TFaceData::Create(FLibrary.get(), aData, 0);
  if (!first) return faces;
  faces.push_back(first);
  const uint32_t count = std::min(first->FaceCount(), kMaxFacesPerFile);
  for (uint32_t index = 1; index < count; ++index) {
    if (RefPtr<TFaceData> face = TFaceData::Create(FLibrary.get(), aData, index)) faces.push_back(face);
  }
  return faces;
}

// Must not take FLock, as AddFile calls this with the lock held.
std::vector<RefPtr<TFaceData>> TFontTable::ReadFile(const std::string& aPath) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  if (!ReadFileBytes(aPath, *data)) return {};
  return LoadFaces(std::move(data));
}

// Copies the data, so the faces do not depend on the caller's buffer after the call.
std::vector<RefPtr<TFaceData>> TFontTable::ReadMemory(const void* aData, DWORD aSize) {
  if (!aData || aSize == 0 || aSize > kMaxFontFileSize) return {};
  const auto* bytes = static_cast<const uint8_t*>(aData);
  return LoadFaces(std::make_shared<const std::vector<uint8_t>>(bytes, bytes + aSize));
}

// Adding the same path with the same flags again only raises the count and reads nothing. Paths
// are compared as plain strings, so two spellings of one file make two entries. The result is the
// number of usable faces, 0 on failure.
int TFontTable::AddFile(const std::string& aPath, DWORD aFlags) {
  std::lock_guard<std::mutex> lock(FLock);
  for (TPrivateFont& font : FPrivate) {
    if (!font.Memory && font.Path == aPath && font.Flags == aFlags) {
      ++font.Count;
      return static_cast<int>(font.Faces.size());
    }
  }
  TPrivateFont font;
  font.Faces = ReadFile(aPath);
  if (font.Faces.empty()) return 0;
  font.Path = aPath;
  font.Flags = aFlags;
  FPrivate.push_back(std::move(font));
  // The local entry has been moved from, so the count is taken from the stored one.
  return static_cast<int>(FPrivate.back().Faces.size());
}

// Undoes one AddFile with the same path and flags. After two adds the first removal lowers Count
// from 2 to 1 and the faces stay; the second erases the entry.
bool TFontTable::RemoveFile(const std::string& aPath, DWORD aFlags) {
  std::lock_guard<std::mutex> lock(FLock);
  for (auto it = FPrivate.begin(); it != FPrivate.end(); ++it) {
    if (it->Memory || it->Path != aPath || it->Flags != aFlags) continue;
    if (--it->Count == 0) FPrivate.erase(it);
    return true;
  }
  return false;
}

uintptr_t TFontTable::AddMemory(const void* aData, DWORD aSize, DWORD& aFaceCount) {
  aFaceCount = 0;
  // Parsed before FLock is taken, so a large font does not hold up lookups on other threads.
  std::vector<RefPtr<TFaceData>> faces = ReadMemory(aData, aSize);
  if (faces.empty()) return 0;
  std::lock_guard<std::mutex> lock(FLock);
  TPrivateFont font;
  font.Faces = std::move(faces);
  font.Memory = true;
  // FR_NOT_ENUM hides the faces from Enumerate; MatchPrivate ignores the flags and still finds
  // them by family name.
  font.Flags = FR_PRIVATE | FR_NOT_ENUM;
  font.Handle = ++FNextHandle;
  aFaceCount = static_cast<DWORD>(font.Faces.size());
  FPrivate.push_back(std::move(font));
  return FNextHandle;
}

bool TFontTable::RemoveMemory(uintptr_t aHandle) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto it = std::find_if(FPrivate.begin(), FPrivate.end(),
                               [&](const TPrivateFont& font) { return font.Memory && font.Handle == aHandle; });
  if (it == FPrivate.end()) return false;
  FPrivate.erase(it);
  return true;
}

// The nearest face by weight and style among the added faces of the family.
RefPtr<TFaceData> TFontTable::MatchPrivate(std::u16string_view aFamily, LONG aWeight, bool aItalic) {
  using TScore = std::pair<rtl::TFontMatchRank, rtl::TFontMatchRank>;
  std::lock_guard<std::mutex> lock(FLock);
  RefPtr<TFaceData> best;
  TScore bestScore{};
  const rtl::TFontMatchStyle wanted = aItalic ? rtl::fmsItalic : rtl::fmsNormal;
  for (const TPrivateFont& font : FPrivate) {
    for (const RefPtr<TFaceData>& face : font.Faces) {
      if (!face->HasFamily(aFamily)) continue;
      // Pairs compare their first member first, so weight decides only between faces of equal
      // style rank. The lower score wins.
      const TScore score{rtl::FontStyleRank(face->Italic() ? rtl::fmsItalic : rtl::fmsNormal, wanted),
                         rtl::FontWeightRank(face->Weight(), aWeight)};
      // The strict comparison keeps the face added earliest on a tie.
      if (!best || score < bestScore) {
        best = face;
        bestScore = score;
      }
    }
  }
  return best;
}

// Caches by path and face index. A face that cannot be read is stored as null, so the file is not
// tried again while the entry lasts. Takes FLock itself, so callers must not hold it.
RefPtr<TFaceData> TFontTable::InstalledFace(const std::string& aPath, uint32_t aIndex) {
  const std::string key = aPath + '\n' + std::to_string(aIndex);
  std::lock_guard<std::mutex> lock(FLock);
  if (const auto found = FInstalled.find(key); found != FInstalled.end()) return found->second;
  auto data = std::make_shared<std::vector<uint8_t>>();
  RefPtr<TFaceData> face;
  if (ReadFileBytes(aPath, *data)) face = TFaceData::Create(FLibrary.get(), std::move(data), aIndex);
  // Dropping the cache releases only its own references; faces held elsewhere live on.
  if (FInstalled.size() >= kMaxCachedFaces) FInstalled.clear();
  FInstalled.emplace(key, face);
  return face;
}

// GDI's font mapping: the added fonts of the family first, then the
// installed font fontconfig puts first for it (an unknown family gets a
// substitute, an empty name the default family).
RefPtr<TFaceData> TFontTable::Map(const LOGFONTW& aLogFont) {
  const std::u16string family = FaceNameOf(aLogFont.lfFaceName);
  // FW_DONTCARE becomes 400 and other values are forced into 1 to 1000, so 1200 gives 1000.
  // MapInstalled relies on this range for its key.
  const LONG weight = aLogFont.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(aLogFont.lfWeight, 1, 1000);
  const bool italic = aLogFont.lfItalic != 0;
  if (!family.empty()) {
    if (RefPtr<TFaceData> face = MatchPrivate(family, weight, italic)) return face;
  }
  return MapInstalled(family, weight, italic);
}

const std::vector<TFontTable::TInstalledFace>& TFontTable::InstalledList() {
  // Runs once per table. Without a configuration the list stays empty and is not tried again.
  // Later readers need no lock, as nothing changes the list afterwards.
  std::call_once(FListed, [this] {
    FcConfig* config = FConfig->Handle();
    if (!config) return;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_OUTLINE, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcPattern* font = fonts->fonts[i];
      FcChar8* name = nullptr;
      // A font may carry several family names, and each becomes an entry of its own.
      for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch && name; ++n)
        FInstalledList.push_back({rtl::Utf8ToUtf16(reinterpret_cast<const char*>(name)), WeightOf(font),
                                  ItalicOf(font), fontcore::IsOutlineSfnt(font)});
    }
    if (fonts) FcFontSetDestroy(fonts);
  });
  return FInstalledList;
}

RefPtr<TFaceData> TFontTable::MapInstalled(const std::u16string& aFamily, LONG aWeight, bool aItalic) {
  // Weight and style are appended as one code unit each: 700 italic adds U+02BC and U+0001 after
  // the line feed. The weight fits because Map has limited it.
  const std::u16string key = fontcore::FoldCase(aFamily) + u'\n' + static_cast<char16_t>(aWeight) +
                             static_cast<char16_t>(aItalic ? 1 : 0);
  {
    // Released again before the search, since InstalledFace takes FLock and std::mutex is not
    // recursive. Two threads may then search for the same key; emplace keeps the first answer.
    std::lock_guard<std::mutex> lock(FLock);
    if (const auto found = FMapped.find(key); found != FMapped.end()) return found->second;
  }
  FcConfig* config = FConfig->Handle();
  if (!config) return nullptr;
  FcPattern* request = FcPatternCreate();
  const std::string name = rtl::Utf16ToUtf8(aFamily);
  if (!name.empty()) FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddDouble(request, FC_WEIGHT, FcWeightFromOpenTypeDouble(aWeight));
  FcPatternAddInteger(request, FC_SLANT, aItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(request, FC_OUTLINE, FcTrue);
  // fontconfig expects both substitutions, in this order, before a pattern is matched: the
  // configured rules first, then defaults for what is still unset.
  FcConfigSubstitute(config, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result;
  FcFontSet* candidates = FcFontSort(config, request, FcFalse, nullptr, &result);
  FcPatternDestroy(request);
  RefPtr<TFaceData> chosen;
  // Walks the candidates from best to worst until one opens, so an unreadable file only moves the
  // choice to the next font.
  for (int i = 0; candidates && i < candidates->nfont && !chosen; ++i) {
    FcPattern* candidate = candidates->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!fontcore::IsOutlineSfnt(candidate) || FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch || !file)
      continue;
    FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
    // fontconfig keeps the named instance of a variable font in the upper 16 bits of the index;
    // only plain face indexes are accepted.
    if (index < 0 || (index >> 16) != 0) continue;
    chosen = InstalledFace(reinterpret_cast<const char*>(file), static_cast<uint32_t>(index));
  }
  // The file string belongs to a candidate pattern, so the set is freed only after the loop.
  if (candidates) FcFontSetDestroy(candidates);
  std::lock_guard<std::mutex> lock(FLock);
  if (FMapped.size() >= kMaxCachedFaces) FMapped.clear();
  FMapped.emplace(key, chosen);
  return chosen;
}

// Without a face name, one entry is reported for each family; with one, every entry of that
// family. The result is the callback's last answer, or 1 when nothing matched.
int TFontTable::Enumerate(const LOGFONTW& aLogFont, FONTENUMPROCW aProc, LPARAM aParam) {
  const std::u16string wanted = fontcore::FoldCase(FaceNameOf(aLogFont.lfFaceName));
  const bool perFamily = wanted.empty();
  // Entries are gathered first: the callback may call back into GDI.
  std::vector<std::tuple<LOGFONTW, TEXTMETRICW, DWORD>> entries;
  std::set<std::u16string> seen;
  auto add = [&](const std::u16string& aName, LONG aWeight, bool aItalic, bool aOutline) {
    if (aName.empty()) return;
    // In the per-family case a failed insert means the family was already gathered, so the first
    // face found stands for it, and added fonts come before installed ones.
    if (perFamily ? !seen.insert(fontcore::FoldCase(aName)).second : fontcore::FoldCase(aName) != wanted) return;
    LOGFONTW logFont;
    SetFaceName(logFont, aName);
    logFont.lfWeight = aWeight;
    logFont.lfItalic = aItalic ? 255 : 0;
    logFont.lfOutPrecision = aOutline ? OUT_TT_PRECIS : 0;
    entries.emplace_back(logFont, EnumMetrics(aWeight, aItalic, aOutline),
                         aOutline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE);
  };
  {
    // The lock covers only the added fonts and is released before the callbacks, which could
    // otherwise deadlock by mapping or adding a font.
    std::lock_guard<std::mutex> lock(FLock);
    for (const TPrivateFont& font : FPrivate) {
      if (font.Flags & FR_NOT_ENUM) continue;
      for (const RefPtr<TFaceData>& face : font.Faces)
        for (const std::u16string& name : face->FamilyNames()) add(name, face->Weight(), face->Italic(), true);
    }
  }
  for (const TInstalledFace& face : InstalledList()) add(face.Family, face.Weight, face.Italic, face.Outline);
  int answer = 1;
  for (const auto& [logFont, metrics, type] : entries) {
    answer = aProc(&logFont, &metrics, type, aParam);
    // A callback returning 0 ends the enumeration early, and that 0 is passed on.
    if (answer == 0) break;
  }
  return answer;
}

}  // namespace vekt::platform::gdi
