#pragma once
// Tells image formats apart by their first bytes and finds the gamma a PNG
// declares, so the render back ends know the colour space of the pixels
// they decode.

#include <cstddef>
#include <cstdint>

#include "Common/Core/Enumerations.h"
#include "Common/Core/Iri.h"
#include "Common/Core/Ranges.h"

namespace vekt {

namespace platform::rtl {
class TStream;
}

// Sets aInfo.MimeType to mtImgJpeg, mtImgGif, mtImgPng or mtUnknown; for a
// PNG also sets aInfo.Gamma from its gAMA or sRGB chunk (other fields are
// left as the caller set them). The stream position is left where reading
// stopped. Raises ESvgParserException on a PNG whose chunk list ends early
// or does not start with its header chunk.
void ParseImageInfo(platform::rtl::TStream& aStream, TSVGImageInfo& aInfo);

// The colour space of the decoded pixels: linear for a PNG that declares a
// gamma of exactly 1.0, sRGB otherwise; never premultiplied. The stream
// position is kept.
void GetColorSpaceAndPremultipliedFromImage(platform::rtl::TStream& aStream, TSVGMimeType aMimeType,
                                            TSVGColorSpace& aColorSpace, bool& aPremultiplied);

// The pixel size a raster file declares in its header (PNG, GIF, BMP or
// JPEG, told apart by their signatures); False when it cannot be read.
bool ReadImageSize(const uint8_t* aData, size_t aSize, uint32_t& aWidth, uint32_t& aHeight);

}  // namespace vekt
