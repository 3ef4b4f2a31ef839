/*
 * Passes fonts that the GDI collection has loaded on to a GDI+ private collection, and finds them
 * there again by family name. A load runs the inherited GDI load first and goes to GDI+ only if
 * that added exactly one entry; Refused takes the entry back if GDI+ declines, so the two
 * collections stay in step. SelectFont and SelectByFamilyName both search through FindFamily,
 * which reads the collection that GetGPCollection creates on first use.
 */
#include "windows/RenderGP/FontCollectionGP.h"

#include "Common/Core/StringUtils.h"
#include "Common/FontFiles/SFNTFontStream.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

gdiplus::PrivateFontCollection* TSVGCustomFontCollectionGDIP::GetGPCollection() {
  if (!FGPCollection) FGPCollection = std::make_unique<gdiplus::PrivateFontCollection>();
  return FGPCollection.get();
}

TSVGMimeType TSVGCustomFontCollectionGDIP::Refused(size_t aEntryCount, std::string& aFontName) {
  // With aEntryCount 2 and three entries now, index 2 goes; if nothing was added, earlier fonts
  // stay.
  if (Entries().size() > aEntryCount) RemoveEntry(Entries().size() - 1);
  aFontName.clear();
  return mtUnsupported;
}

TSVGMimeType TSVGCustomFontCollectionGDIP::DoLoadFromFile(const std::string& aFileName, std::string& aFontName) {
  const size_t before = Entries().size();
  const TSVGMimeType type = TSVGCustomFontCollectionGDI::DoLoadFromFile(aFileName, aFontName);
  if ((type != mtFontTtf && type != mtFontOtf) || Entries().size() != before + 1) return type;
  // The entry's file is the sfnt GDI took (a converted copy for WOFF).
  const std::u16string file = platform::rtl::Utf8ToUtf16(Entries().back().Filename);
  if (GetGPCollection()->AddFontFile(file.c_str()) != gdiplus::Ok) return Refused(before, aFontName);
  return type;
}

TSVGMimeType TSVGCustomFontCollectionGDIP::DoLoadFromStream(platform::rtl::TStream& aStream, std::string& aFontName) {
  const size_t before = Entries().size();
  TSVGMimeType type = TSVGCustomFontCollectionGDI::DoLoadFromStream(aStream, aFontName);
  if (type != mtUnsupported && Entries().size() == before + 1) {
    // The GDI load has already read from the stream, so the conversion has to start over from the
    // beginning.
    aStream.SetPosition(0);
    TSFNTFontStream sfnt;
    if (ConvertFontFile(aStream, sfnt) == mtUnsupported ||
        GetGPCollection()->AddMemoryFont(sfnt.Memory(), static_cast<int32_t>(sfnt.Size())) != gdiplus::Ok) {
      type = Refused(before, aFontName);
    }
  }
  aStream.SetPosition(0);
  return type;
}

bool TSVGCustomFontCollectionGDIP::FindFamily(const std::string& aName, gdiplus::FontFamily& aFamily) {
  // Reads the member directly, so a mere lookup does not create an empty collection.
  if (!FGPCollection) return false;
  const int32_t count = FGPCollection->GetFamilyCount();
  std::vector<gdiplus::FontFamily> families(static_cast<size_t>(count));
  int32_t found = 0;
  FGPCollection->GetFamilies(count, families.data(), &found);
  for (int32_t i = 0; i < found; ++i) {
    if (!SameTextNoCase(platform::rtl::Utf16ToUtf8(families[static_cast<size_t>(i)].Name()), aName)) continue;
    aFamily = families[static_cast<size_t>(i)];
    return true;
  }
  return false;
}

bool TSVGCustomFontCollectionGDIP::SelectByFamilyName(const std::string& aFamilyName,
                                                      RefPtr<ISVGFontFamily>& aFontFamily) {
  // The family found here only proves that the name exists; the result carries the name as it was
  // asked for.
  gdiplus::FontFamily family;
  if (FindFamily(aFamilyName, family)) {
    aFontFamily = MakeRef<TSVGFontFamilyGDI>(this, aFamilyName);
    return true;
  }
  return TSVGCustomFontCollectionGDI::SelectByFamilyName(aFamilyName, aFontFamily);
}

bool TSVGCustomFontCollectionGDIP::SelectFont(ISVGFontFace* aFontFace, std::unique_ptr<gdiplus::Font>& aFont,
                                              double aEmSize) {
  // Cleared first so that every failure leaves null: CreateGPFont ignores the result and falls
  // back to the logical font when aFont is empty.
  aFont.reset();
  gdiplus::FontFamily family;
  if (!aFontFace || !FindFamily(aFontFace->GetFontFamily(), family)) return false;
  int32_t style = gdiplus::FontStyleRegular;
  if (aFontFace->GetFontStyle() == sfsItalic) style |= gdiplus::FontStyleItalic;
  // The styles combine: a GDI weight of 700 with sfsItalic asks for bold italic, while 500 adds no
  // bold.
  if (GDIFontWeight(aFontFace->GetFontWeight()) >= 600) style |= gdiplus::FontStyleBold;
  auto font = std::make_unique<gdiplus::Font>(&family, static_cast<gdiplus::REAL>(aEmSize), style);
  if (!font->IsAvailable()) return false;
  aFont = std::move(font);
  return true;
}

}  // namespace vekt
