// Reads arbitrary bytes through the ".svg" bitmap codec of the
// cross-platform package, as the toolkit does for a stream it cannot
// otherwise decode: IsValid first (which must leave the stream where it
// was), then LoadFromStream with a size limit of 256, which renders the
// document into a bitmap of its intrinsic size (never past the codec's
// limits).
//
// Parse failures are exceptions of the general class; anything else (a
// crash, a sanitizer report, a hang, another exception type, a moved
// stream) is a bug. Documents are read from memory and reach no file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crossplatform/BitmapCodecSVG.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vekt::platform::rtl::Exception;
  using vekt::platform::rtl::TSeekOrigin;
  const std::string text(reinterpret_cast<const char*>(data), size);
  vekt::platform::rtl::TStringStream stream(text);
  vekt::TBitmapCodecSVG codec;
  const bool valid = codec.IsValid(stream);
  if (stream.Seek(0, TSeekOrigin::soCurrent) != 0) std::abort();
  if (!valid) return 0;
  vekt::platform::fmx::TBitmapSurface surface;
  try {
    if (codec.LoadFromStream(stream, surface, 256) &&
        (surface.Width() < 1 || surface.Height() < 1 || surface.Width() > vekt::TBitmapCodecSVG::kMaxSide ||
         surface.Height() > vekt::TBitmapCodecSVG::kMaxSide))
      std::abort();
  } catch (const Exception&) {
  }
  return 0;
}
