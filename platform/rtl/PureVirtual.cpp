// The handler a call through an abstract method's vtable slot reaches.
//
// Our interfaces are inherited virtually, so every element class carries
// construction vtables whose abstract slots all point at this function:
// tens of thousands of them. Left to the C++ runtime library, each slot is
// a symbol relocation the dynamic loader resolves at every program start
// (most of a small render's start-up time). Defined here, inside the
// program or library that holds the vtables, the slots become relative
// relocations that cost next to nothing. It does what the runtime's own
// does: says so and terminates.
#include <exception>
#include <unistd.h>

extern "C" __attribute__((visibility("hidden"), noreturn)) void __cxa_pure_virtual() {
  static const char kMessage[] = "pure virtual method called\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::terminate();
}
