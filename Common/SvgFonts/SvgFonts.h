#pragma once
// The SVG font elements: a font with its font-face, glyphs, missing glyph
// and kerning pairs, and the font-face description elements that can also
// point at another font, a web font file or an installed font.
//
// A font-face is a face like any platform face: the document's font
// matching finds it by family, and text layouts ask it to select glyphs,
// measure, kern and outline them. Glyph indices are positions among the
// font element's child nodes.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/Objects.h"

namespace vekt {

using platform::xml::IXMLNodeList;

class TSVGFontFace : public TSVGElement, public virtual ISVGFontFaceSVG {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  // ISVGFontDescriptor: style and weight default to "all".
  std::string GetFontFamily() override;
  TSVGFontStretch GetFontStretch() override;
  TSVGFontStyle GetFontStyle() override;
  TSVGFontVariant GetFontVariant() override;
  TSVGFontWeight GetFontWeight() override;
  std::string GetUnicodeRange() override;
  // ISVGFontFace: numbers default to 0, units per em to 1000.
  double GetAlphabetic() override { return NumberAttribute("alphabetic", 0); }
  double GetAscent() override { return NumberAttribute("ascent", 0); }
  double GetDescent() override { return NumberAttribute("descent", 0); }
  RefPtr<ISVGFont> GetFont() override;
  TSVGFontSize GetFontSize() override;
  std::string GetLocalName() override { return FLocalName; }
  double GetOverlinePosition() override { return NumberAttribute("overline-position", 0); }
  double GetOverlineThickness() override { return NumberAttribute("overline-thickness", 0); }
  double GetStrikethroughPosition() override { return NumberAttribute("strikethrough-position", 0); }
  double GetStrikethroughThickness() override { return NumberAttribute("strikethrough-thickness", 0); }
  double GetUnderlinePosition() override { return NumberAttribute("underline-position", 0); }
  double GetUnderlineThickness() override { return NumberAttribute("underline-thickness", 0); }
  double GetUnitsPerEM() override { return NumberAttribute("units-per-em", 1000); }
  double GetXHeight() override { return NumberAttribute("x-height", 0); }
  void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                  const TSVGMatrix& aMatrix) override;
  void GetMetrics(TSVGFontMetrics& aMetrics) override;
  bool GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) override;
  // (s, -s) with s = em size / units per em; (0, 0) for no positive units.
  TSVGPoint GetScaleFactor(double aFontEmSize) override;
  bool SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                    TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                    TSVGFloatArray& aAdvances) override;
  double HKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) override;
  double VKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) override;
  // ISVGFontFaceSVG
  RefPtr<ISVGGlyph> GetGlyph(int32_t aIndex) override;
  // The face this one stands for: itself without a font-face-src, else the
  // face of the font its first resolvable font-face-uri names; nothing for
  // an installed font (font-face-name), which marks the face as one.
  RefPtr<ISVGFontDescriptor> GetReferencedFontFace(ISVGRoot* aRoot) override;

  bool GetIsSystemFont() const { return FIsSystemFont; }
  void SetIsSystemFont(bool aValue) { FIsSystemFont = aValue; }
  void SetLocalName(const std::string& aValue) { FLocalName = aValue; }

 private:
  bool FIsSystemFont = false;
  std::string FLocalName;
};

class TSVGFontFaceSrc : public TSVGElement, public virtual ISVGFontFaceSrc {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
};

class TSVGFontFaceUri : public TSVGElement, public virtual ISVGFontFaceUri {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;
  // Hands the data of a file or data: href to the document's custom font
  // collection; a reference to an element does nothing here.
  void LoadFont(ISVGRoot* aRoot) override;
};

class TSVGFontFaceFormat : public TSVGElement, public virtual ISVGFontFaceFormat {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  std::string GetFormat() override { return GetAttribute("string"); }
  void SetFormat(const std::string& aValue) override { SetAttribute("string", aValue); }
};

class TSVGFontFaceName : public TSVGElement, public virtual ISVGFontFaceName {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  std::string GetFontFaceName() override { return GetAttribute("name"); }
  void SetFontFaceName(const std::string& aValue) override { SetAttribute("name", aValue); }
};

class TSVGKern : public TSVGElement, public virtual ISVGKern {
 public:
  using TSVGElement::TSVGElement;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  std::string GetG1() override { return GetAttribute("g1"); }
  std::string GetG2() override { return GetAttribute("g2"); }
  double GetK() override;
  std::string GetU1() override { return GetAttribute("u1"); }
  std::string GetU2() override { return GetAttribute("u2"); }
  void SetG1(const std::string& aValue) override { SetAttribute("g1", aValue); }
  void SetG2(const std::string& aValue) override { SetAttribute("g2", aValue); }
  void SetK(double aValue) override;
  void SetU1(const std::string& aValue) override { SetAttribute("u1", aValue); }
  void SetU2(const std::string& aValue) override { SetAttribute("u2", aValue); }

