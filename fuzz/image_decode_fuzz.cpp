// Decodes arbitrary bytes as BMP, PNG, JPEG, GIF or ICO: the first byte
// picks the decoder (0 to 4) or lets the leading bytes choose (any other value).
// A decoded image must be within the size bounds and hold exactly its
// pixels; encoding it again must succeed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codecs/ImageCodecs.h"

using namespace vekt::platform::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  if (aSize < 1) return 0;
  const uint8_t selector = aData[0];
  const uint8_t* data = aData + 1;
  const size_t size = aSize - 1;
  TRawImage image;
  std::string error;
  bool ok;
  switch (selector) {
    case 0: ok = DecodeBmp(data, size, image, error); break;
    case 1: ok = DecodePng(data, size, image, error); break;
    case 2: ok = DecodeJpeg(data, size, image, error); break;
    case 3: ok = DecodeGif(data, size, image, error); break;
    case 4: ok = DecodeIco(data, size, image, error); break;
    default: ok = DecodeImage(data, size, image, error); break;
  }
  if (!ok) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!ImageSizeAllowed(image.Width, image.Height)) std::abort();
  if (image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4) std::abort();
  // Re-encoding small results keeps the encoders under the same inputs.
  if (static_cast<uint64_t>(image.Width) * image.Height <= 4096) {
    std::vector<uint8_t> out;
    if (!EncodeImage(TImageFormat::ifBmp, image, out, error)) std::abort();
    TRawImage back;
    if (!DecodeBmp(out.data(), out.size(), back, error) || back.Width != image.Width) std::abort();
  }
  return 0;
}
