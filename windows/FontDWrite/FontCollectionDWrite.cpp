// The system collection and the custom collections of web fonts.

#include <cstdio>

#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"
#include "Common/FontFiles/SFNTConvertWOFF.h"
#include "Common/FontFiles/SFNTConvertWOFF2.h"
#include "Common/FontFiles/SFNTTableName.h"
#include "Common/FontFiles/TrueTypeFont.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"
#include "windows/FontDWrite/FontDWrite.h"

namespace vekt {

namespace {

// Compares exactly four bytes, so signatures that contain zero bytes match in full, where a string
// comparison would stop early. Both pointers must have four readable bytes.
bool HasSignature(const uint8_t* aBytes, const char* aSignature) {
  return std::equal(aBytes, aBytes + 4, reinterpret_cast<const uint8_t*>(aSignature));
}

// Serves one stream under any key, so the font system can judge a file
// before it joins a collection.
class TSingleStreamLoader : public TInterfacedObject, public virtual dwrite::IDWriteFontFileLoader {
 public:
  explicit TSingleStreamLoader(dwrite::IDWriteFontFileStream* aStream) : FStream(aStream) {}
  // The key is ignored because the loader has just one stream to give.
  dwrite::HRESULT CreateStreamFromKey(const void*, uint32_t,
                                      RefPtr<dwrite::IDWriteFontFileStream>& aStream) override {
    aStream = FStream;
    return dwrite::S_OK;
  }

 private:
  RefPtr<dwrite::IDWriteFontFileStream> FStream;
};

// Whether the font system reads the converted data as a font: data that
// passes conversion can still be damaged inside, and the collection would
// otherwise drop it without a word when it is built.
bool FontSystemReads(dwrite::IDWriteFontFileStream* aStream) {
  // The loader is registered with the shared factory just for this check. It has to be taken out
  // again on each path after registration, or the factory would keep it, and with it the font
  // stream.
  RefPtr<dwrite::IDWriteFactory> factory = TSVGFontCollectionDWrite::GetSharedDWriteFactory();
  RefPtr<TSingleStreamLoader> loader = MakeRef<TSingleStreamLoader>(aStream);
  if (dwrite::FAILED(factory->RegisterFontFileLoader(loader.get()))) return false;
  RefPtr<dwrite::IDWriteFontFile> file;
  bool supported = false;
  uint32_t faces = 0;
  // The font system wants a key, but the loader does not look at it, so one arbitrary byte will
  // do.
  static constexpr char kKey = 0;
  // If the reference cannot be made, supported is still false. If Analyze fails, it is reset, so a
  // value written before the failure does not count.
  if (dwrite::SUCCEEDED(factory->CreateCustomFontFileReference(&kKey, 1, loader.get(), file)) &&
      dwrite::FAILED(file->Analyze(&supported, &faces)))
    supported = false;
  factory->UnregisterFontFileLoader(loader.get());
  return supported;
}

// Reads from the current position, so the caller rewinds first. Fewer than four bytes count as
// unsupported.
TSVGMimeType SfntType(TSFNTFontStreamRef& aStream) {
  uint8_t head[4] = {};
  if (aStream.Read(head, 0, 4) != 4) return mtUnsupported;
  if (HasSignature(head, "\x00\x01\x00\x00")) return mtFontTtf;
  if (HasSignature(head, "OTTO")) return mtFontOtf;
  return mtUnsupported;
}

}  // namespace

RefPtr<dwrite::IDWriteFactory> TSVGFontCollectionDWrite::GetSharedDWriteFactory() {
  // Created once, then only read: the factory guards its own state.
  static const RefPtr<dwrite::IDWriteFactory> factory = [] {
    // A failed creation leaves null in the static and is not tried again; each later call then
    // raises below. Raising inside the initialiser instead would make every call retry.
    RefPtr<dwrite::IDWriteFactory> created;
    dwrite::DWriteCreateFactory(dwrite::DWRITE_FACTORY_TYPE_SHARED, created);
    return created;
  }();
  if (!factory) throw ESvgRcDWException("Cannot create D2D Write Factory.");
  return factory;
}

bool TSVGFontCollectionDWrite::GetSupported() {
  // Probes with an isolated factory, which is dropped at once, so asking does not create the
  // shared one. The answer is kept for the process.
  static const bool supported = [] {
    RefPtr<dwrite::IDWriteFactory> probe;
    return dwrite::SUCCEEDED(dwrite::DWriteCreateFactory(dwrite::DWRITE_FACTORY_TYPE_ISOLATED, probe));
  }();
  return supported;
}

RefPtr<dwrite::IDWriteFontCollection> TSVGFontCollectionDWrite::GetDWriteFontCollection() {
  if (!FFontCollection) {
    // Fetched once and then reused. The false tells DirectWrite not to check for newly installed
    // fonts first.
    CheckDWResult(GetSharedDWriteFactory()->GetSystemFontCollection(FFontCollection, false),
                  "FGetSystemFontCollection failed in TSVGContextD2D.GetFontCollection", true);
  }
  return FFontCollection;
}

// Looks the name up as given and, if that fails, once more as SVGFamilyNameStripped returns it.
// The family found carries the spelling that matched, not necessarily the one asked for. When
// nothing matches, the result is false and aFontFamily is null.
bool TSVGFontCollectionDWrite::SelectByFamilyName(const std::string& aFamilyName,
                                                  RefPtr<ISVGFontFamily>& aFontFamily) {
  aFontFamily = nullptr;
  RefPtr<dwrite::IDWriteFontCollection> collection = GetDWriteFontCollection();
  if (!collection) return false;
  std::string name = aFamilyName;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::u16string wide = platform::rtl::Utf8ToUtf16(name);
    uint32_t index = 0;
    bool exists = false;
    CheckDWResult(collection->FindFamilyName(wide.c_str(), &index, &exists),
                  "FindFamilyName failed in TSVGFontCollectionDWrite.SelectByFamilyName", true);
    if (exists) {
      RefPtr<dwrite::IDWriteFontFamily> family;
      CheckDWResult(collection->GetFontFamily(index, family),
                    "GetFontFamily failed in TSVGFontCollectionDWrite.SelectByFamilyName", true);
      aFontFamily = MakeRef<TSVGFontFamilyDWrite>(name, family.get());
      return true;
    }
    name = SVGFamilyNameStripped(name);
    if (name.empty()) return false;
  }
  return false;
}

