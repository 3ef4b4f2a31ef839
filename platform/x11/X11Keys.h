#pragma once
// Keys of X key events as both widget sets see them: the virtual key
// numbers the toolkits share, and the character a key types.

#include <cstdint>

namespace vekt::platform::x11 {

// The virtual key of a key symbol: letters as upper-case letters, digits,
// and the editing and navigation keys; 0 for keys controls are not told of.
uint16_t VirtualKeyOf(unsigned long aKeySym);
// The character a key symbol types (Latin-1 and the Unicode key symbols);
// 0 for keys that type none, like arrows or backspace.
char32_t KeyCharOf(unsigned long aKeySym);

}  // namespace vekt::platform::x11
