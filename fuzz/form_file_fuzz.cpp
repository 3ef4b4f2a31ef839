// Reads arbitrary text as a form file: the parsed tree must print to text
// that parses back to the same tree, and reading it into a component tree
// (properties of every kind, a collection, a binary property, children made
// by class name) may fail only with EReadError.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/FormFile.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace vekt::platform::rtl;

// Shared by two properties of TFuzzComponent: Kind, which stores one index into these names, and
// Kinds, which stores a set of them in 64 bits.
constexpr const char* kKinds[] = {"kOne", "kTwo", "kThree"};

// A collection item that holds a collection of its own type, so the input decides how deeply items
// nest. FItems must start out empty: an item that created a child on construction would never
// finish.
class TFuzzItem : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  void PublishProperties(TPropertyPublisher& aPublisher) override {
    aPublisher.Int<uint8_t>("Byte", FByte, 0, [this](uint8_t aValue) { FByte = aValue; });
    aPublisher.Collection("Items", FItems);
  }

 private:
  uint8_t FByte = 0;
  TCollection FItems{CollectionItemsOf<TFuzzItem>()};
};

// Gives the component a nested object, so property paths that lead through another object are
// covered.
class TFuzzFont : public TPersistent {
 public:
  void PublishProperties(TPropertyPublisher& aPublisher) override {
    aPublisher.String("Name", FName, "", [this](std::string aValue) { FName = std::move(aValue); });
  }

 private:
  std::string FName;
};

// The target of the read, with one property of each kind the publisher offers here. The default
// passed for each simple property equals its field's initial value, such as 1.0 for Scale and true
// for Visible; change the two together.
class TFuzzComponent : public TComponent {
 public:
  std::string ClassName() const override { return "TFuzzComponent"; }
  void PublishProperties(TPropertyPublisher& aPublisher) override {
    aPublisher.Int<int>("Left", FLeft, 0, [this](int aValue) { FLeft = aValue; });
    aPublisher.Integer("Big", FBig, 0, [this](int64_t aValue) { FBig = aValue; });
    aPublisher.Double("Scale", FScale, 1.0, [this](double aValue) { FScale = aValue; });
    aPublisher.Boolean("Visible", FVisible, true, [this](bool aValue) { FVisible = aValue; });
    aPublisher.String("Caption", FCaption, "", [this](std::string aValue) { FCaption = std::move(aValue); });
    aPublisher.Enum("Kind", FKind, kKinds, 0, [this](int aValue) { FKind = aValue; });
    aPublisher.Set("Kinds", FKinds, kKinds, 0, [this](uint64_t aValue) { FKinds = aValue; });
    aPublisher.Lines("Lines", FLines);
    aPublisher.Object("Font", FFont);
    aPublisher.Collection("Items", FItems);
  }
  // Both properties have a reader only; the second handler is left empty.
  void DefineProperties(TFiler& aFiler) override {
    aFiler.DefineBinaryProperty(
        "Data",
        [this](TStream& aStream) {
          // The block starts with its length in two bytes, in the machine's byte order: 03 00 on a
          // little-endian one means three bytes follow. Sixteen bits keep the resize to 65535
          // bytes at most, whatever the input claims.
          uint16_t size = 0;
          aStream.ReadBuffer(&size, sizeof(size));
          FData.resize(size);
          if (size > 0) aStream.ReadBuffer(FData.data(), size);
        },
        {}, false);
    // The mask keeps the result in 0 to 255 before the cast, so 300 becomes 44. It writes the same
    // field as Left, so the one read later wins.
    aFiler.DefineProperty("Extra", [this](const TFormValue& aValue) { FLeft = static_cast<int>(aValue.AsInteger() & 0xFF); },
                          {}, false);
  }
  // Children are the components the root owns.

 private:
  int FLeft = 0;
  int64_t FBig = 0;
  double FScale = 1.0;
  bool FVisible = true;
  std::string FCaption;
  int FKind = 0;
  uint64_t FKinds = 0;
  TStringList FLines;
  TFuzzFont FFont;
  TOwnedCollection FItems{this, CollectionItemsOf<TFuzzItem>()};
  std::string FData;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer calls this function many times in one process; the static initialiser registers the
  // class just once, before any tree that may name it is read.
  static const bool registered = [] {
    RegisterClass<TFuzzComponent>("TFuzzComponent");
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TFormObject tree;
  try {
    tree = ParseFormText(text);
  } catch (const EReadError&) {
    return 0;
  }
  const std::string printed = PrintFormText(tree);
  // Checks both directions: the printed text must give an equal tree, and printing that tree must
  // give the same text. This stands outside the try blocks, so printed text that fails to parse is
  // reported as well.
  if (!(ParseFormText(printed) == tree) || PrintFormText(ParseFormText(printed)) != printed) std::abort();
  RefPtr<TFuzzComponent> root = CreateComponent<TFuzzComponent>(nullptr);
  try {
    ReadComponentTree(tree, *root);
    TStringStream stream;
    // Writes the component back only after a complete read, since an error skips this step. The
    // output is thrown away; the writing itself is what is exercised.
    WriteComponent(stream, *root);
  } catch (const EReadError&) {
  }
  return 0;
}