void TSVGFontCollectionDWrite::GetFontFamilyNames(platform::rtl::TStringList& aList) {
  // Lists only a collection that has already been built; it does not build one, so before the
  // first lookup the list stays as it was.
  if (!FFontCollection) return;
  const uint32_t count = FFontCollection->GetFontFamilyCount();
  for (uint32_t i = 0; i < count; ++i) {
    RefPtr<dwrite::IDWriteFontFamily> family;
    RefPtr<dwrite::IDWriteLocalizedStrings> names;
    if (dwrite::FAILED(FFontCollection->GetFontFamily(i, family)) || !family ||
        dwrite::FAILED(family->GetFamilyNames(names)) || !names)
      continue;
    // Adds the name in each language the font provides, so one family can appear several times. A
    // family or name that cannot be read is passed over.
    for (uint32_t n = 0; n < names->GetCount(); ++n) {
      uint32_t length = 0;
      if (dwrite::FAILED(names->GetStringLength(n, &length))) continue;
      // The length excludes the terminator, but GetString needs room for it: "Arial" has length 5,
      // is read into 6 units and cut back to 5.
      std::u16string buffer(length + 1, u'\0');
      if (dwrite::FAILED(names->GetString(n, buffer.data(), length + 1))) continue;
      buffer.resize(length);
      aList.Add(platform::rtl::Utf16ToUtf8(buffer));
    }
  }
}

// The key is how the shared loader finds this collection again when the font system calls it. The
// loader is given a plain pointer to this object, so the destructor must withdraw it.
TSVGCustomFontCollectionDWrite::TSVGCustomFontCollectionDWrite() : FKey(TSVGFontLoader::Instance().NextKey()) {
  TSVGFontLoader::Instance().FontCollectionRegister(FKey, this);
}

TSVGCustomFontCollectionDWrite::~TSVGCustomFontCollectionDWrite() {
  TSVGFontLoader::Instance().FontCollectionUnregister(FKey);
  if (FDWriteFactory) {
    FDWriteFactory->UnregisterFontFileLoader(&TSVGFontLoader::Instance());
    FDWriteFactory->UnregisterFontCollectionLoader(&TSVGFontLoader::Instance());
  }
}

void TSVGCustomFontCollectionDWrite::Log(const std::string& aMessage) {
  if (OnLog) {
    OnLog(aMessage);
  } else {
    std::fprintf(stderr, "%s\n", aMessage.c_str());
  }
}