 protected:
  // Any change of a pair in the document changes the font's kerning
  // tables (typed attributes built on first read do not count).
  void AttributeNodeAdded(TXMLNode* aNode) override;
  void AttributeNodeRemoved(TXMLNode* aNode) override;
  void AttributeNodeChanged(TXMLNode* aNode) override;
};

class TSVGHKern : public TSVGKern, public virtual ISVGHKern {
 public:
  using TSVGKern::TSVGKern;
  void AfterConstruction() override;
};

class TSVGVKern : public TSVGKern, public virtual ISVGVKern {
 public:
  using TSVGKern::TSVGKern;
  void AfterConstruction() override;
};

// glyph and missing-glyph: an outline from "d" or child graphics.
class TSVGGlyph : public TSVGObject, public virtual ISVGGlyph {
 public:
  using TSVGObject::TSVGObject;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGGlyphArabicForm GetArabicForm() override;
  // The first code point of "unicode"; 0 when it is absent or empty.
  char32_t GetFirstChar() override;
  // The position among the font's child nodes; 0 outside a font.
  int32_t GetGlyphIndex() override;
  std::string GetGlyphName() override { return GetAttribute("glyph-name"); }
  // Advances and vertical metrics fall back to the font's, then to 0.
  double GetHorizAdvX() override;
  bool GetIsEmpty() override;
  bool GetIsMissing() override;
  TSVGGlyphOrientation GetOrientation() override;
  double GetVertAdvY() override;
  double GetVertOriginX() override;
  double GetVertOriginY() override;
  std::string GetUniCode() override { return GetAttribute("unicode"); }
  void GetMetrics(TSVGGlyphMetrics& aMetrics) override;
  // Parses "d" into the sink, every point transformed by aMatrix; a path
  // that stops parsing keeps what it drew up to the error.
  void AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) override;

  // The cell: (0, -ascent) to (horiz-adv-x, -descent) of the font's face.
  TSVGRect GetBoundsRect();
  void UpdateCTM(ISVGRoot* aRoot) override;
  // Fills and strokes the outline of "d" within the glyph cell.
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;
  // The graphics a glyph holds instead of (or beside) its outline.
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;

 protected:
  // Changes of the document's attributes (typed attributes built on first
  // read do not count).
  void AttributeNodeAdded(TXMLNode* aNode) override;
  void AttributeNodeRemoved(TXMLNode* aNode) override;
  void AttributeNodeChanged(TXMLNode* aNode) override;

 private:
  RefPtr<ISVGFont> ParentFont();
  void GlyphAttributeChanged(TXMLNode* aNode);

  RefPtr<ISVGPathData> FPathData;
};

// Kern indexes by key (a glyph name or one UTF-16 code unit), in the order
// the kerning elements come in the font.
class TSVGKernList {
 public:
  // Keys: the names of a comma-separated list.
  void AddNames(const std::string& aNames, int32_t aKernIndex);
  // Keys: every code unit of every range of a unicode-range text; at most
  // aBudget keys are added (the budget shrinks by what was added).
  void AddUnicodeRanges(const std::string& aRanges, int32_t aKernIndex, int64_t& aBudget);
  const std::vector<int32_t>* GetKernIndex(const std::u16string& aKey) const;

 private:
  std::unordered_map<std::u16string, std::vector<int32_t>> FItems;
};

class TSVGFont : public TSVGElement, public virtual ISVGFont {
 public:
  // A font expands the unicode ranges of its kerning pairs into at most
  // this many keys in all, so a hostile font cannot exhaust memory.
  static constexpr int64_t kMaxKernKeys = 1 << 20;

