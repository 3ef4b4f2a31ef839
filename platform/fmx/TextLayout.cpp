/*
 * Picks a font face and glyph for each character and turns a line of text into widths, kerning and
 * path outlines. Text is decoded to characters, TFontFaceSet maps them to glyphs and caches the
 * faces it opens, and the layout loads those glyphs unscaled and scales them by font size over
 * units per em. FreeType then feeds each outline to callbacks that append to a TPathData. Opening
 * and closing a face happens under the library's lock, using one under the face's own lock.
 */
#include "platform/fmx/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <harfbuzz/hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/fontcore/FontCore.h"
#include "platform/fontcore/Shaping.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::fmx {

namespace {

using fontcore::TFontConfig;
using fontcore::TFreeTypeLibrary;
using rtl::MakeRef;
using rtl::RefPtr;

// The process's FreeType library and fontconfig configuration, made on
// first use and shared by every font.
struct TFontSystem {
  RefPtr<TFreeTypeLibrary> Library = MakeRef<TFreeTypeLibrary>();
  RefPtr<TFontConfig> Config = MakeRef<TFontConfig>();
};

TFontSystem& FontSystem() {
  static TFontSystem system;
  return system;
}

constexpr std::array<const char*, 5> kGenericFamilies = {"serif", "sans-serif", "monospace", "cursive", "fantasy"};

bool IsGeneric(const std::string& aFamily) {
  std::string lower = aFamily;
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of a
  // non-ASCII name can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(kGenericFamilies.begin(), kGenericFamilies.end(), lower) != kGenericFamilies.end();
}

// The pattern of a request: family, weight and slant, and a character the
// face must hold when aChar is not 0.
FcPattern* Request(const std::string& aFamily, TFontStyles aStyle, char32_t aChar) {
  FcPattern* p = FcPatternCreate();
  if (!aFamily.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(aFamily.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, (aStyle & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, (aStyle & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // This is a preference in the match, not a filter, so Open still checks that the face it gets is
  // scalable.
  FcPatternAddBool(p, FC_OUTLINE, FcTrue);
  if (aChar != 0) {
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, aChar);
    FcPatternAddCharSet(p, FC_CHARSET, chars);
    // The pattern holds its own reference to the set, so this one can go at once.
    FcCharSetDestroy(chars);
  }
  return p;
}

}  // namespace

// A FreeType face with its own lock; glyphs load one at a time.
struct TFace {
  FT_Face Face = nullptr;
  std::string Path;
  int Index = 0;
  // The shaping font over the same file, made on first use (under Lock).
  hb_font_t* Hb = nullptr;
  // Loading a glyph overwrites the face's single glyph slot, so the load and the reading of its
  // result must happen under one hold of this lock.
  std::mutex Lock;
  ~TFace() {
    if (Hb) hb_font_destroy(Hb);
    // Open drops a failed face while it holds the library lock. With Face null the destructor
    // returns here and does not ask for that lock again.
    if (!Face) return;
    std::lock_guard lock(FontSystem().Library->Lock());
    FT_Done_Face(Face);
  }
};

class TFontFaceSet {
 public:
  TFontFaceSet(const std::string& aFamily, TFontStyles aStyle) : FFamily(aFamily), FStyle(aStyle) {
    // Opened in the body because Open uses FByFile, which is declared after FPrimary and would not
    // yet be constructed in the initialiser list.
    FPrimary = Open(0);
  }

  // The face for the character: the primary one when it has the glyph, else
  // the face fontconfig finds for the character (null when none).
  TFace* FaceFor(char32_t aChar, FT_UInt& aGlyph) {
    if (FPrimary) {
      // This lock must end with the block: the fallback below can turn out to be the primary face,
      // and std::mutex cannot be locked twice by one thread.
      std::lock_guard lock(FPrimary->Lock);
      aGlyph = FT_Get_Char_Index(FPrimary->Face, aChar);
      if (aGlyph != 0) return FPrimary.get();
    }
    auto it = FFallbacks.find(aChar);
    // A failed search is stored as null, so fontconfig is asked once per character.
    if (it == FFallbacks.end()) it = FFallbacks.emplace(aChar, Open(aChar)).first;
    // Without a fallback the primary face stands in. The glyph may then be 0, the font's
    // missing-glyph shape, which Kerning tests for.
    TFace* face = it->second ? it->second.get() : FPrimary.get();
    if (!face) return nullptr;
    std::lock_guard lock(face->Lock);
    aGlyph = FT_Get_Char_Index(face->Face, aChar);
    return face;
  }

 // The kerning of the pair in font units, as the face's shaping gives it:
  // 0 when the characters come from different faces or form a ligature.
  double Kerning(char32_t aLeft, char32_t aRight, double& aUnitsPerEm) {
    FT_UInt left = 0, right = 0;
    TFace* face = FaceFor(aLeft, left);
    // FaceFor takes the face locks itself, so both lookups must be done before the lock below is
    // taken.
    if (!face || left == 0 || FaceFor(aRight, right) != face || right == 0) return 0;
    std::lock_guard lock(face->Lock);
    aUnitsPerEm = face->Face->units_per_EM > 0 ? face->Face->units_per_EM : 1000;
    // Each HarfBuzz object keeps a reference to the one it is made from, so the blob and face
    // references are released here and destroying the font later frees the whole chain.
    if (!face->Hb) {
      hb_blob_t* blob = hb_blob_create_from_file(face->Path.c_str());
      hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(face->Index));
      hb_blob_destroy(blob);
      face->Hb = hb_font_create(hbFace);
      hb_face_destroy(hbFace);
      // A scale of one em makes the advances come out in font units, as aUnitsPerEm promises the
      // caller.
      hb_font_set_scale(face->Hb, static_cast<int>(aUnitsPerEm), static_cast<int>(aUnitsPerEm));
    }
    if (!FBuffer) FBuffer = hb_buffer_create();
    std::u16string pair;
    rtl::Utf16Append(pair, aLeft);
    rtl::Utf16Append(pair, aRight);
    fontcore::TShapedGlyphs shaped;
    fontcore::ShapeLogical(face->Hb, FBuffer, pair, 0, static_cast<uint32_t>(pair.size()), 0, false, nullptr, shaped);
    if (shaped.Glyphs.size() != 2) return 0;
    // The shaped advance less the plain one is what the right character changed: 1100 against 1200
    // gives -100.
    return shaped.Advances[0] - hb_font_get_glyph_h_advance(face->Hb, shaped.Glyphs[0]);
  }

  ~TFontFaceSet() {
    if (FBuffer) hb_buffer_destroy(FBuffer);
  }

 private:
  std::shared_ptr<TFace> Open(char32_t aChar) {
    FcConfig* config = FontSystem().Config->Handle();
    if (!config || !FontSystem().Library->Valid()) return nullptr;
    FcPattern* request = Request(FFamily, FStyle, aChar);
    // Fontconfig needs both substitutions before a match: the first applies the configured aliases
    // and rules, the second fills in the defaults.
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result;
    FcPattern* match = FcFontMatch(config, request, &result);
    FcPatternDestroy(request);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    std::shared_ptr<TFace> face;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The file name belongs to the match pattern, so it is copied before that pattern is
      // destroyed.
      const std::string path = reinterpret_cast<const char*>(file);
      // The index is part of the key because a collection file holds several faces. Characters
      // served by one file share one TFace, which lets Kerning compare faces by pointer.
      auto found = FByFile.find(path + "#" + std::to_string(index));
      if (found != FByFile.end()) {
        face = found->second;
      } else {
        face = std::make_shared<TFace>();
        face->Path = path;
        face->Index = index;
        std::lock_guard lock(FontSystem().Library->Lock());
        if (FT_New_Face(FontSystem().Library->Handle(), path.c_str(), index, &face->Face) != 0) {
          face->Face = nullptr;
          face.reset();
        } else if (!FT_IS_SCALABLE(face->Face)) {
          // Freed here, under the lock the face's destructor would take.
          FT_Done_Face(face->Face);
          face->Face = nullptr;
          face.reset();
        }
        // A file that could not be used is stored as null and is not opened again.
        FByFile.emplace(path + "#" + std::to_string(index), face);
      }
    }
    FcPatternDestroy(match);
    return face;
  }

  std::string FFamily;
  TFontStyles FStyle;
  std::shared_ptr<TFace> FPrimary;
  std::unordered_map<char32_t, std::shared_ptr<TFace>> FFallbacks;
  std::unordered_map<std::string, std::shared_ptr<TFace>> FByFile;
  hb_buffer_t* FBuffer = nullptr;
};

// A size that is NaN, infinite, zero or negative becomes 12, so scaling by it stays finite and
// positive.
TFont::TFont(std::string aFamily, float aSize, TFontStyles aStyle)
    : FFamily(std::move(aFamily)), FSize(std::isfinite(aSize) && aSize > 0 ? aSize : 12), FStyle(aStyle) {}

// Defined here, where TFontFaceSet is complete, as the unique_ptr needs in order to delete it.
TFont::~TFont() = default;

TFontFaceSet& TFont::Faces() {
  if (!FFaces) FFaces = std::make_unique<TFontFaceSet>(FFamily, FStyle);
  return *FFaces;
}

float TFont::Kerning(char32_t aLeft, char32_t aRight) {
  double unitsPerEm = 1000;
  const double kerning = Faces().Kerning(aLeft, aRight, unitsPerEm);
  // Font units to pixels: -100 at size 20 with 2000 units per em is -1 pixel.
  return static_cast<float>(kerning * FSize / unitsPerEm);
}

bool TFont::FamilyInstalled(const std::string& aFamily) {
  if (aFamily.empty()) return false;
  if (IsGeneric(aFamily)) return true;
  FcConfig* config = FontSystem().Config->Handle();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(aFamily.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Listing returns only fonts that fit the pattern, whereas a match would settle for the nearest
  // font and hide a missing family.
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

namespace {

// One glyph of a laid-out line: its face (locked by the caller) and index.
struct TGlyphRef {
  TFace* Face = nullptr;
  FT_UInt Glyph = 0;
};

std::vector<TGlyphRef> Glyphs(TFontFaceSet& aFaces, const std::u16string& aText) {
  std::vector<TGlyphRef> glyphs;
  for (size_t pos = 0; pos < aText.size();) {
    // The decoder moves pos past the character, by two units for a surrogate pair, so the loop has
    // no step of its own.
    const char32_t c = rtl::Utf16Decode(aText, pos);
    TGlyphRef ref;
    ref.Face = aFaces.FaceFor(c, ref.Glyph);
    // A character with no face at all is dropped and takes no width. The pointers kept here stay
    // valid while the face set lives, since it never removes a face.
    if (ref.Face) glyphs.push_back(ref);
  }
  return glyphs;
}

// The advance in pixels at aSize.
float Advance(const TGlyphRef& aRef, float aSize) {
  std::lock_guard lock(aRef.Face->Lock);
  FT_Face face = aRef.Face->Face;
  if (FT_Load_Glyph(face, aRef.Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
  // An advance of 1024 units in a 2048-unit em at size 16 is 8 pixels.
  return float(face->glyph->advance.x) * aSize / float(face->units_per_EM > 0 ? face->units_per_EM : 1000);
}

// Writes outline points (font units, y up) into the path at the pen.
struct TOutlineWriter {
  TPathData* Path;
  double Scale, X, Y;
  TPointF Last;
  bool Open = false;
  // Font y grows upwards and path y downwards, hence the minus: with Y = 30 and Scale = 0.01, a
  // point 700 units high lands at 23.
  TPointF Map(const FT_Vector* v) const { return {float(X + v->x * Scale), float(Y - v->y * Scale)}; }
};

int OutlineMove(const FT_Vector* aTo, void* aUser) {
  auto* w = static_cast<TOutlineWriter*>(aUser);
  // FreeType sends no close call, so each new contour closes the one before, and ConvertToPath
  // closes the last.
  if (w->Open) w->Path->ClosePath();
  w->Last = w->Map(aTo);
  w->Path->MoveTo(w->Last);
  w->Open = true;
  return 0;
}

int OutlineLine(const FT_Vector* aTo, void* aUser) {
  auto* w = static_cast<TOutlineWriter*>(aUser);
  w->Last = w->Map(aTo);
  w->Path->LineTo(w->Last);
  return 0;
}

int OutlineConic(const FT_Vector* aControl, const FT_Vector* aTo, void* aUser) {
  auto* w = static_cast<TOutlineWriter*>(aUser);
  const TPointF c = w->Map(aControl), e = w->Map(aTo), s = w->Last;
  // A quadratic becomes a cubic whose controls lie two thirds of the way from each end to the
  // single control. From (0, 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2).
  w->Path->CurveTo({s.X + 2.0f / 3 * (c.X - s.X), s.Y + 2.0f / 3 * (c.Y - s.Y)},
                   {e.X + 2.0f / 3 * (c.X - e.X), e.Y + 2.0f / 3 * (c.Y - e.Y)}, e);
  w->Last = e;
  return 0;
}

int OutlineCubic(const FT_Vector* aC1, const FT_Vector* aC2, const FT_Vector* aTo, void* aUser) {
  auto* w = static_cast<TOutlineWriter*>(aUser);
  w->Last = w->Map(aTo);
  w->Path->CurveTo(w->Map(aC1), w->Map(aC2), w->Last);
  return 0;
}

}  // namespace

float TTextLayout::TextWidth() {
  float width = 0;
  // Kerning is not added here or in ConvertToPath, so the measured width agrees with the pen's
  // travel.
  for (const TGlyphRef& g : Glyphs(FFont.Faces(), Text)) width += Advance(g, FFont.Size());
  return width;
}

float TTextLayout::TextHeight() const noexcept { return FFont.Size(); }

float TTextLayout::LineLeft(float aWidth) const noexcept {
  // With left edge 10, width limit 100 and a line of 40, centred text starts at 40 and trailing
  // text at 70. A line wider than the limit starts left of TopLeft. Both cases need a real
  // MaxSize, since the default of 1e9 would push the line far away.
  switch (HorizontalAlign) {
    case TTextAlign::Center:
      return TopLeft.X + (MaxSize.X - aWidth) / 2;
    case TTextAlign::Trailing:
      return TopLeft.X + MaxSize.X - aWidth;
    default:
      return TopLeft.X;
  }
}

void TTextLayout::ConvertToPath(TPathData& aPath) {
  const std::vector<TGlyphRef> glyphs = Glyphs(FFont.Faces(), Text);
  const float size = FFont.Size();
  std::vector<float> advances;
  float width = 0;
  // All advances are measured first because the starting pen position depends on the total width.
  // It also keeps Advance, which locks the face, out of the drawing loop, where that lock is
  // already held.
  for (const TGlyphRef& g : glyphs) width += advances.emplace_back(Advance(g, size));
  const float top = VerticalAlign == TTextAlign::Center     ? TopLeft.Y + (MaxSize.Y - size) / 2
                    : VerticalAlign == TTextAlign::Trailing ? TopLeft.Y + MaxSize.Y - size
                                                            : TopLeft.Y;
  double pen = LineLeft(width);
  static const FT_Outline_Funcs funcs = {OutlineMove, OutlineLine, OutlineConic, OutlineCubic, 0, 0};
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TGlyphRef& g = glyphs[i];
    std::lock_guard lock(g.Face->Lock);
    FT_Face face = g.Face->Face;
    // A glyph that fails to load or has no outline draws nothing, but the pen still moves on by
    // its advance.
    if (FT_Load_Glyph(face, g.Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      TOutlineWriter writer{&aPath, double(size) / (face->units_per_EM > 0 ? face->units_per_EM : 1000), pen,
                            double(top) + size, {}, false};
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer);
      // A space has no contours, so nothing was opened and nothing is closed.
      if (writer.Open) aPath.ClosePath();
    }
    pen += advances[i];
  }
}

}  // namespace vekt::platform::fmx
