// Arbitrary bytes as a web font: conversion into a custom collection, the
// faces FreeType reads from it, and a short text shaped and outlined in
// each of its families.
#include <cstddef>
#include <cstdint>

#include "Common/Render/PathDataUtil.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "tests/support/GlyphRunRenderer.h"
#include "windows/FontDWrite/FontDWrite.h"
#include "windows/Render/ContextD2DSupport.h"

namespace {

using namespace vekt;

// Asks for the outline of each shaped run.
void Outline(const dwrite::DWRITE_GLYPH_RUN& aRun) {
  // The sink is given a raw pointer to the path, so the path is declared first and released last.
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  RefPtr<TMapSink> sink = MakeRef<TMapSink>(path.get());
  // Odd bidi levels run right to left: level 1 passes true here, level 2 false.
  aRun.fontFace->GetGlyphRunOutline(aRun.fontEmSize, aRun.glyphIndices, aRun.glyphAdvances, aRun.glyphOffsets,
                                    aRun.glyphCount, false, aRun.bidiLevel & 1, sink.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  platform::rtl::TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<int64_t>(size));
  RefPtr<TSVGCustomFontCollectionDWrite> collection = MakeRef<TSVGCustomFontCollectionDWrite>();
  collection->OnLog = [](const std::string&) {};
  // This call stands outside the try block, so an exception thrown while loading leaves the
  // function uncaught.
  collection->LoadFromStream(stream);
  if (collection->GetCount() == 0) return 0;
  try {
    RefPtr<dwrite::IDWriteFontCollection> fonts = collection->GetDWriteFontCollection();
    RefPtr<dwrite::IDWriteFactory> factory = TSVGFontCollectionDWrite::GetSharedDWriteFactory();
    const uint32_t families = fonts->GetFontFamilyCount();
    for (uint32_t i = 0; i < families && i < 4; ++i) {
      RefPtr<dwrite::IDWriteFontFamily> family;
      RefPtr<dwrite::IDWriteLocalizedStrings> names;
      if (dwrite::FAILED(fonts->GetFontFamily(i, family)) || dwrite::FAILED(family->GetFamilyNames(names))) continue;
      uint32_t length = 0;
      names->GetStringLength(0, &length);
      // GetStringLength leaves out the terminator but GetString writes it: a name of 5 units needs
      // a buffer of 6, cut back to 5 afterwards.
      std::u16string name(length + 1, u'\0');
      names->GetString(0, name.data(), length + 1);
      name.resize(length);
      RefPtr<dwrite::IDWriteTextFormat> format;
      // Passing the collection makes the family name resolve among the loaded fonts instead of the
      // system's.
      if (dwrite::FAILED(factory->CreateTextFormat(name.c_str(), fonts.get(), 400, dwrite::DWRITE_FONT_STYLE_NORMAL,
                                                   5, 16, u"", format)))
        continue;
      // Mixes cases that shape differently: a possible ffi ligature, right-to-left Hebrew and
      // Arabic letters, a combining accent and a surrogate pair.
      static const char16_t kText[] = u"Affi \u05E9\u05DC\u0644\u0627 e\u0301 \U0001F600";
      RefPtr<dwrite::IDWriteTextLayout> layout;
      // The length counts UTF-16 units without the terminator: 32 / 2 - 1 = 15. The huge layout
      // box keeps the text from wrapping.
      factory->CreateTextLayout(kText, sizeof kText / 2 - 1, format.get(), 1e6f, 1e6f, layout);
      auto renderer = MakeRef<testing_support::TGlyphRunRenderer>(Outline);
      layout->Draw(nullptr, renderer.get(), 0, 0);
    }
  } catch (const platform::rtl::Exception&) {
  }
  return 0;
}
