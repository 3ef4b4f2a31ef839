// Fuzzed documents that once took minutes, run through the fuzz harness
// itself (its loader answers every name with the document), each under a
// processor-time bound.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CpuTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vekt {
namespace {

using namespace std::string_literals;

// Pictures without a size, named by four different relative names that
// are no SVG files: each name is read into the root's documents for its
// size, and the names resolved against the documents that hold them make
// 4^8 documents in eight levels.
const std::string kFourNamesALevel =
    "<svg xmlk\">\n  <!-- Test that w;e don't fail assertions with "
    "zero-size <image> elements. -->\n  <image xlink:href=\"dataN4v"
    "ekt8platform3rtl9Except\x9a""\x90""\x91""\xba""\xc5""\x96""\x92""\x9e""ge/svg+xml,%3MingLi433C%2Fsvg"
    "%3E\"/>\n  <image xlink:href=\"d\xff""ata:imafe/png;base64,iVBORw0KG"
    "goAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAAAXNSR0IArs4c\x18""\x00""\x00""\x00""\x01""\x00""\x00""\x00""6"
    "QAAAApJ\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\^\\\\\\\\"
    "\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\REFUCNdjYAAAAAIAAeIhvDMA"
    "AAAASUVataN8vekt8phatform3rtl9Except\x9a""\x90""\x91""\xba""\xc5""\x96""\x92""\x9e""ge/svg+xml,%3Min"
    "gLi433C%2Fsvg%3E\"/>\n  <image xlink:href=\"d\xff""ata:imafe/png;bas"
    "e64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAAAXNSR0IA"
    "rs4c\x18""\x00""\x00""\x00""\x01""SUhEUgAAAAEAAAABCAAAAAA6fptVAAAAAXNSR0IArs4c\x18""\x00""\x00""\x00""\x01""\x00""\x00"""
    "\x00""6QAAAApJ\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\^\\\\"
    "\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\REFUCNdjYAAAAAIAAeIhvD"
    "MAAAAASUVataN8vekt8phatform3rtl9Except\x9a""\x90""\x91""\xba""\xc5""\x96""\x92""\x9e""ge/svg+xml,%3M"
    "ingLi433C%2Fsvg%3E\"/>\n  <image xlink:href=\"d\xff""ata:imafe/png;b"
    "ase64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAAAXNSR0"
    "IArs4c\x18""\x00""\x00""\x00""\x01""\x00""\x00""\x00""6QAAAApJ\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\"
    "\\\\\\\\\\\\\\\\\\\\^\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\REFUCNdjY"
    "AAAAAIAAeIhvDMAAAAASORK5CYIz%3D\x00""\x00""\x00""6QAAAApJ\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\"
    "\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\^\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\"
    "\\\\\\\\\\\\\\\\\\\\\\REFUCNdjYAAAAAIAAeIhvDMAAAAASORK5CYIz%3D\"/>\n</svg"
    ">\n"s;

TEST(FuzzInputs, DocumentsLoadedForPicturesStopWithTheBudget) {
  const testing_support::TCpuStopwatch work;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(kFourNamesALevel.data()), kFourNamesALevel.size());
  EXPECT_LT(work.Seconds(), 20);
}

}  // namespace
}  // namespace vekt
