#pragma once
// Form files: the one readable text format in which both widget sets store
// component trees (FormFileSyntax.h shows the text).
//
// A component with properties: publish them, register the class, write and
// read the tree.
//
//   class TGauge : public TComponent {
//    public:
//     std::string ClassName() const override { return "TGauge"; }
//     void PublishProperties(TPropertyPublisher& aPublisher) override {
//       TComponent::PublishProperties(aPublisher);
//       aPublisher.Int<int>("Level", FLevel, 50, [this](int aValue) { SetLevel(aValue); });
//       aPublisher.String("Caption", FCaption, "", [this](std::string aValue) { FCaption = std::move(aValue); });
//       aPublisher.Enum("Kind", FKind, kKindNames, 0, [this](int aValue) { FKind = aValue; });
//     }
//   };
//   RegisterClass<TGauge>("TGauge");          // once, before reading
//   WriteComponent(stream, *form);             // children: TComponent::GetChildren
//   ReadComponent(stream, *form);              // Loaded runs on every component read
//
// A collection: items of a TCollectionItem class made by the collection.
//
//   class TStop : public TCollectionItem {
//    public:
//     using TCollectionItem::TCollectionItem;
//     void PublishProperties(TPropertyPublisher& aPublisher) override {
//       aPublisher.Double("Offset", FOffset, 0.0, [this](double aValue) { FOffset = aValue; });
//     }
//     void Assign(const TPersistent* aSource) override;   // for TCollection::Assign
//     double FOffset = 0;
//   };
//   TOwnedCollection FStops{this, CollectionItemsOf<TStop>()};
//   ... in PublishProperties:  aPublisher.Collection("Stops", FStops);
//
// A binary property: bytes of the object's own format, written as hex.
//
//   void TPicture::DefineProperties(TFiler& aFiler) {
//     TComponent::DefineProperties(aFiler);
//     const auto* ancestor = dynamic_cast<const TPicture*>(aFiler.GetAncestor());
//     const bool hasData = ancestor ? !SameData(*ancestor) : !FData.empty();
//     aFiler.DefineBinaryProperty("Data", [this](TStream& aStream) { ReadData(aStream); },
//                                 [this](TStream& aStream) { WriteData(aStream); }, hasData);
//   }
//
// An inherited form: WriteComponent(stream, *derived, ancestor.get()) writes
// only what differs from ancestor (a form read from the base form's file);
// reading the base file and then the derived file into one object rebuilds
// it. Errors of reading are EReadError "Form file line <n>: <what>".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/FormFileSyntax.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::rtl {

// aRoot with the components GetChildren gives, and theirs, as a tree. With
// aAncestor, an inherited form: properties equal to the ancestor's are left
// out and children the ancestor has (by name) are marked inherited. A child
// whose class is not registered under its ClassName raises EWriteError.
TFormObject WriteComponentTree(TComponent& aRoot, TComponent* aAncestor = nullptr);
void WriteComponent(TStream& aStream, TComponent& aRoot, TComponent* aAncestor = nullptr);

// Reads a tree into aRoot: the root's properties, then its children, made by
// the class registry (owned by aRoot, placed with SetParentComponent) or,
// for inherited ones, found among aRoot's components by name. Every
// component read is in the loading state until all is read; then each gets
// Loaded. On an error the components the call made are removed again and
// EReadError names the line. The tree's class must be aRoot's class or a
// registered class aRoot derives from.
void ReadComponentTree(const TFormObject& aTree, TComponent& aRoot);
void ReadComponent(TStream& aStream, TComponent& aRoot);

// The published and defined properties of one object, without ancestor;
// and reading them back (EReadError for a property the object lacks).
std::vector<TFormProperty> WriteProperties(TPersistent& aObject);
void ReadProperties(TPersistent& aObject, const std::vector<TFormProperty>& aProperties);

// The rest of aStream as text; EReadError "Form file too large" past
// kMaxFormText.
std::string ReadFormText(TStream& aStream);

// One object of properties written and read by hand (the animation timer).
class TFormWriter {
 public:
  void WriteInteger(const std::string& aName, int64_t aValue);
  void WriteBoolean(const std::string& aName, bool aValue);
  const std::vector<TFormProperty>& Properties() const { return FProperties; }

 private:
  std::vector<TFormProperty> FProperties;
};

void WriteComponentText(TStream& aStream, const std::string& aName, const std::string& aClassName,
                        const std::function<void(TFormWriter&)>& aWrite);

// Reads one object of class aClassName without children and hands each
// property to aRead in the order they stand; answers the object's name.
std::string ReadComponentText(TStream& aStream, const std::string& aClassName,
                              const std::function<void(const std::string& aName, const TFormValue& aValue)>& aRead);

}  // namespace vekt::platform::rtl
