#include "Messages.h"

namespace vekt {

namespace {
constexpr size_t kMaxMessage = 500;
}  // namespace

std::string ShortenedMessage(const std::string& aMsg) {
  if (aMsg.size() <= kMaxMessage) return aMsg;
  size_t cut = kMaxMessage;
  while (cut > 0 && (static_cast<unsigned char>(aMsg[cut]) & 0xC0) == 0x80) --cut;
  return aMsg.substr(0, cut) + " ... (" + std::to_string(aMsg.size() - cut) + " more bytes)";
}

}  // namespace vekt
