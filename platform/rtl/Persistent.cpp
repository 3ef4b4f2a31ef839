/*
 * Copies objects by asking the target first and the source second, and raises an error when
 * neither knows how. It also publishes a string list as plain lines.
 */
#include "platform/rtl/Persistent.h"

#include "platform/rtl/StringList.h"

namespace vekt::platform::rtl {

void TPersistent::Assign(const TPersistent* aSource) {
  // AssignError never returns, so the call below is not reached with null.
  if (!aSource) AssignError(nullptr);
  aSource->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* aDest) const { aDest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* aSource) const {
  throw EConvertError("Cannot assign a " + (aSource ? aSource->ClassName() : std::string("nil")) + " to a " +
                      ClassName());
}

void TPersistent::PublishProperties(TPropertyPublisher& /*aPublisher*/) {}

void TPersistent::DefineProperties(TFiler& /*aFiler*/) {}

void TPropertyPublisher::Lines(std::string_view aName, TStringList& aList) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(aList.Count()));
  for (int i = 0; i < aList.Count(); ++i) lines.push_back(aList[i]);
  // The setter refers to aList itself, so the list must outlive any publisher that keeps the
  // setter.
  Strings(aName, lines, [&aList](std::vector<std::string> aRead) {
    aList.Clear();
    for (std::string& line : aRead) aList.Add(std::move(line));
  });
}

}  // namespace vekt::platform::rtl
