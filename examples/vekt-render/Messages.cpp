/*
 * Shortens long messages, noting how many bytes were dropped.
 */
#include "Messages.h"

#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {
constexpr size_t kMaxMessage = 500;
}  // namespace

std::string ShortenedMessage(const std::string& aMsg) {
  if (aMsg.size() <= kMaxMessage) return aMsg;
  const size_t cut = platform::rtl::Utf8CutPoint(aMsg, kMaxMessage);
  // Cut at 499, a 1200-byte message reports 701 more.
  return aMsg.substr(0, cut) + " ... (" + std::to_string(aMsg.size() - cut) + " more bytes)";
}

}  // namespace vekt