TSVGMimeType TSVGCustomFontCollectionDWrite::ConvertFontFile(platform::rtl::TStream& aSource,
                                                             TSFNTFontStream& aDestination) {
  // Also makes sure that the four signature bytes below can be read.
  if (aSource.GetSize() <= 4) return mtUnsupported;
  uint8_t head[4] = {};
  aSource.SetPosition(0);
  aSource.ReadBuffer(head, 4);
  aSource.SetPosition(0);
  // Plain fonts are copied unchanged. WOFF and WOFF2 are unpacked first and then judged by the
  // signature of the result, since the container does not show the kind: a WOFF file holding
  // "OTTO" data gives mtFontOtf.
  if (HasSignature(head, "\x00\x01\x00\x00") || HasSignature(head, "OTTO")) {
    aDestination.LoadFromStream(aSource);
    aDestination.SetPosition(0);
    return HasSignature(head, "OTTO") ? mtFontOtf : mtFontTtf;
  }
  const bool woff = HasSignature(head, "wOFF");
  if (!woff && !HasSignature(head, "wOF2")) return mtUnsupported;
  TSFNTFontStream source;
  source.LoadFromStream(aSource);
  source.SetPosition(0);
  if (woff) {
    WOFFReadHeader(source, aDestination);
  } else {
    WOFF2ReadHeader(source, aDestination);
  }
  aDestination.SetPosition(0);
  return SfntType(aDestination);
}

// The whole file is read into memory and closed before conversion starts. The memory stream is
// left at its end, which does no harm because ConvertFontFile rewinds it.
void TSVGCustomFontCollectionDWrite::LoadFromFile(const std::string& aFileName) {
  platform::rtl::TMemoryStream memory;
  try {
    platform::rtl::TFileStream file(aFileName, platform::rtl::fmOpenRead);
    memory.CopyFrom(file, 0);
  } catch (const Exception& e) {
    Log("Font file skipped: " + e.Message());
    return;
  }
  LoadFromStream(memory);
}

// Problems with a font are logged and the font is left out, so one bad file does not stop a
// document. The overload with a name notices this by the unchanged count.
void TSVGCustomFontCollectionDWrite::LoadFromStream(platform::rtl::TStream& aStream) {
  RefPtr<TSVGFontStreamDWrite> stream = MakeRef<TSVGFontStreamDWrite>();
  try {
    if (ConvertFontFile(aStream, stream->GetSFNTFontStream()) == mtUnsupported) {
      Log("Font file skipped: not a TrueType, OpenType, WOFF or WOFF2 font.");
      return;
    }
    if (!FontSystemReads(stream.get())) {
      Log("Font file skipped: the font data is damaged.");
      return;
    }
  } catch (const Exception& e) {
    Log("Font file skipped: " + e.Message());
    return;
  }
  // Conversion and checking run without the lock; it covers only the change to the list.
  std::lock_guard<std::mutex> lock(FLock);
  FFontFileStreamList.emplace_back(stream.get());
}

