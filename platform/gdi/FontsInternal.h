#pragma once
// The objects behind font handles and device contexts, shared by the font
// and script units of platform/gdi only.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fontcore/FontCore.h"
#include "platform/gdi/Fonts.h"

typedef struct hb_font_t hb_font_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace vekt::platform::gdi {

using rtl::RefPtr;

// One face of font data held in memory: FreeType for metrics, outlines and
// tables (serialised on Lock), HarfBuzz for shaping (immutable, shared).
class TFaceData : public rtl::TInterfacedObject {
 public:
  // Null when the data holds no scalable sfnt face at aIndex.
  static RefPtr<TFaceData> Create(fontcore::TFreeTypeLibrary* aLibrary,
                                  std::shared_ptr<const std::vector<uint8_t>> aData, uint32_t aIndex);
  ~TFaceData() override;

  FT_Face Face() const { return FFace; }
  hb_font_t* HbFont() const { return FHbFont; }
  std::mutex& Lock() { return FLock; }
  const fontcore::TFaceMetrics& Metrics() const { return FMetrics; }
  // The family name GDI reports, at most 31 units.
  const std::u16string& FamilyName() const { return FFamilyName; }
  const std::vector<std::u16string>& FamilyNames() const { return FFamilyNames; }
  LONG Weight() const { return FWeight; }
  bool Italic() const { return FItalic; }
  LONG WidthClass() const { return FWidthClass; }
  uint32_t FaceCount() const { return FFaceCount; }
  bool IsCff() const { return FCff; }
  // The kern table's pairs by character, amounts in font units, read on
  // first use; call with Lock held.
  const std::vector<KERNINGPAIR>& KerningPairs();
  // Whether any of its family names is aName, without regard to case.
  bool HasFamily(std::u16string_view aName) const;
  // The face for cairo's text drawing, made once: a FreeType face of its
  // own over the same data, so cairo never shares FFace with the callers
  // of Lock. Null when it cannot be made.
  cairo_font_face_t* CairoFace();

 private:
  TFaceData() = default;

  RefPtr<fontcore::TFreeTypeLibrary> FLibrary;
  std::shared_ptr<const std::vector<uint8_t>> FData;
  FT_Face FFace = nullptr;
  hb_font_t* FHbFont = nullptr;
  std::mutex FLock;
  uint32_t FIndex = 0;
  std::once_flag FCairoMade;
  cairo_font_face_t* FCairoFace = nullptr;
  fontcore::TFaceMetrics FMetrics;
  std::u16string FFamilyName;
  std::vector<std::u16string> FFamilyNames;
  LONG FWeight = FW_NORMAL;
  bool FItalic = false;
  LONG FWidthClass = 5;
  uint32_t FFaceCount = 1;
  bool FCff = false;
  bool FKerningRead = false;
  std::vector<KERNINGPAIR> FKerningPairs;
};

struct TGdiObject {
  virtual ~TGdiObject() = default;
  bool Stock = false;
  int Selected = 0;
};

// A logical font, mapped to a face when created.
struct TGdiFont : TGdiObject {
  LOGFONTW LogFont;
  RefPtr<TFaceData> Face;
  // Pixels per em, and pixels per font unit.
  double EmSize = 0;
  double Scale = 0;

  LONG Round(double aUnits) const;
};

struct TDeviceContext {
  cairo_surface_t* Surface = nullptr;
  TGdiFont* Font = nullptr;
  int GraphicsMode = GM_COMPATIBLE;
};

// The font selected into a device context, or null.
TGdiFont* SelectedFont(HDC aDC);

}  // namespace vekt::platform::gdi
