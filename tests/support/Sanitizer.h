#pragma once
// What tests need to know of the build and the thread they run on: whether
// the address sanitizer is in (its frames are several times larger, times
// grow and memory figures mean nothing), and a thread whose stack has a
// chosen size, for code that guards against running short of it.

#include <pthread.h>

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace vekt::test {

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// Runs aWork on a thread of its own whose stack holds aBytes, and waits
// for it.
inline void RunOnStack(size_t aBytes, std::function<void()> aWork) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, aBytes), 0);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attr,
      [](void* aWork) -> void* {
        (*static_cast<std::function<void()>*>(aWork))();
        return nullptr;
      },
      &aWork);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(created, 0);
  pthread_join(thread, nullptr);
}

}  // namespace vekt::test
