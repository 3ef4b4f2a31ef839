#include "Common/Core/StackGuard.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEKT_LARGE_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEKT_LARGE_FRAMES 1
#endif
#endif

namespace vekt {

namespace {

// What a walk may still need below its last check: one element drawn
// (text shaped, a filter run, the back end's and the libraries' own calls).
#ifdef VEKT_LARGE_FRAMES
constexpr uintptr_t kReserve = 1024 * 1024;
#else
constexpr uintptr_t kReserve = 256 * 1024;
#endif

struct TStackBounds {
  bool Read = false;
  uintptr_t Low = 0;  // 0: unknown
  uintptr_t Size = 0;
};

thread_local TStackBounds tStack;

void ReadBounds(TStackBounds& aBounds) {
  aBounds.Read = true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* address = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &address, &size) == 0 && address && size > 0) {
    aBounds.Low = reinterpret_cast<uintptr_t>(address);
    aBounds.Size = size;
  }
  pthread_attr_destroy(&attr);
}

}  // namespace

bool SVGStackNearlyFull() noexcept {
  TStackBounds& bounds = tStack;
  if (!bounds.Read) ReadBounds(bounds);
  if (bounds.Low == 0) return false;
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // Running on another stack (a signal stack, a coroutine's): unknown.
  if (here < bounds.Low || here - bounds.Low > bounds.Size) return false;
  // A small thread stack keeps most of itself for the walk.
  const uintptr_t reserve = std::min<uintptr_t>(kReserve, bounds.Size / 4);
  return here - bounds.Low < reserve;
}

}  // namespace vekt
