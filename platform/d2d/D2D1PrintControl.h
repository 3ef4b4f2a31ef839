#pragma once
// The print control: takes a print job's pages as closed command lists and
// writes each to the job's document target as a page of vectors, 0.75
// points per device-independent pixel (96 pixels to the inch).

#include <cstdint>

#include "platform/d2d/D2D1_1.h"
#include "platform/gdi/DocumentTarget.h"

namespace vekt::platform::d2d {

enum D2D1_PRINT_FONT_SUBSET_MODE : uint32_t { D2D1_PRINT_FONT_SUBSET_MODE_DEFAULT = 0 };
enum D2D1_COLOR_SPACE_PRINT : uint32_t { D2D1_COLOR_SPACE_PRINT_SRGB = 1 };

struct D2D1_PRINT_CONTROL_PROPERTIES {
  D2D1_PRINT_FONT_SUBSET_MODE fontSubset = D2D1_PRINT_FONT_SUBSET_MODE_DEFAULT;
  float rasterDPI = 150;
  D2D1_COLOR_SPACE_PRINT colorSpace = D2D1_COLOR_SPACE_PRINT_SRGB;
};
using D2D1_TAG = uint64_t;

class ID2D1PrintControl : public virtual IInterface {
 public:
  // One page of aPageSize (device-independent pixels) showing the closed
  // aCommandList. Fails with D2DERR_WRONG_STATE for an open list or after
  // Close. Page tickets are not taken (aPagePrintTicket must be null); the
  // tags are set to 0.
  virtual HRESULT AddPage(ID2D1CommandList* aCommandList, D2D1_SIZE_F aPageSize, gdi::IStream* aPagePrintTicket,
                          D2D1_TAG* aTag1, D2D1_TAG* aTag2) = 0;
  // Ends the document: the target writes it. Later calls fail.
  virtual HRESULT Close() = 0;
};

// What ID2D1Device::CreatePrintControl makes.
HRESULT CreatePrintControlObject(IWICImagingFactory* aWicFactory, gdi::IPrintDocumentPackageTarget* aTarget,
                                 const D2D1_PRINT_CONTROL_PROPERTIES* aProperties,
                                 RefPtr<ID2D1PrintControl>& aPrintControl);

}  // namespace vekt::platform::d2d
