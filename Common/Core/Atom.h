#pragma once
// Attribute and property names in one machine word. The names the engine
// knows (every property and every attribute an element reads) point into a
// constant table; any other name is one counted copy on the heap that the
// copies of the atom share. Elements hold thousands of attribute names that
// are nearly all known ones, so this keeps them out of the heap.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vekt {

class TSVGAtom {
 public:
  TSVGAtom() noexcept = default;
  explicit TSVGAtom(std::string_view aName);
  TSVGAtom(const TSVGAtom& aOther) noexcept : FBits(aOther.FBits) { Retain(); }
  TSVGAtom(TSVGAtom&& aOther) noexcept : FBits(std::exchange(aOther.FBits, 0)) {}
  TSVGAtom& operator=(const TSVGAtom& aOther) noexcept {
    TSVGAtom copy(aOther);
    swap(copy);
    return *this;
  }
  TSVGAtom& operator=(TSVGAtom&& aOther) noexcept {
    TSVGAtom moved(std::move(aOther));
    swap(moved);
    return *this;
  }
  ~TSVGAtom() { Drop(); }

  void swap(TSVGAtom& aOther) noexcept { std::swap(FBits, aOther.FBits); }

  std::string_view View() const noexcept {
    return FBits ? *reinterpret_cast<const std::string_view*>(FBits & ~kOwned) : std::string_view();
  }
  operator std::string_view() const noexcept { return View(); }
  std::string Str() const { return std::string(View()); }
  bool empty() const noexcept { return View().empty(); }
  // True when the name is one of the constant table's (no heap copy).
  bool IsKnown() const noexcept { return FBits != 0 && (FBits & kOwned) == 0; }

  friend bool operator==(const TSVGAtom& a, const TSVGAtom& b) noexcept {
    return a.FBits == b.FBits || a.View() == b.View();
  }
  friend bool operator==(const TSVGAtom& a, std::string_view b) noexcept { return a.View() == b; }

 private:
  static constexpr uintptr_t kOwned = 1;
  void Retain() const noexcept;
  void Drop() noexcept;

  // A pointer to a std::string_view: a table entry, or with kOwned set the
  // head of a counted heap block that holds the characters after it.
  uintptr_t FBits = 0;
};

}  // namespace vekt
