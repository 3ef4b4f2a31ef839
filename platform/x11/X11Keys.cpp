/*
 * Translates X key symbols by range checks and a table, without any state: one function gives
 * virtual key numbers, the other typed characters.
 */
#include "platform/x11/X11Keys.h"

#include <X11/keysym.h>

namespace vekt::platform::x11 {

uint16_t VirtualKeyOf(unsigned long aKeySym) {
  // Both cases of a letter give the upper-case code, so XK_c becomes 'C'.
  if (aKeySym >= XK_a && aKeySym <= XK_z) return static_cast<uint16_t>('A' + (aKeySym - XK_a));
  if ((aKeySym >= XK_A && aKeySym <= XK_Z) || (aKeySym >= XK_0 && aKeySym <= XK_9))
    return static_cast<uint16_t>(aKeySym);
  switch (aKeySym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab: return 0x09;
    case XK_Return:
    case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    case XK_space: return 0x20;
    case XK_Prior: return 0x21;
    case XK_Next: return 0x22;
    case XK_End: return 0x23;
    case XK_Home: return 0x24;
    case XK_Left: return 0x25;
    case XK_Up: return 0x26;
    case XK_Right: return 0x27;
    case XK_Down: return 0x28;
    case XK_Delete: return 0x2E;
    default: return 0;
  }
}

char32_t KeyCharOf(unsigned long aKeySym) {
  // In these ranges the symbol equals its Latin-1 code; the control codes 0x7F to 0x9F between
  // them are left out.
  if ((aKeySym >= 0x20 && aKeySym <= 0x7E) || (aKeySym >= 0xA0 && aKeySym <= 0xFF))
    return static_cast<char32_t>(aKeySym);
  // Key symbols 0x1000000 + U name Unicode characters directly.
  if (aKeySym >= 0x1000100 && aKeySym <= 0x110FFFF) {
    // For example, 0x10020AC gives U+20AC. Surrogates are not characters and give 0.
    const char32_t c = static_cast<char32_t>(aKeySym - 0x1000000);
    return c >= 0xD800 && c <= 0xDFFF ? 0 : c;
  }
  return 0;
}

}  // namespace vekt::platform::x11
