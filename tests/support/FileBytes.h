#pragma once
// Whole files as bytes, and TrueType bytes encoded as WOFF2, for tests that
// compare outputs or hand fonts to the engine. Programs that include this
// link libwoff2enc.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <woff2/encode.h>

namespace vekt::test {

// The bytes of aPath; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& aPath) {
  std::ifstream file(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// aSfnt encoded as WOFF2; empty when the encoder refuses it.
inline std::string ToWoff2(const std::string& aSfnt) {
  const auto* data = reinterpret_cast<const uint8_t*>(aSfnt.data());
  size_t size = woff2::MaxWOFF2CompressedSize(data, aSfnt.size());
  std::string out(size, '\0');
  if (!woff2::ConvertTTFToWOFF2(data, aSfnt.size(), reinterpret_cast<uint8_t*>(out.data()), &size)) return {};
  out.resize(size);
  return out;
}

}  // namespace vekt::test
