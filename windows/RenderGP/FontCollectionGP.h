#pragma once
// Web fonts for GDI+ text: a private collection of the GDI engine whose
// fonts also go into a GDI+ private font collection, so the GDI+ context
// draws a document's own fonts as text.

#include <memory>

#include "platform/gdi/GdiPlusText.h"
#include "windows/FontGDI/FontGDI.h"

namespace vekt {

namespace gdiplus = platform::gdi::gdiplus;

inline constexpr char IID_ISVGCustomFontCollectionGDIP[] = "{C4E2A7D9-3B61-4F0E-8D25-71A9E6B0F3C8}";

struct ISVGCustomFontCollectionGDIP : virtual IInterface {
  virtual gdiplus::PrivateFontCollection* GetGPCollection() = 0;
  // A GDI+ font of aEmSize points for the face's family, style and weight
  // (bold from 600 up); false when no GDI+ family has the face's name.
  virtual bool SelectFont(ISVGFontFace* aFontFace, std::unique_ptr<gdiplus::Font>& aFont, double aEmSize) = 0;
};

class TSVGCustomFontCollectionGDIP : public TSVGCustomFontCollectionGDI, public virtual ISVGCustomFontCollectionGDIP {
 public:
  gdiplus::PrivateFontCollection* GetGPCollection() override;
  bool SelectFont(ISVGFontFace* aFontFace, std::unique_ptr<gdiplus::Font>& aFont, double aEmSize) override;
  // GDI+ families first, then the GDI collection's own.
  bool SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) override;

 protected:
  // The file or data this load added to GDI goes to GDI+ as well; when
  // GDI+ refuses it, that one GDI entry is removed and the load answers
  // mtUnsupported.
  TSVGMimeType DoLoadFromFile(const std::string& aFileName, std::string& aFontName) override;
  TSVGMimeType DoLoadFromStream(platform::rtl::TStream& aStream, std::string& aFontName) override;

 private:
  // The GDI+ family named aName without regard to case, or none.
  bool FindFamily(const std::string& aName, gdiplus::FontFamily& aFamily);
  // Takes back the entry a load added when GDI+ refuses its font.
  TSVGMimeType Refused(size_t aEntryCount, std::string& aFontName);

  std::unique_ptr<gdiplus::PrivateFontCollection> FGPCollection;
};

}  // namespace vekt
