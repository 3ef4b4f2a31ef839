/*
 * These are the fallbacks a back end inherits when it does not override an operation: command
 * lists, printing and custom font collections raise ESvgException, while text layout comes from
 * the engine's own TSVGBaseTextLayout. A call on a managed root goes to the package's manager,
 * which passes it to the selected factory and so ends here when that factory has no version of its
 * own.
 */
#include "Common/Elements/PackageFactories.h"

#include "Common/Core/Exceptions.h"
#include "Common/Text/TextLayout.h"
#include "platform/rtl/Time.h"

namespace vekt {

RefPtr<ISVGRenderContextCmdList> TSVGBaseRenderContextFactory::CreateCmdList() const {
  throw ESvgException("Rendering to a commandlist is not supported with current rendercontext settings.");
}

RefPtr<ISVGRenderContext> TSVGBaseRenderContextFactory::CreateRenderContextCmdList(ISVGRenderContextCmdList*, double,
                                                                                  double, TSVGBufferQuality,
                                                                                  TSVGTextFormattingOptions) const {
  throw ESvgException("Rendering to a commandlist is not supported with current rendercontext settings.");
}

RefPtr<ISVGPrintJob> TSVGBaseRenderContextFactory::CreatePrintJob(const std::string&, TSVGBufferQuality,
                                                                  TSVGTextFormattingOptions) const {
  throw ESvgException("Rendering to printer is not supported with current rendercontext settings.");
}

RefPtr<ISVGTextLayout> TSVGFontSystemFactory::CreateTextLayout() const {
  return RefPtr<ISVGTextLayout>(new TSVGBaseTextLayout);
}

RefPtr<ISVGCustomFontCollection> TSVGFontSystemFactory::CreateCustomFontCollection() const {
  throw ESvgException("Custom font collection is not supported with current rendercontext settings.");
}

// Being unsigned, two readings subtract correctly across one wrap: 5 - 4294967290 gives 11 ms.
uint32_t SVGPackageTickCount() { return platform::rtl::GetTickCount(); }

}  // namespace vekt
