#pragma once
// Gives a field a value for the length of a scope and puts the previous
// value back when the scope ends, also when an exception passes: the
// re-entry flags and the per-walk fields of elements.

#include <utility>

namespace vekt {

template <class T>
class TValueScope {
 public:
  TValueScope(T& aField, T aValue) : FField(aField), FSaved(std::exchange(aField, std::move(aValue))) {}
  ~TValueScope() { FField = std::move(FSaved); }
  TValueScope(const TValueScope&) = delete;
  TValueScope& operator=(const TValueScope&) = delete;

 private:
  T& FField;
  T FSaved;
};

}  // namespace vekt
