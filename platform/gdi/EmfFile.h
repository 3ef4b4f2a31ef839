#pragma once
// Enhanced metafile files, written through libEMF. Only this unit sees
// libEMF's headers: they declare GDI types of their own.

#include <cstdint>
#include <string>

namespace vekt::platform::gdi {

// Writes an EMF file whose frame is aWidth x aHeight pixels holding the
// picture (premultiplied BGRA rows, top down) as one device-independent
// bitmap. False with aError set when the file cannot be written.
bool WriteEmfPicture(const std::string& aFileName, uint32_t aWidth, uint32_t aHeight, const uint8_t* aPixels,
                     int aStride, std::string& aError);

}  // namespace vekt::platform::gdi
