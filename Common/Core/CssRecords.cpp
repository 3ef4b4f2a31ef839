/*
 * Weighs selectors and stores declaration values: the counters build up a specificity that Compare
 * reduces to one number, and TCSSValueText keeps its text either in place or shared.
 */
#include "Common/Core/CssRecords.h"

#include <utility>

namespace vekt {

namespace {
// Counting into a not-qualifying specificity starts it afresh.
void Requalify(TCSSSpecificity& aSpecificity) {
  // Adding to the -1 counts directly would leave the other two at -1; from zero, a first IncClass
  // gives 0, 1, 0.
  if (!aSpecificity.Qualifies()) aSpecificity = TCSSSpecificity::Init();
}
}  // namespace

TCSSValueText::TCSSValueText(std::string aText) {
  // Just one of the two members is filled, and Text() picks by FShared.
  if (aText.size() >= kSharedLength)
    FShared = std::make_shared<const std::string>(std::move(aText));
  else
    FText = std::move(aText);
}

void TCSSSpecificity::IncID() {
  Requalify(*this);
  ++IDCount;
}

void TCSSSpecificity::IncClass() {
  Requalify(*this);
  ++ClassCount;
}

void TCSSSpecificity::IncElement() {
  Requalify(*this);
  ++ElementCount;
}

int TCSSSpecificity::Compare(const TCSSSpecificity& aSpecificity1,
                             const TCSSSpecificity& aSpecificity2) {
  // The sums carry over: ten classes weigh 100, the same as one id. A selector that does not apply
  // weighs -111.
  const int value1 = aSpecificity1.Value();
  const int value2 = aSpecificity2.Value();
  if (value1 > value2) return 1;
  return value1 < value2 ? -1 : 0;
}

}  // namespace vekt
