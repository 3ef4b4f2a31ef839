// Feeds arbitrary bytes to the XML reader. The first byte picks the block
// size, whether references are expanded and whether an error handler lets
// the reader go on after each error, so those paths are fuzzed too. The
// reader may reject the input with its own exceptions; anything else (a
// crash, a sanitizer report, a hang, another exception type) is a bug.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Common/Xml/XMLReader.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string_view doc(reinterpret_cast<const char*>(data + 1), size - 1);

  vekt::TSVGXMLReader reader;
  reader.SetReplaceEntities((mode & 0x80) == 0);
  size_t touched = 0;
  reader.OnElementStart = [&](vekt::TSVGXMLReader&, const std::string& name,
                              vekt::platform::rtl::TStringList& attributes, bool&) {
    touched += name.size() + static_cast<size_t>(attributes.Count());
  };
  reader.OnElementEnd = [&](vekt::TSVGXMLReader&, const std::string& name) {
    touched += name.size();
  };
  reader.OnCharacters = [&](vekt::TSVGXMLReader&, const std::string& text) {
    touched += text.size();
  };
  reader.OnComment = reader.OnCData = reader.OnCharacters;
  int errors = 0;
  if (mode & 0x40) {
    reader.OnError = [&errors](vekt::TSVGXMLReader&, int, const std::string&, int, int,
                               const std::string&, const std::string&, int, bool& raise) {
      // Go on after errors, but not forever: each error may cost a lot.
      raise = ++errors > 1000;
    };
  }
  static const int kBlockSizes[] = {0, 1, 2, 3, 7, 16, 61, 256};
  const int blockSize = kBlockSizes[mode & 7];
  try {
    vekt::platform::rtl::TStringStream stream(doc);
    reader.Parse(stream, nullptr, blockSize);
  } catch (const vekt::EXmlReaderException&) {
  } catch (const vekt::platform::rtl::EListError&) {
  }
  return touched == SIZE_MAX ? 1 : 0;
}
