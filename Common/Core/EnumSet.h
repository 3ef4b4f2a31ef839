#pragma once
// A set of values of a small unscoped enumeration, stored as bits.

#include <cstdint>
#include <initializer_list>

namespace vekt {

template <typename E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E value : values) FBits |= Bit(value);
  }

  constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(E value) { FBits |= Bit(value); }
  constexpr void Exclude(E value) { FBits &= ~Bit(value); }
  constexpr uint64_t Bits() const { return FBits; }

  constexpr TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
  constexpr TSet operator-(TSet other) const { return FromBits(FBits & ~other.FBits); }
  constexpr TSet operator*(TSet other) const { return FromBits(FBits & other.FBits); }
  constexpr bool operator==(const TSet&) const = default;

  static constexpr TSet FromBits(uint64_t bits) {
    TSet result;
    result.FBits = bits;
    return result;
  }

 private:
  // Values are small ordinals; anything at or beyond 64 cannot be a member.
  static constexpr uint64_t Bit(E value) {
    const auto ordinal = static_cast<unsigned>(value);
    return ordinal < 64 ? uint64_t{1} << ordinal : 0;
  }

  uint64_t FBits = 0;
};

}  // namespace vekt
