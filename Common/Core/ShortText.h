#pragma once
// A text in 16 bytes: up to 15 characters in place, a longer text in one
// heap block of its own size. Attribute values and DOM node values are many
// (several per element) and their texts mostly short, so this takes half of
// what a std::string does for them.

#include <cstddef>
#include <string>
#include <string_view>

namespace vekt {

class TShortText {
 public:
  TShortText() noexcept { FBytes[kTag] = 0; }
  TShortText(const TShortText&) = delete;
  TShortText& operator=(const TShortText&) = delete;
  ~TShortText() { Free(); }

  std::string_view View() const noexcept;
  std::string Str() const { return std::string(View()); }
  bool empty() const noexcept { return View().empty(); }
  void Assign(std::string_view aText);
  void Clear() noexcept;

 private:
  static constexpr size_t kTag = 15;
  static constexpr size_t kInline = 15;
  static constexpr unsigned char kHeap = 0xFF;

  bool OnHeap() const noexcept { return static_cast<unsigned char>(FBytes[kTag]) == kHeap; }
  void Free() noexcept;

  // In place: the characters, then their count in the last byte. On the
  // heap: the block's address, the length in the next 7 bytes, then kHeap.
  alignas(8) char FBytes[16];
};

}  // namespace vekt
