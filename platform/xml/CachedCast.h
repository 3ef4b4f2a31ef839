#pragma once
// dynamic_cast that remembers its answers.
//
// The node, element and interface classes are joined through many virtual
// bases, so one dynamic_cast walks dozens of base classes, and a cast that
// fails walks all of them; tree walks ask every node whether it is of some
// kind, and most answers are "no". The answer depends only on the layout
// the source subobject belongs to, and with the Itanium C++ ABI (g++ and
// clang) every polymorphic subobject starts with a pointer to a virtual
// table that is specific to its complete type, to the subobject's place in
// it and to the construction phase the object is in. So each thread keeps,
// per cast, the answer it found for each such table: a repeat costs one
// load and a short search instead of a walk, and is exact also while an
// object is being constructed or destroyed.

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vekt::platform::xml {

template <class To, class From>
To* CachedCast(From* aPointer) noexcept {
  static_assert(std::is_polymorphic_v<From>);
  if (!aPointer) return nullptr;
  struct TEntry {
    const void* Table;
    std::ptrdiff_t Offset;  // from the source to the result
    bool Found;
  };
  // A program has few node classes; the table is bounded anyway, so that a
  // program with very many cannot grow it without end (later layouts are
  // then cast without memory).
  constexpr std::size_t kCapacity = 48;
  thread_local TEntry cache[kCapacity];
  thread_local std::size_t count = 0;

  const void* table;
  std::memcpy(&table, static_cast<const void*>(aPointer), sizeof table);
  const auto* source = reinterpret_cast<const char*>(aPointer);
  for (std::size_t i = 0; i < count; ++i) {
    const TEntry& entry = cache[i];
    if (entry.Table != table) continue;
    if (!entry.Found) return nullptr;
    return reinterpret_cast<To*>(const_cast<char*>(source) + entry.Offset);
  }
  To* result = dynamic_cast<To*>(aPointer);
  if (count < kCapacity) {
    const std::ptrdiff_t offset = result ? reinterpret_cast<const char*>(result) - source : 0;
    cache[count++] = {table, offset, result != nullptr};
  }
  return result;
}

}  // namespace vekt::platform::xml
