// HarfBuzz, bound when text is first shaped.
//
// vekt-render is started once per file, and most files (icons above all)
// show no text. Linked normally, HarfBuzz and what it brings (GLib, PCRE2,
// Graphite2) would be loaded and bound at every start. Instead the program
// defines the HarfBuzz functions the engine calls, and each loads the library
// by its soname and binds its C entry point the first time it runs. The
// engine's code calls them as usual; tests and other programs link HarfBuzz.
//
// A HarfBuzz function the engine starts to use must be added here, or
// vekt-render does not link.

#include <dlfcn.h>
#include <hb.h>

#include <string>

#include "platform/rtl/Exception.h"

namespace {

constexpr char kHarfBuzz[] = "libharfbuzz.so.0";

// The library's handle, loaded on first use (it stays for the process).
void* HarfBuzz() {
  static void* const handle = [] {
    void* loaded = dlopen(kHarfBuzz, RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
      const char* reason = dlerror();
      throw vekt::platform::rtl::Exception(std::string("cannot load ") + kHarfBuzz + ": " +
                                           (reason ? reason : "not found"));
    }
    return loaded;
  }();
  return handle;
}

template <typename TFunc>
TFunc Bind(const char* aSymbol) {
  void* symbol = dlsym(HarfBuzz(), aSymbol);
  if (!symbol) throw vekt::platform::rtl::Exception(std::string(kHarfBuzz) + " has no " + aSymbol);
  return reinterpret_cast<TFunc>(symbol);
}

}  // namespace

// Each definition binds the library's function of the same name on its first
// call (a static, so threads bind it once) and forwards to it.
#define VEKT_HB(ret, name, params, args)                                             \
  extern "C" ret name params {                                                       \
    static const auto bound = Bind<decltype(&name)>(#name);          \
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
