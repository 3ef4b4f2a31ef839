#pragma once
// What a layout pass gathers from the text element and its tspan, tref and
// textPath descendants: one entry per element that takes part (with the
// style values and position lists the layout reads), and the document-order
// sequence of element beginnings, text nodes and element ends. The later
// steps of the pass, painting, hit testing and text to path all walk this
// sequence instead of the tree.

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/IntfElements.h"
#include "Common/TextElements/TextPathGeometry.h"

namespace vekt {


constexpr uint8_t kDecorationUnderline = 1;
constexpr uint8_t kDecorationOverline = 2;
constexpr uint8_t kDecorationLineThrough = 4;

// The resolved position lists of an element that gives any (user units;
// rotate in degrees).
struct TTextPositionLists {
  std::vector<double> X, Y, Dx, Dy, Rotate;
};

// The line of the parent's font an element's own baseline is aligned to
// (alignment-baseline); talBaseline for the alphabetic baseline and for
// values that name none.
enum TTextAlignment : uint8_t {
  talBaseline,
  talBeforeEdge,
  talMiddle,
  talCentral,
  talAfterEdge,
  talHanging,
  talMathematical
};

// A text holds one entry per tspan, so the entry keeps what most elements
// lack (position lists, a path) out of line.
struct TTextContentElement {
  ISVGElement* Element = nullptr;
  // Keeps a child element alive while the layout refers to it. The text
  // element itself is not held: it owns the cache that holds this list,
  // and a reference back to it would keep its whole document alive.
  RefPtr<ISVGElement> Held;
  TSVGElementType Type = elNone;
  // The characters of the element: [First, First + Count).
  int32_t First = 0;
  int32_t Count = 0;
  // Null when the element gives no position list.
  std::shared_ptr<const TTextPositionLists> Positions;
  bool HasTextLength = false;
  TSVGLengthAdjust LengthAdjust = laSpacing;
  double TextLength = 0;
  // A textPath whose path resolved.
  RefPtr<ISVGTextPath> Path;
  // The path flattened under its transform, and startOffset along it.
  std::shared_ptr<const TSVGTextPathGeometry> PathGeometry;
  double PathOffset = 0;
  // The element's computed style in this layout, which painting makes
  // current for its glyphs and decorations. Kept with the layout, not on the
  // element: a text shown through a use inherits that use's style, and each
  // place it is drawn has a cache of its own. Entries styled alike share one
  // record.
  std::shared_ptr<const TSVGStyleAttributeRec> Style;
  // Computed style values.
  TSVGWhiteSpace WhiteSpace = wsNormal;
  TSVGUnicodeBidi UnicodeBidi = ubNormal;
  TSVGDirection Direction = drLtr;
  TSVGTextAnchor TextAnchor = taStart;
  TSVGWritingMode WritingMode = wmLrTb;
  // Decorations as flags (kDecoration...): an element draws its own and
  // those of its ancestors.
  uint8_t Decorations = 0;
  // Per decoration (underline, overline, line-through): the element that
  // declared it, whose fill and stroke paint it.
  int32_t DecorationOwner[3] = {-1, -1, -1};
  std::string FontFamily;
  double FontSize = 12;
  TSVGFontStyle FontStyle = sfsNormal;
  TSVGFontWeight FontWeight = sfwNormal;
  TSVGFontStretch FontStretch = sfstNormal;
  double BaselineShift = 0;
  double LetterSpacing = 0;
  TTextAlignment Alignment = talBaseline;
  // The entry of the parent element; -1 for the text element.
  int32_t Parent = -1;

  // The position lists, empty where the element gives none.
  const std::vector<double>& X() const { return Lists().X; }
  const std::vector<double>& Y() const { return Lists().Y; }
  const std::vector<double>& Dx() const { return Lists().Dx; }
  const std::vector<double>& Dy() const { return Lists().Dy; }
  const std::vector<double>& Rotate() const { return Lists().Rotate; }

 private:
  const TTextPositionLists& Lists() const {
    static const TTextPositionLists kNone;
    return Positions ? *Positions : kNone;
  }
};

enum TTextContentItemKind : uint8_t { tciBegin, tciText, tciEnd };

struct TTextContentItem {
  TTextContentItemKind Kind = tciText;
  // The element that begins or ends, or that holds the text node.
  int32_t Element = 0;
  // Text nodes: their characters and the textPath entry they lie on (-1
  // off a path).
  int32_t First = 0;
  int32_t Count = 0;
  int32_t PathElement = -1;
  // Characters that only take part in white-space handling.
  bool Excluded = false;
};

struct TTextContent {
  std::vector<TTextContentElement> Elements;
  std::vector<TTextContentItem> Items;
  // Per character: the text item that holds it.
  std::vector<int32_t> CharItem;

  void Clear() {
    Elements.clear();
    Items.clear();
    CharItem.clear();
  }
};

}  // namespace vekt
