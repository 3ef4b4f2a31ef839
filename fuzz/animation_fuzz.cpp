// Documents with animation elements, their clock sought forwards, backwards
// (which builds the time containers again) and far ahead, then drawn once:
// timing attributes, value lists, key lists, paths and targets all come
// from the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Package.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace {

using namespace vekt;

struct TSetUp {
  TSetUp() {
    RegisterVektElements();
    RegisterZovDomVendor();
    RegisterSaxParser();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  static TSetUp setUp;
  if (aSize > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(aData), aSize);
  RefPtr<test::TTestSVGRoot> root = MakeRef<test::TTestSVGRoot>();
  try {
    RefPtr<ISVGXMLDocument> doc = test::TestRootLoad(*root, "file:///fuzz/animation.svg", text);
    doc->SetTimeContainerIsStarted(true);
    for (uint32_t time : {0u, 250u, 1000u, 4000u, 500u, 60000u}) root->SetAnimationTime(time);
    root->Clock = 61000;
    root->DoAnimationTimerSync();
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(32, 32, csSRGB, true, bqHighQuality);
    if (rc->BeginScene()) {
      root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 32, 32));
      rc->EndScene();
    }
  } catch (const std::exception&) {
    // Malformed documents and refused limits end here: what matters is no
    // crash, leak or hang.
  }
  return 0;
}
