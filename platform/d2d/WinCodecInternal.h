#pragma once
// Shared between the imaging and drawing halves of the stand-in.

#include <cstdint>

#include "platform/d2d/WinCodec.h"

namespace vekt::platform::d2d {

// The pixels of one of our imaging bitmaps, for a view that reads them in
// place; null for other sources and while the bitmap is locked (its owner
// may be writing). The memory lives as long as the bitmap.
uint8_t* UnlockedWicPixels(IWICBitmapSource* aSource, uint32_t& aStride);

}  // namespace vekt::platform::d2d
