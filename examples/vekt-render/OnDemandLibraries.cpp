// HarfBuzz and the WOFF2 decoder, bound when first called.
//
// vekt-render is started once per file, and most files show no text and
// embed no web font. Linked normally, these two libraries and what they
// bring (GLib, PCRE2, Graphite2, the shared C++ runtime) are loaded and bound
// at every start, about a quarter of the time an icon takes. Instead the
// program defines the functions the engine calls, and each loads its
// library and binds its symbol the first time it runs. The engine's code
// calls them as usual; tests and other programs link the libraries.
//
// A HarfBuzz function the engine starts to use must be added here, or
// vekt-render does not link.

#include <dlfcn.h>
#include <hb.h>
#include <woff2/decode.h>
#include <woff2/output.h>

#include <string>

#include "platform/rtl/Exception.h"

namespace {

constexpr char kHarfBuzz[] = "libharfbuzz.so.0";
constexpr char kWoff2Decoder[] = "libwoff2dec.so.1.0.2";

// The library's handle, loaded once (it stays for the process).
void* Library(const char* aName) {
  void* handle = dlopen(aName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw vekt::platform::rtl::Exception(std::string("cannot load ") + aName + ": " +
                                         (reason ? reason : "not found"));
  }
  return handle;
}

template <const char* Name>
void* LibraryOnce() {
  static void* const handle = Library(Name);
  return handle;
}

template <typename TFunc, const char* LibraryName>
TFunc Bind(const char* aSymbol) {
  void* symbol = dlsym(LibraryOnce<LibraryName>(), aSymbol);
  if (!symbol) throw vekt::platform::rtl::Exception(std::string(LibraryName) + " has no " + aSymbol);
  return reinterpret_cast<TFunc>(symbol);
}

}  // namespace

// Each definition binds the library's function of the same name on its first
// call (a static, so threads bind it once) and forwards to it.
#define VEKT_HB(ret, name, params, args)                                             \
  extern "C" ret name params {                                                       \
    static const auto bound = Bind<decltype(&name), kHarfBuzz>(#name);                \
    return bound args;                                                               \
  }

VEKT_HB(hb_blob_t*, hb_blob_create,
        (const char* data, unsigned int length, hb_memory_mode_t mode, void* user_data, hb_destroy_func_t destroy),
        (data, length, mode, user_data, destroy))
VEKT_HB(void, hb_blob_destroy, (hb_blob_t * blob), (blob))
VEKT_HB(hb_face_t*, hb_face_create, (hb_blob_t * blob, unsigned int index), (blob, index))
VEKT_HB(void, hb_face_destroy, (hb_face_t * face), (face))
VEKT_HB(hb_font_t*, hb_font_create, (hb_face_t * face), (face))
VEKT_HB(void, hb_font_destroy, (hb_font_t * font), (font))
VEKT_HB(void, hb_font_make_immutable, (hb_font_t * font), (font))
VEKT_HB(void, hb_font_set_scale, (hb_font_t * font, int x_scale, int y_scale), (font, x_scale, y_scale))
VEKT_HB(hb_position_t, hb_font_get_glyph_h_advance, (hb_font_t * font, hb_codepoint_t glyph), (font, glyph))
VEKT_HB(hb_bool_t, hb_font_get_nominal_glyph, (hb_font_t * font, hb_codepoint_t unicode, hb_codepoint_t* glyph),
        (font, unicode, glyph))
VEKT_HB(hb_buffer_t*, hb_buffer_create, (void), ())
VEKT_HB(void, hb_buffer_destroy, (hb_buffer_t * buffer), (buffer))
VEKT_HB(void, hb_buffer_clear_contents, (hb_buffer_t * buffer), (buffer))
VEKT_HB(void, hb_buffer_add_utf16,
        (hb_buffer_t * buffer, const uint16_t* text, int text_length, unsigned int item_offset, int item_length),
        (buffer, text, text_length, item_offset, item_length))
VEKT_HB(void, hb_buffer_set_direction, (hb_buffer_t * buffer, hb_direction_t direction), (buffer, direction))
VEKT_HB(void, hb_buffer_set_language, (hb_buffer_t * buffer, hb_language_t language), (buffer, language))
VEKT_HB(void, hb_buffer_set_script, (hb_buffer_t * buffer, hb_script_t script), (buffer, script))
VEKT_HB(void, hb_buffer_guess_segment_properties, (hb_buffer_t * buffer), (buffer))
VEKT_HB(hb_glyph_info_t*, hb_buffer_get_glyph_infos, (hb_buffer_t * buffer, unsigned int* length), (buffer, length))
VEKT_HB(hb_glyph_position_t*, hb_buffer_get_glyph_positions, (hb_buffer_t * buffer, unsigned int* length),
        (buffer, length))
VEKT_HB(void, hb_shape, (hb_font_t * font, hb_buffer_t* buffer, const hb_feature_t* features, unsigned int num_features),
        (font, buffer, features, num_features))
VEKT_HB(hb_language_t, hb_language_from_string, (const char* str, int len), (str, len))
VEKT_HB(hb_unicode_funcs_t*, hb_unicode_funcs_get_default, (void), ())
VEKT_HB(hb_unicode_general_category_t, hb_unicode_general_category, (hb_unicode_funcs_t * ufuncs, hb_codepoint_t unicode),
        (ufuncs, unicode))
VEKT_HB(hb_script_t, hb_unicode_script, (hb_unicode_funcs_t * ufuncs, hb_codepoint_t unicode), (ufuncs, unicode))

#undef VEKT_HB

namespace woff2 {

// A C++ function: bound by its mangled name.
bool ConvertWOFF2ToTTF(const uint8_t* data, size_t length, WOFF2Out* out) {
  using TConvert = bool (*)(const uint8_t*, size_t, WOFF2Out*);
  static const auto bound = Bind<TConvert, kWoff2Decoder>("_ZN5woff217ConvertWOFF2ToTTFEPKhmPNS_8WOFF2OutE");
  return bound(data, length, out);
}

}  // namespace woff2
