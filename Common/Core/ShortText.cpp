/*
 * Stores a text in the object's own bytes or in a heap block, with the last byte telling which. A
 * last byte of 0 to 15 is the length of a text in place, and kHeap marks a block that this object
 * owns and Free deletes.
 */
#include "Common/Core/ShortText.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vekt {

std::string_view TShortText::View() const noexcept {
  if (!OnHeap()) return {FBytes, static_cast<size_t>(FBytes[kTag])};
  const char* data;
  std::memcpy(&data, FBytes, sizeof data);
  uint64_t size = 0;
  // The length is stored lowest byte first: 300 is 0x2C in byte 8 and 0x01 in byte 9.
  for (size_t i = 0; i < 7; ++i) size |= uint64_t{static_cast<unsigned char>(FBytes[8 + i])} << (8 * i);
  return {data, static_cast<size_t>(size)};
}

void TShortText::Assign(std::string_view aText) {
  if (aText.size() <= kInline) {
    // aText may lie in this text's own block: copy before freeing it.
    char copy[kInline];
    if (!aText.empty()) std::memcpy(copy, aText.data(), aText.size());
    Free();
    if (!aText.empty()) std::memcpy(FBytes, copy, aText.size());
    FBytes[kTag] = static_cast<char>(aText.size());
    return;
  }
  if (uint64_t{aText.size()} >> 56) throw std::length_error("text too long");
  // Allocated and filled before Free, so aText may lie in the old block, and a failed allocation
  // leaves the old text as it was.
  char* data = new char[aText.size()];
  std::memcpy(data, aText.data(), aText.size());
  Free();
  std::memcpy(FBytes, &data, sizeof data);
  const uint64_t size = aText.size();
  for (size_t i = 0; i < 7; ++i) FBytes[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  FBytes[kTag] = static_cast<char>(kHeap);
}

void TShortText::Clear() noexcept {
  Free();
  FBytes[kTag] = 0;
}

void TShortText::Free() noexcept {
  if (!OnHeap()) return;
  char* data;
  std::memcpy(&data, FBytes, sizeof data);
  delete[] data;
  FBytes[kTag] = 0;
}

}  // namespace vekt
