// Feeds arbitrary bytes to the SAX parser building a light-DOM document, as
// a whole document or as a fragment below an element; the document is then
// written out again. The first byte picks the mode: bit 0 fragment, bit 1 an
// entity handler that supplies values for undeclared references, bit 2 a
// low node bound, bit 3 the formatter on the same text (bit 4: DTD only),
// whose output must read back without error. Parse errors are
// exceptions of the general class; anything else (a crash, a sanitizer
// report, a hang, another exception type) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Common/Xml/Dom.h"
#include "Common/Xml/DomWriter.h"
#include "Common/Xml/Formatter.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto doc = vekt::ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
  vekt::TSVGSaxParser parser;
  if (mode & 2) {
    parser.SetOnEntityRef([](const std::string& name, std::string& value) {
      if (value.empty()) value = name.size() % 2 ? "<g>&" + name + ";</g>" : "x";
    });
  }
  if (mode & 4) parser.SetMaxNodeCount(50);
  try {
    if (mode & 1) {
      auto root = doc->createElementNS(vekt::SSVGNamespaceURI, "svg");
      doc->set_documentElement(root);
      parser.ParseFragment(text, *doc, *root);
    } else {
      vekt::platform::rtl::TStringStream stream(text);
      parser.Parse(stream, *doc, nullptr);
    }
  } catch (const vekt::Exception&) {
  }
  vekt::TSVGXmlFormatter writer(vekt::TSVGXmlFormatOptions{vekt::foIndented});
  writer.WriteNode(doc);

  if (mode & 8) {
    vekt::TSVGFormatter formatter;
    vekt::platform::rtl::TStringList lines;
    lines.SetText(text);
    vekt::platform::rtl::TStringStream out;
    bool formatted = false;
    try {
      formatter.Format(lines, out, (mode & 16) != 0);
      formatted = true;
    } catch (const vekt::Exception&) {
    }
    // The rewritten text must read back: escaped values, a declaration
    // subset that parses. References stay unexpanded, as when it was read,
    // and the text is read as the UTF-8 it is written in (a first name
    // starting with a zero byte would look like UTF-16 to detection).
    if (formatted && out.GetSize() > 0) {
      vekt::TSVGXMLReader reader;
      reader.SetReplaceEntities(false);
      std::string padded = out.DataString();
      if (padded.size() < 8) padded.resize(8, ' ');
      vekt::platform::rtl::TStringStream again(padded);
      try {
        reader.Parse(again, vekt::platform::rtl::TEncoding::UTF8(), 0);
      } catch (const vekt::Exception& e) {
        fprintf(stderr, "formatter output does not read back: %s\n%s\n", e.what(), padded.c_str());
        abort();
      }
    }
  }
  return 0;
}
