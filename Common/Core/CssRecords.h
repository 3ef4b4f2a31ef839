#pragma once
// Records of the style-sheet code: selector specificity, pseudo-classes,
// simple selectors, declarations and font-face sources.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// The text of a declaration's value. A long text is shared by the
// declaration and every element's evaluated style that takes it, instead
// of being copied into each: a deep tree under one rule with a long value
// would otherwise hold it once per element being drawn.
class TCSSValueText {
 public:
  TCSSValueText() = default;
  // Implicit, as are the conversions back: a value reads and is written
  // like the string it holds.
  TCSSValueText(std::string aText);
  TCSSValueText(const char* aText) : TCSSValueText(std::string(aText)) {}

  const std::string& Text() const noexcept { return FShared ? *FShared : FText; }
  operator const std::string&() const noexcept { return Text(); }
  bool IsShared() const noexcept { return FShared != nullptr; }

  friend bool operator==(const TCSSValueText& a, const TCSSValueText& b) { return a.Text() == b.Text(); }
  friend bool operator==(const TCSSValueText& a, std::string_view b) { return a.Text() == b; }
  friend bool operator==(const TCSSValueText& a, const char* b) { return a.Text() == b; }

 private:
  // Texts from this length on are shared; shorter ones are cheaper copied.
  static constexpr size_t kSharedLength = 256;

  std::string FText;
  std::shared_ptr<const std::string> FShared;
};

struct TCSSProperty {
  std::string Name;
  TCSSValueText Value;
};

struct TCSSVariable {
  std::string Name;
  std::string Value;
};

struct TCSSEvaluatedProperty {
  std::string Name;
  TCSSValueText Value;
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