  using TSVGElement::TSVGElement;
  ~TSVGFont() override;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  RefPtr<ISVGFontFaceSVG> GetFontFace() override;
  double GetHorizAdvX() override { return NumberAttribute("horiz-adv-x", 0); }
  double GetHorizOriginX() override { return NumberAttribute("horiz-origin-x", 0); }
  double GetHorizOriginY() override { return NumberAttribute("horiz-origin-y", 0); }
  RefPtr<ISVGGlyph> GetMissingGlyph() override;
  // Without a font-face the face's defaults apply: units per em 1000,
  // ascent 0.
  double GetVertAdvY() override;
  double GetVertOriginX() override;
  double GetVertOriginY() override;
  void SetFontFace(ISVGFontFaceSVG* aValue) override { FWFontFace = aValue; }
  void SetHorizAdvX(double aValue) override;
  void SetHorizOriginX(double aValue) override;
  void SetHorizOriginY(double aValue) override;
  void SetMissingGlyph(ISVGGlyph* aValue) override { FMissingGlyph = aValue; }
  void SetVertAdvY(double aValue) override;
  void SetVertOriginX(double aValue) override;
  void SetVertOriginY(double aValue) override;
  void GlyphAdd(ISVGGlyph* aGlyph) override;
  void GlyphRemove(ISVGGlyph* aGlyph) override;
  // The first glyph in document order with that glyph-name.
  RefPtr<ISVGGlyph> FindGlyphID(const std::string& aID) override;
  // The first glyph filed under the first character whose unicode equals
  // aUniCode.
  RefPtr<ISVGGlyph> FindGlyphUniCode(const std::string& aUniCode) override;
  // Per position the longest glyph whose unicode matches the text there
  // (case-sensitively; a later glyph wins a tie), else the missing glyph,
  // else no glyph (cluster entry -1). Advances are in font units, reduced
  // by the kerning with the next glyph.
  bool SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                    TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                    TSVGFloatArray& aAdvances) override;
  double HKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) override;
  double VKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) override;
  double HKern(ISVGGlyph* aGlyphL, ISVGGlyph* aGlyphR);
  double VKern(ISVGGlyph* aGlyphL, ISVGGlyph* aGlyphR);

  void CreateLookups();
  void ClearLookups();
  bool GetLookupsCreated() const { return FLookupsCreated; }

 protected:
  void ChildAdded(TXMLNode* aNode) override;
  void ChildRemoved(TXMLNode* aNode) override;

 private:
  struct TGlyphEntry {
    ISVGGlyph* Glyph;
    std::u16string UniCode;
    int32_t Index;
  };
  // A unicode text with its hash (see Font.cpp), which a text position
  // yields for any length in constant time.
  struct TUniCodeKey {
    std::u16string_view Text;
    uint64_t Hash;
    bool operator==(const TUniCodeKey& aOther) const { return Hash == aOther.Hash && Text == aOther.Text; }
  };
  struct TUniCodeKeyHash {
    size_t operator()(const TUniCodeKey& aKey) const { return static_cast<size_t>(aKey.Hash); }
  };
  struct TKernTables {
    std::vector<double> K;
    TSVGKernList NameLeft;
    TSVGKernList NameRight;
    TSVGKernList UnicodeLeft;
    TSVGKernList UnicodeRight;
  };

  void EnsureLookups();
  void EnsureSelectionIndex();
  RefPtr<ISVGGlyph> GlyphAt(int32_t aIndex);
  double Kern(const TKernTables& aTables, ISVGGlyph* aGlyphL, ISVGGlyph* aGlyphR);
  std::vector<int32_t> KernIndexes(const TSVGKernList& aNames, const TSVGKernList& aUnicodes,
                                   ISVGGlyph* aGlyph);

  ISVGFontFaceSVG* FWFontFace = nullptr;
  bool FLookupsCreated = false;
  // Glyphs by the first UTF-16 code unit of their unicode, in child order.
  std::unordered_map<char16_t, std::vector<TGlyphEntry>> FCharGlyphList;
  std::unordered_set<ISVGGlyph*> FFiledGlyphs;
  // Built from FCharGlyphList when a selection needs it: each distinct
  // unicode with the glyph that wins it (the last filed), and per first
  // code unit the distinct unicode lengths, longest first. Selection then
  // tries one lookup per length instead of comparing every glyph.
  bool FSelectionIndexValid = false;
  std::unordered_map<TUniCodeKey, const TGlyphEntry*, TUniCodeKeyHash> FGlyphByUniCode;
  std::unordered_map<char16_t, std::vector<size_t>> FUniCodeLengths;
  size_t FLongestUniCode = 0;
  std::unordered_map<ISVGGlyph*, int32_t> FGlyphIndexes;
  RefPtr<ISVGGlyph> FMissingGlyph;
  TKernTables FHKern;
  TKernTables FVKern;
};

// Binds font, font-face, font-face-src, font-face-uri, font-face-format,
// font-face-name, glyph, missing-glyph, hkern and vkern of the SVG
// namespace to their classes; called once by RegisterVektElements.
void RegisterSvgFontElements();

}  // namespace vekt
