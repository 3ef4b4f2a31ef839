// The installed fonts through GDI enumeration and the private fonts of a
// document added to the process.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Common/FontFiles/SFNTTableName.h"
#include "Common/FontFiles/SFNTTableOS2.h"
#include "Common/FontFiles/TrueTypeFont.h"
#include "platform/rtl/Unicode.h"
#include "windows/FontDWrite/FontDWrite.h"
#include "Common/Core/StringUtils.h"
#include "windows/FontGDI/FontGDI.h"

namespace vekt {

namespace {

// One memory device context serves the process, and the mutex guards its use. The mutex is
// recursive, so a thread that already holds it can lock it again without deadlocking, but each
// lock needs its own unlock.
struct TSharedDC {
  std::recursive_mutex Lock;
  gdi::HDC DC = gdi::CreateCompatibleDC(nullptr);

  TSharedDC() { gdi::SetGraphicsMode(DC, gdi::GM_ADVANCED); }
  ~TSharedDC() { gdi::DeleteDC(DC); }
};

TSharedDC& Shared() {
  // Built on first use, which C++ makes thread-safe for a local static, and destroyed at program
  // exit.
  static TSharedDC shared;
  return shared;
}

std::u16string FaceName(const gdi::LOGFONTW& aLogFont) {
  std::u16string name;
  // The length check matters because a name that fills the whole array may have no terminating
  // zero.
  for (int i = 0; i < gdi::LF_FACESIZE && aLogFont.lfFaceName[i]; ++i) name.push_back(aLogFont.lfFaceName[i]);
  return name;
}

// Filters out bitmap fonts, which have no outlines to turn into paths. The font type or the
// metrics flags can each qualify a font, and null metrics are tolerated.
bool IsOutlineFont(const gdi::TEXTMETRICW* aMetrics, gdi::DWORD aFontType) {
  return (aFontType & gdi::TRUETYPE_FONTTYPE) != 0 ||
         (aMetrics && (aMetrics->tmPitchAndFamily & (gdi::TMPF_TRUETYPE | gdi::TMPF_VECTOR)) != 0);
}

bool SameTextIgnoringCase(std::string_view aLeft, std::string_view aRight) {
  return aLeft.size() == aRight.size() && std::equal(aLeft.begin(), aLeft.end(), aRight.begin(), [](char a, char b) {
           // The casts to unsigned char are required: std::tolower is undefined for negative
           // values, which bytes above 127 can be where char is signed.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Compares the four-byte signature of TrueType and CFF-based OpenType files. The caller must make
// sure that at least four bytes can be read.
bool IsSfnt(const uint8_t* aHead) {
  return std::memcmp(aHead, "\x00\x01\x00\x00", 4) == 0 || std::memcmp(aHead, "OTTO", 4) == 0;
}

// The description GDI gets of a loaded font: its family name and, from
// OS/2, italic, width and weight.
gdi::LOGFONTW LogFontOf(TSFNTFontStream& aFont, std::string& aFamilyName) {
  aFont.SetPosition(0);
  TTrueTypeFont font(&aFont, false);
  aFamilyName = font.GetFamilyName();
  gdi::LOGFONTW logFont;
  const std::u16string name = platform::rtl::Utf8ToUtf16(aFamilyName);
  // At most LF_FACESIZE - 1 units are copied, which leaves the last one for the terminator.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), gdi::LF_FACESIZE - 1), logFont.lfFaceName);
  logFont.lfCharSet = gdi::DEFAULT_CHARSET;
  RefPtr<TSFNTTable> table;
  if (font.TryGetTable(MakeTag("OS/2"), table)) {
    if (auto* os2 = dynamic_cast<TSFNTTableOS2*>(table.get())) {
      // Bit 0 of fsSelection marks an italic face. AddCandidate compares lfItalic by equality, so
      // the exact value matters, not just that it is non-zero.
      logFont.lfItalic = (os2->GetFsSelection() & 1) ? 255 : 0;
      logFont.lfWidth = os2->GetUsWidthClass();
      logFont.lfWeight = os2->GetUsWeightClass();
    }
  }
  return logFont;
}

// Travels through the enumeration as the LPARAM: FindFamily reads Name and sets Found.
struct TFamilySearch {
  std::u16string Name;
  bool Found = false;
};

// Enumeration callback: 1 asks GDI for the next font, 0 ends the enumeration. The name is compared
// exactly, including case.
int FindFamily(const gdi::LOGFONTW* aLogFont, const gdi::TEXTMETRICW* aMetrics, gdi::DWORD aFontType,
               gdi::LPARAM aParam) {
  auto& search = *reinterpret_cast<TFamilySearch*>(aParam);
  if (!IsOutlineFont(aMetrics, aFontType) || FaceName(*aLogFont) != search.Name) return 1;
  search.Found = true;
  return 0;
}

// Faces of the family: an exact style and weight match alone ends the
// search; the others are collected.
bool AddCandidate(TFindFontInfo& aInfo, const gdi::LOGFONTW& aLogFont) {
  // A face is created for each candidate, matching or not, because a near match may be all the
  // caller ends up with.
  RefPtr<TSVGFontFaceGDI> face =
      MakeRef<TSVGFontFaceGDI>(aInfo.Collection, aInfo.FontFamilyName, aInfo.FontSize, aLogFont);
  // sfsAll and sfwAll act as wildcards, so that a request for any style and any weight is met by
  // the first face offered.
  const bool styleDiffers = aInfo.FontStyle != sfsAll && GDIFontItalic(aInfo.FontStyle) != aLogFont.lfItalic;
  const bool weightDiffers = aInfo.FontWeight != sfwAll && aInfo.FontWeight != GDIFontWeight(aLogFont.lfWeight);
  if (styleDiffers || weightDiffers) {
    aInfo.FontList.emplace_back(face.get());
    return true;
  }
  // An exact match discards the near matches collected so far and becomes the sole entry. Asking
  // for italic 400, an upright 400 is collected first; when the italic 400 arrives the list is
  // cleared, holds just that face, and the search stops.
  aInfo.FontList.clear();
  aInfo.FontList.emplace_back(face.get());
  return false;
}

// Translates AddCandidate's "go on" into the 1 or 0 that GDI expects, and passes over fonts
// without outlines.
int CollectCandidate(const gdi::LOGFONTW* aLogFont, const gdi::TEXTMETRICW* aMetrics, gdi::DWORD aFontType,
                     gdi::LPARAM aParam) {
  if (!IsOutlineFont(aMetrics, aFontType)) return 1;
  return AddCandidate(*reinterpret_cast<TFindFontInfo*>(aParam), *aLogFont) ? 1 : 0;
}

}  // namespace

void TSVGFontCollectionGDI::Lock() { Shared().Lock.lock(); }

void TSVGFontCollectionGDI::Unlock() { Shared().Lock.unlock(); }

gdi::HDC TSVGFontCollectionGDI::DC() { return Shared().DC; }

bool TSVGFontCollectionGDI::SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) {
  aFontFamily = nullptr;
  // The wanted name goes to the callback through search, not into the LOGFONTW, and an empty name
  // is refused before GDI is asked.
  TFamilySearch search{platform::rtl::Utf8ToUtf16(aFamilyName)};
  if (search.Name.empty()) return false;
  gdi::LOGFONTW logFont;
  logFont.lfCharSet = gdi::DEFAULT_CHARSET;
  logFont.lfOutPrecision = gdi::OUT_TT_PRECIS;
  {
    // The lock covers the enumeration, which uses the shared device context, and is released
    // before the family object is made.
    TGDIFontLock lock;
    gdi::EnumFontFamiliesExW(DC(), &logFont, FindFamily, reinterpret_cast<gdi::LPARAM>(&search), 0);
  }
  if (search.Found) aFontFamily = MakeRef<TSVGFontFamilyGDI>(this, aFamilyName);
  return search.Found;
}

// aLogFont selects what GDI enumerates, and the faces gather in aInfo.FontList. The lock is held
// until the enumeration has returned.
void TSVGFontCollectionGDI::FindCanditates(TFindFontInfo& aInfo, gdi::LOGFONTW& aLogFont) {
  aLogFont.lfOutPrecision = gdi::OUT_TT_PRECIS;
  TGDIFontLock lock;
  gdi::EnumFontFamiliesExW(DC(), &aLogFont, CollectCandidate, reinterpret_cast<gdi::LPARAM>(&aInfo), 0);
}

// Fonts added to the process outlive this object unless they are removed, so each entry still
// listed is released here.
TSVGCustomFontCollectionGDI::~TSVGCustomFontCollectionGDI() {
  for (const TSVGCustomFontCollectionGDIEntry& entry : FList) ReleaseEntry(entry);
}

void TSVGCustomFontCollectionGDI::Log(const std::string& aMessage) {
  if (OnLog) {
    OnLog(aMessage);
  } else {
    std::fprintf(stderr, "%s\n", aMessage.c_str());
  }
}

// Undoes one registration. Memory fonts are known to GDI by handle, file fonts by path and flags,
// and the flags must equal those used when the font was added.
void TSVGCustomFontCollectionGDI::ReleaseEntry(const TSVGCustomFontCollectionGDIEntry& aEntry) {
  if (aEntry.Memory) {
    gdi::RemoveFontMemResourceEx(reinterpret_cast<gdi::HANDLE>(aEntry.Handle));
    return;
  }
  gdi::RemoveFontResourceExW(platform::rtl::Utf8ToUtf16(aEntry.Filename).c_str(), aEntry.Flags, nullptr);
  std::error_code error;
  // The temporary file is deleted after GDI has let go of it. The error code overload keeps a
  // failed deletion from throwing, which matters because the destructor comes through here.
  if (aEntry.OwnsFontFile) std::filesystem::remove(aEntry.Filename, error);
}

TSVGMimeType TSVGCustomFontCollectionGDI::ConvertFontFile(platform::rtl::TStream& aSource,
                                                          TSFNTFontStream& aDestination) {
  return TSVGCustomFontCollectionDWrite::ConvertFontFile(aSource, aDestination);
}

// A font that cannot be loaded is logged and skipped, so one bad font does not stop the document.
void TSVGCustomFontCollectionGDI::LoadFromFile(const std::string& aFileName) {
  std::string name;
  try {
    if (DoLoadFromFile(aFileName, name) == mtUnsupported) Log("Font file skipped: " + aFileName + " is no font GDI takes.");
  } catch (const Exception& e) {
    Log("Font file skipped: " + e.Message());
  }
}

void TSVGCustomFontCollectionGDI::LoadFromStream(platform::rtl::TStream& aStream) {
  // The empty family name means that no renamed copy and no alias are made.
  LoadFromStream(aStream, std::string());
}

bool TSVGCustomFontCollectionGDI::LoadFromStream(platform::rtl::TStream& aStream, const std::string& aFamilyName) {
  // Success is judged by the growth of the list, so the result is true once the original is in,
  // even if making the renamed copy fails later.
  const size_t before = FList.size();
  std::string name;
  try {
    if (DoLoadFromStream(aStream, name) == mtUnsupported) Log("Font file skipped: no font GDI takes.");
    // Fonts written for one document often share a family (or have none)
    // and differ only in the name the document gives them: a copy that
    // carries that name as its family is the font found under it, while
    // the original stays findable under its stored family.
    TSFNTFontStream renamed;
    std::string renamedName;
    // For a font stored as "Foo" and loaded under "Bar", the list gets both and the alias "bar"
    // leads to "Bar". If the copy cannot be made or loaded, name stays "Foo" and the alias leads
    // there instead.
    if (!name.empty() && !aFamilyName.empty() && RenamedFont(aStream, aFamilyName, renamed) &&
        DoLoadFromStream(renamed, renamedName) != mtUnsupported)
      name = renamedName;
  } catch (const Exception& e) {
    Log("Font file skipped: " + e.Message());
  }
  // try_emplace keeps the first alias registered under a name; later fonts with the same name do
  // not redirect it.
  if (!name.empty() && !aFamilyName.empty()) FAliases.try_emplace(AsciiLower(aFamilyName), name);
  return FList.size() != before;
}

bool TSVGCustomFontCollectionGDI::RenamedFont(platform::rtl::TStream& aStream, const std::string& aFamilyName,
                                              TSFNTFontStream& aRenamed) {
  std::string stored;
  try {
    aStream.SetPosition(0);
    TSFNTFontStream sfnt;
    if (ConvertFontFile(aStream, sfnt) == mtUnsupported) return false;
    sfnt.SetPosition(0);
    {
      // The block ends the font reader's life before the stream it reads from is used for the
      // copy.
      TTrueTypeFont font(&sfnt, false);
      stored = font.GetFamilyName();
    }
    // A font that already carries the wanted name, ignoring case, needs no copy, and false tells
    // the caller to keep the original.
    return AsciiLower(stored) != AsciiLower(aFamilyName) && SFNTCopyWithFamilyName(sfnt, aFamilyName, aRenamed);
  } catch (const Exception&) {
    // Data that is no readable font is left to the plain load, which
    // reports it.
    return false;
  }
}

TSVGMimeType TSVGCustomFontCollectionGDI::DoLoadFromFile(const std::string& aFileName, std::string& aFontName) {
  aFontName.clear();
  platform::rtl::TMemoryStream memory;
  {
    platform::rtl::TFileStream file(aFileName, platform::rtl::fmOpenRead);
    // The file is read into memory and closed at the end of this block, before GDI is asked to
    // open the same path.
    memory.CopyFrom(file, 0);
  }
  TSFNTFontStream sfnt;
  const TSVGMimeType type = ConvertFontFile(memory, sfnt);
  if (type != mtFontTtf && type != mtFontOtf) return type;
  std::string extension = std::filesystem::path(aFileName).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The original file is registered directly if it starts as a plain font and is named .ttf or
  // .otf, in any letter case. A "font.TTF" with a TrueType signature is used as it stands; a
  // compressed font, or a plain one with another extension, goes through a temporary file.
  const bool sfntAsIs = memory.GetSize() > 4 && IsSfnt(static_cast<const uint8_t*>(memory.Memory()));
  std::string path = aFileName;
  bool ownsFile = false;
  if (!sfntAsIs || (extension != ".ttf" && extension != ".otf")) {
    // Written exclusively, readable by this user only.
    std::string name = (std::filesystem::temp_directory_path() / "vekt-font-XXXXXX").string();
    name += type == mtFontTtf ? ".ttf" : ".otf";
    // The 4 is the length of the suffix ".ttf" or ".otf", which mkstemps leaves alone while it
    // replaces the X characters before it in name.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) throw ESvgException("Cannot create a temporary font file.");
    const auto size = static_cast<size_t>(sfnt.Size());
    // A short write counts as failure too, since a truncated font must not be registered.
    const bool written = ::write(fd, sfnt.Memory(), size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written) {
      std::filesystem::remove(name);
      throw ESvgException("Cannot write a temporary font file.");
    }
    path = name;
    ownsFile = true;
  }
  const std::u16string wide = platform::rtl::Utf8ToUtf16(path);
  // FR_PRIVATE limits the font to this process. The call returns the number of fonts added, so 0
  // means that GDI refused the file, and the temporary copy is then deleted.
  if (gdi::AddFontResourceExW(wide.c_str(), gdi::FR_PRIVATE, nullptr) == 0) {
    std::error_code error;
    if (ownsFile) std::filesystem::remove(path, error);
    return mtUnsupported;
  }
  TSVGCustomFontCollectionGDIEntry entry;
  entry.Filename = path;
  entry.Flags = gdi::FR_PRIVATE;
  entry.OwnsFontFile = ownsFile;
  // The font is already registered but not yet in FList, so the destructor would not find it; an
  // exception here has to undo the registration before it passes on.
  try {
    entry.LogFont = LogFontOf(sfnt, entry.FontName);
  } catch (...) {
    ReleaseEntry(entry);
    throw;
  }
  // Taken before the move on the next line, which empties entry.
  aFontName = entry.FontName;
  FList.push_back(std::move(entry));
  return type;
}

TSVGMimeType TSVGCustomFontCollectionGDI::DoLoadFromStream(platform::rtl::TStream& aStream, std::string& aFontName) {
  aFontName.clear();
  // An earlier load or rename attempt may have left the stream at its end.
  aStream.SetPosition(0);
  TSFNTFontStream sfnt;
  const TSVGMimeType type = ConvertFontFile(aStream, sfnt);
  if (type == mtUnsupported) return type;
  TSVGCustomFontCollectionGDIEntry entry;
  entry.Memory = true;
  // FR_NOT_ENUM keeps the font out of GDI's enumeration, so it is found through FList and not by
  // EnumFontFamiliesExW.
  entry.Flags = gdi::FR_PRIVATE | gdi::FR_NOT_ENUM;
  // Read before the font is registered, so an exception leaves nothing to undo, unlike in
  // DoLoadFromFile.
  entry.LogFont = LogFontOf(sfnt, entry.FontName);
  gdi::DWORD count = 0;
  // GDI makes its own copy of the data, so sfnt may go at the end of this method. The handle is
  // what ReleaseEntry later needs to remove the font.
  entry.Handle = reinterpret_cast<uintptr_t>(
      gdi::AddFontMemResourceEx(sfnt.Memory(), static_cast<gdi::DWORD>(sfnt.Size()), nullptr, &count));
  if (entry.Handle == 0) return mtUnsupported;
  aFontName = entry.FontName;
  FList.push_back(std::move(entry));
  return type;
}

void TSVGCustomFontCollectionGDI::RemoveFont(const std::string& aFamilyName) {
  // Runs from the back, because RemoveEntry erases and shifts the entries after i, which have been
  // visited by then. A family can have several entries, so the loop does not stop at the first
  // hit.
  for (size_t i = FList.size(); i-- > 0;) {
    if (SameTextIgnoringCase(FList[i].FontName, aFamilyName)) RemoveEntry(i);
  }
}

void TSVGCustomFontCollectionGDI::RemoveEntry(size_t aIndex) {
  if (aIndex >= FList.size()) return;
  // Released before the erase, which would destroy the handle or path needed to remove the font.
  ReleaseEntry(FList[aIndex]);
  FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(aIndex));
}

bool TSVGCustomFontCollectionGDI::SelectByFamilyName(const std::string& aFamilyName,
                                                     RefPtr<ISVGFontFamily>& aFontFamily) {
  aFontFamily = nullptr;
  std::vector<std::string> names;
  // The name given by the document is tried first, ignoring case, and then the requested name
  // itself, which must match an entry's face name exactly.
  if (const auto alias = FAliases.find(AsciiLower(aFamilyName)); alias != FAliases.end())
    names.push_back(alias->second);
  names.push_back(aFamilyName);
  for (const std::string& name : names) {
    const std::u16string wanted = platform::rtl::Utf8ToUtf16(name);
    for (const TSVGCustomFontCollectionGDIEntry& entry : FList) {
      if (FaceName(entry.LogFont) != wanted) continue;
      // The family gets the name that matched, not the alias asked for, because FindCanditates
      // compares the family name with the entries' face names.
      aFontFamily = MakeRef<TSVGFontFamilyGDI>(this, name);
      return true;
    }
  }
  return false;
}

// Searches the collection's own list instead of asking GDI. aLogFont is overwritten with each
// matching entry, so it ends as the last one tried, which is the exact match if there was one.
void TSVGCustomFontCollectionGDI::FindCanditates(TFindFontInfo& aInfo, gdi::LOGFONTW& aLogFont) {
  const std::u16string wanted = platform::rtl::Utf8ToUtf16(aInfo.FontFamilyName);
  for (const TSVGCustomFontCollectionGDIEntry& entry : FList) {
    if (FaceName(entry.LogFont) != wanted) continue;
    aLogFont = entry.LogFont;
    if (!AddCandidate(aInfo, aLogFont)) return;
  }
}

}  // namespace vekt
