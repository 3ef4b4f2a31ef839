/*
 * Gives a document its clock, path geometry, text layouts and fonts from the Direct2D and
 * DirectWrite style classes. Both ways of making a further root return this same class, so such a
 * root keeps these back ends too.
 */
#include "RenderRoot.h"

#include <chrono>

#include "Common/Package.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt {

TSVGRenderRoot::TSVGRenderRoot() { RegisterVektElements(); }

uint32_t TSVGRenderRoot::GetTimerTime() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the time wraps to 0 after 4294967295 ms, about 49.7 days.
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

RefPtr<ISVGPathData> TSVGRenderRoot::CreatePathData() { return MakeRef<TSVGPathDataD2D>(); }

RefPtr<ISVGPathDataList> TSVGRenderRoot::CreatePathDataList() {
  return MakeRef<TSVGPathDataListD2D>();
}

RefPtr<ISVGTextLayout> TSVGRenderRoot::CreateTextLayout() { return MakeRef<TSVGTexLayoutDWrite>(); }

RefPtr<ISVGCustomFontCollection> TSVGRenderRoot::CreateCustomFontCollection() {
  return MakeRef<TSVGCustomFontCollectionDWrite>();
}

void TSVGRenderRoot::RegisterFontCollections(ISVGFontSource* aFontSource) {
  if (aFontSource) aFontSource->FontCollectionRegister(MakeRef<TSVGFontCollectionDWrite>().get());
}

RefPtr<ISVGRoot> TSVGRenderRoot::CreateRoot(const TSVGIri&) { return MakeRef<TSVGRenderRoot>(); }

RefPtr<ISVGRoot> TSVGRenderRoot::CreateCopy() {
  auto copy = MakeRef<TSVGRenderRoot>();
  copy->Assign(this);
  return copy;
}

}  // namespace vekt
