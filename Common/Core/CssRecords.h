#pragma once
// Records of the style-sheet code: selector specificity, pseudo-classes,
// simple selectors, declarations and font-face sources.

#include <cstdint>
#include <string>

#include "Common/Core/Enumerations.h"

namespace vekt {

// Weight of a selector; all counts -1 when the selector does not apply.
struct TCSSSpecificity {
  int IDCount = 0;
  int ClassCount = 0;
  int ElementCount = 0;

  static constexpr TCSSSpecificity Init() { return {0, 0, 0}; }
  static constexpr TCSSSpecificity NotQualify() { return {-1, -1, -1}; }
  constexpr bool Qualifies() const { return IDCount >= 0; }
  void IncID();
  void IncClass();
  void IncElement();
  // 100 per id, 10 per class, 1 per element.
  constexpr int Value() const { return 100 * IDCount + 10 * ClassCount + ElementCount; }
  // 1, -1 or 0 as the first weighs more, less or the same.
  static int Compare(const TCSSSpecificity& aSpecificity1, const TCSSSpecificity& aSpecificity2);
};

// A pseudo-class of a simple selector; A and B are the an+b of the
// nth-child and nth-of-type forms.
struct TCSSPseudoClass {
  TCSSPseudoClassType Name = csspcNone;
  std::string Data;
  int A = 0;
  int B = 0;

  constexpr int64_t Eval(int n) const { return int64_t{A} * n + B; }
};

struct TCSSSimpleSelector {
  TCSSSelectorType CSSType = csstAll;
  std::string ElementName;
  std::string ElementClass;
  std::string ElementID;
  TCSSCombinator Combinator = cssoNone;
  TCSSPseudoClass PseudoClass;
  std::string Attribute;
};

struct TCSSProperty {
  std::string Name;
  std::string Value;
};

struct TCSSVariable {
  std::string Name;
  std::string Value;
};

struct TCSSEvaluatedProperty {
  std::string Name;
  std::string Value;
  TCSSSpecificity Specificity;
  int StyleSheetIndex = 0;
  int DeclarationIndex = 0;
};

struct TCssFontFaceSrc {
  std::string LocalName;
  std::string Url;
  std::string Format;
};

struct TCSSColorName {
  std::string_view Name;
  uint32_t Value = 0;
};

struct TCSSSystemColorName {
  std::string_view Name;
  int32_t Value = 0;  // the platform's system colour code
};

struct TCSSPositionInfo {
  double X = 0;
  double Y = 0;
  double R = 0;
};

}  // namespace vekt
