// Arbitrary bytes as a private font of the GDI engine: conversion, the font
// added to the process from memory, a short mixed-script text shaped in its
// family and every glyph outlined; then the font is removed again.
#include <cstddef>
#include <cstdint>

#include "Common/Render/PathDataUtil.h"
#include "platform/rtl/Stream.h"
#include "tests/support/CollectionFontSource.h"
#include "windows/FontGDI/FontGDI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vekt;
  if (size > 1 << 20) return 0;
  platform::rtl::TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<int64_t>(size));
  RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
  collection->OnLog = [](const std::string&) {};
  collection->LoadFromStream(stream);
  if (collection->Entries().empty()) return 0;
  const std::string family = collection->Entries()[0].FontName;
  RefPtr<testing_support::TCollectionFontSource> source =
      MakeRef<testing_support::TCollectionFontSource>(collection.get());
  RefPtr<TSVGTexLayoutGDI> layout = MakeRef<TSVGTexLayoutGDI>();
  layout->OnLog = [](const std::string&) {};
  layout->SetFontSize(16);
  layout->SetText(u"office \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 e\u0301 \U0001F600");
  for (int32_t i = 0; i < layout->GetTextLength(); ++i) layout->AddFontFamily(family, i);
  TSVGGlyphRunList runs;
  layout->GlyphRun(source.get(), runs);
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  for (const RefPtr<ISVGGlyphRun>& run : runs)
    for (int32_t glyph : run->GetGlyphIndices()) run->AddOutline(glyph, path.get(), TSVGMatrix::CreateIdentity());
  collection->RemoveFont(family);
  return 0;
}