// Loads the font and then makes it findable under the document's name, by a renamed copy or,
// failing that, by an alias. True means a font was added, even if neither could be done.
bool TSVGCustomFontCollectionDWrite::LoadFromStream(platform::rtl::TStream& aStream,
                                                    const std::string& aFamilyName) {
  const int32_t before = GetCount();
  LoadFromStream(aStream);
  if (GetCount() == before) return false;
  if (aFamilyName.empty()) return true;
  // The new font sits at the old count: with 2 fonts before, it is item 2. The reference outlives
  // the temporary pointer because the list holds the stream too.
  TSFNTFontStream& sfnt = dynamic_cast<TSVGFontStreamDWrite&>(*GetItem(before)).GetSFNTFontStream();
  std::string stored;
  try {
    sfnt.SetPosition(0);
    TTrueTypeFont font(&sfnt, false);
    stored = font.GetFamilyName();
  } catch (const Exception& e) {
    Log("Font family name unreadable: " + e.Message());
  }
  // Reading the name moved the position, so the stream is rewound before it is copied.
  sfnt.SetPosition(0);
  // Fonts written for one document often share a family (or have none)
  // and differ only in the name the document gives them: a copy that
  // carries that name as its family is the font found under it, and only
  // the fonts loaded under that name are chosen from.
  RefPtr<TSVGFontStreamDWrite> renamed;
  // Case is ignored: a font stored as "Arial" and loaded as "arial" needs no copy. An unreadable
  // name is empty and so differs from a given one, which leads to a copy.
  if (AsciiLower(stored) != AsciiLower(aFamilyName)) {
    renamed = MakeRef<TSVGFontStreamDWrite>();
    try {
      // A copy the font system cannot read is dropped, and the alias below takes its place.
      if (!SFNTCopyWithFamilyName(sfnt, aFamilyName, renamed->GetSFNTFontStream()) ||
          !FontSystemReads(renamed.get()))
        renamed = nullptr;
    } catch (const Exception& e) {
      Log("Font not renamed: " + e.Message());
      renamed = nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(FLock);
  if (renamed) {
    // The original stays in the list beside the copy. No alias is needed, as the copy is listed
    // under the given name itself.
    FFontFileStreamList.emplace_back(renamed.get());
    return true;
  }
  if (stored.empty()) return true;
  // The family stored in the font is the name the font system lists it
  // under; the given name leads there.
  std::vector<std::string>& families = FAliases[AsciiLower(aFamilyName)];
  // Several files of one family may be loaded under one name; the stored family is noted once. A
  // font stored as "Foo" and loaded as "Body" gives "body" -> "Foo".
  for (const std::string& family : families)
    if (AsciiLower(family) == AsciiLower(stored)) return true;
  families.push_back(stored);
  return true;
}

bool TSVGCustomFontCollectionDWrite::SelectByFamilyName(const std::string& aFamilyName,
                                                        RefPtr<ISVGFontFamily>& aFontFamily) {
  std::vector<std::string> stored;
  {
    // The aliases are copied and the lock released before the lookup, which can build the
    // collection. The mutex is not recursive, so a call back to GetCount or GetItem during that
    // build would block forever.
    std::lock_guard<std::mutex> lock(FLock);
    const auto found = FAliases.find(AsciiLower(aFamilyName));
    if (found != FAliases.end()) stored = found->second;
  }
  // Aliases are tried in the order they were added; the name itself comes last, which also finds
  // renamed copies.
  for (const std::string& family : stored)
    if (TSVGFontCollectionDWrite::SelectByFamilyName(family, aFontFamily)) return true;
  return TSVGFontCollectionDWrite::SelectByFamilyName(aFamilyName, aFontFamily);
}

int32_t TSVGCustomFontCollectionDWrite::GetCount() {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int32_t>(FFontFileStreamList.size());
}

RefPtr<dwrite::IDWriteFontFileStream> TSVGCustomFontCollectionDWrite::GetItem(int32_t aIndex) {
  std::lock_guard<std::mutex> lock(FLock);
  // An index out of range gives null. Otherwise the caller gets a counted reference, which stays
  // valid after the lock is released.
  if (aIndex < 0 || static_cast<size_t>(aIndex) >= FFontFileStreamList.size()) return nullptr;
  return FFontFileStreamList[static_cast<size_t>(aIndex)];
}

// Drops the factory and the built collection but keeps the loaded fonts and aliases, so the next
// lookup builds a collection from the current list. Loading a font does not drop a collection that
// is already built. The loaders are unregistered while the factory is still held.
void TSVGCustomFontCollectionDWrite::Clear() {
  if (FDWriteFactory) {
    FDWriteFactory->UnregisterFontFileLoader(&TSVGFontLoader::Instance());
    FDWriteFactory->UnregisterFontCollectionLoader(&TSVGFontLoader::Instance());
  }
  FDWriteFactory = nullptr;
  FFontCollection = nullptr;
}

void TSVGCustomFontCollectionDWrite::CreateResources() {
  RefPtr<dwrite::IDWriteFactory> factory;
  // An isolated factory for each collection lets the one shared loader be registered with every
  // one of them; DirectWrite refuses to register the same loader twice with one factory.
  CheckDWResult(dwrite::DWriteCreateFactory(dwrite::DWRITE_FACTORY_TYPE_ISOLATED, factory),
                "Cannot create DWriteFactory.", true);
  CheckDWResult(factory->RegisterFontCollectionLoader(&TSVGFontLoader::Instance()),
                "RegisterFontCollectionLoader failed.", true);
  CheckDWResult(factory->RegisterFontFileLoader(&TSVGFontLoader::Instance()), "RegisterFontFileLoader failed.",
                true);
  // Stored last, so a raise above leaves the member null and nothing is unregistered later for a
  // half-prepared factory.
  FDWriteFactory = factory;
}

RefPtr<dwrite::IDWriteFontCollection> TSVGCustomFontCollectionDWrite::GetDWriteFontCollection() {
  if (!FDWriteFactory) CreateResources();
  if (!FFontCollection) {
    // Cleared before the build so that it tells only about this attempt; afterwards it selects the
    // more specific message for a font file that failed.
    FFontFileFailed = false;
    const dwrite::HRESULT hr =
        FDWriteFactory->CreateCustomFontCollection(&TSVGFontLoader::Instance(), &FKey, 4, FFontCollection);
    if (FFontFileFailed) CheckDWResult(hr, "Failed to create fontfile.", true);
    CheckDWResult(hr, "CreateCustomFontCollection failed in TSVGContextD2D.GetFontCollection", true);
  }
  return FFontCollection;
}

}  // namespace vekt
