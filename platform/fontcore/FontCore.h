#pragma once
// What the font stand-ins share over FreeType and fontconfig: the library
// handles, the metrics of a face as the font files give them, and its
// family names.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Interface.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _FcConfig FcConfig;
typedef struct _FcPattern FcPattern;

namespace vekt::platform::fontcore {

// A FreeType library. Creating and freeing faces is serialised on it; the
// library lives until the last face made from it is gone.
class TFreeTypeLibrary : public rtl::TInterfacedObject {
 public:
  TFreeTypeLibrary();
  ~TFreeTypeLibrary() override;
  bool Valid() const { return FLibrary != nullptr; }
  FT_Library Handle() const { return FLibrary; }
  std::mutex& Lock() { return FLock; }

 private:
  FT_Library FLibrary = nullptr;
  std::mutex FLock;
};

// A fontconfig configuration with its font list, read on first use: owners
// that only serve fonts of their own never scan the installed fonts.
class TFontConfig : public rtl::TInterfacedObject {
 public:
  ~TFontConfig() override;
  // Null when no configuration can be loaded.
  FcConfig* Handle();

 private:
  std::once_flag FLoaded;
  FcConfig* FConfig = nullptr;
};

// A number property of a fontconfig pattern, or aDefault.
double PatternNumber(FcPattern* aPattern, const char* aObject, double aDefault);
// Whether fontconfig lists the font as an outline font in an sfnt format.
bool IsOutlineSfnt(FcPattern* aPattern);

// Face metrics in font units, y up, with the defaults fonts that lack a
// table get: every font engine reports these same numbers.
struct TFaceMetrics {
  uint16_t UnitsPerEm = 1000;
  uint16_t Ascent = 0;
  uint16_t Descent = 0;  // positive below the baseline
  int16_t LineGap = 0;
  uint16_t CapHeight = 0;
  uint16_t XHeight = 0;
  int16_t UnderlinePosition = 0;  // negative below the baseline
  uint16_t UnderlineThickness = 0;
  int16_t StrikethroughPosition = 0;
  uint16_t StrikethroughThickness = 0;
};

TFaceMetrics ReadFaceMetrics(FT_Face aFace);

// The typographic family name and the family name (when they differ),
// English Windows names first; FreeType's name when the font has none.
std::vector<std::u16string> SfntFamilyNames(FT_Face aFace);

// ASCII letters in lower case: family names compare without case.
std::u16string FoldCase(std::u16string_view aText);

}  // namespace vekt::platform::fontcore
