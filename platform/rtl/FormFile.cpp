/*
 * Turns live objects into a tree of named values for the form text, and fills live objects from
 * such a tree. Both directions run the object's own PublishProperties and DefineProperties:
 * writing passes a publisher that records values, reading passes one that records setters under
 * the same dotted names. Writing takes a snapshot of the object and of its ancestor, if there is
 * one, keeps the differences and then adds the defined properties. Reading checks the root's
 * class, makes or finds each child, sets its properties while it is loading, and runs Loaded once
 * the whole tree is in.
 */
#include "platform/rtl/FormFile.h"

#include <bit>
#include <map>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "platform/rtl/Exception.h"

namespace vekt::platform::rtl {

namespace {

// A read error that already names its line: passed on unchanged by the
// levels above.
class EFormLineError : public EReadError {
  using EReadError::EReadError;
};

[[noreturn]] void FailAt(int aLine, const std::string& aWhat) {
  throw EFormLineError("Form file line " + std::to_string(aLine) + ": " + aWhat);
}

// Runs aStep; an error of the runtime becomes a read error naming aLine.
template <class F>
void AtLine(int aLine, F&& aStep) {
  try {
    aStep();
  } catch (const EFormLineError&) {
    throw;
  } catch (const Exception& error) {
    // Whatever kind of Exception the step raised, callers see an EReadError. Exceptions outside
    // that family pass through unchanged.
    FailAt(aLine, error.Message());
  }
}

struct TWrittenProperty {
  TFormProperty Property;
  // Consulted only when there is no ancestor; with one, the comparison with the ancestor's value
  // decides.
  bool IsDefault = false;
};

// Everything an object would write, defaults included, and the objects it
// holds by prefix ("" is the object itself, "Font." a held font).
struct TPropertySnapshot {
  // Names carry their full prefix, so the properties of held objects lie flat in this one list.
  std::vector<TWrittenProperty> Published;
  std::vector<std::pair<std::string, TPersistent*>> Objects;
};

// Declared ahead because it and TSnapshotPublisher::Object call each other, once per level of held
// objects.
void TakeSnapshot(TPersistent& aObject, const std::string& aPrefix, TPropertySnapshot& aSnapshot, int aDepth);

// Records values and ignores the setters. Each held object gets a publisher of its own with a
// longer prefix, and all of them fill the same snapshot.
class TSnapshotPublisher : public TPropertyPublisher {
 public:
  TSnapshotPublisher(std::string aPrefix, TPropertySnapshot& aSnapshot, int aDepth)
      : FPrefix(std::move(aPrefix)), FSnapshot(aSnapshot), FDepth(aDepth) {}

  void Integer(std::string_view aName, int64_t aValue, std::optional<int64_t> aDefault,
               const TSetter<int64_t>&) override {
    // An empty optional equals no value, so a property published without a default counts as
    // changed and is written whenever there is no ancestor.
    Add(aName, TFormValue::Integer(aValue), aDefault == aValue);
  }
  void Double(std::string_view aName, double aValue, std::optional<double> aDefault,
              const TSetter<double>&) override {
    // Bit for bit: -0 differs from 0 and a NaN from nothing.
    const bool isDefault = aDefault && std::bit_cast<uint64_t>(*aDefault) == std::bit_cast<uint64_t>(aValue);
    Add(aName, TFormValue::Double(aValue), isDefault);
  }
  void Boolean(std::string_view aName, bool aValue, std::optional<bool> aDefault, const TSetter<bool>&) override {
    Add(aName, TFormValue::Boolean(aValue), aDefault == aValue);
  }
  void String(std::string_view aName, const std::string& aValue, std::optional<std::string_view> aDefault,
              const TSetter<std::string>&) override {
    Add(aName, TFormValue::String(aValue), aDefault == aValue);
  }
  void Enum(std::string_view aName, int aValue, TIdentNames aNames, std::optional<int> aDefault,
            const TSetter<int>&) override {
    // Checked before the default is considered: even a value equal to its default needs a name,
    // because the identifier is built first.
    if (aValue < 0 || static_cast<size_t>(aValue) >= aNames.size())
      throw EWriteError("Property " + FPrefix + std::string(aName) + " has no name for its value");
    Add(aName, TFormValue::Ident(aNames[static_cast<size_t>(aValue)]), aDefault == aValue);
  }
  void Set(std::string_view aName, uint64_t aValue, TIdentNames aNames, std::optional<uint64_t> aDefault,
           const TSetter<uint64_t>&) override {
    std::vector<std::string> idents;
    // Bit n takes the name at index n, so the value 5 gives the names at 0 and 2. Going upwards
    // gives equal sets the same order, which the comparison with an ancestor relies on.
    for (size_t bit = 0; bit < 64; ++bit) {
      if ((aValue >> bit & 1) == 0) continue;
      if (bit >= aNames.size())
        throw EWriteError("Property " + FPrefix + std::string(aName) + " has no name for its value");
      idents.emplace_back(aNames[bit]);
    }
    Add(aName, TFormValue::Set(std::move(idents)), aDefault == aValue);
  }
  void Strings(std::string_view aName, const std::vector<std::string>& aValue,
               const TSetter<std::vector<std::string>>&) override {
    std::vector<TFormValue> items;
    items.reserve(aValue.size());
    for (const std::string& line : aValue) items.push_back(TFormValue::String(line));
    // The suffix has to match the one TSlotPublisher::Strings registers. An empty list counts as
    // the default, yet it is still written when the ancestor's list has lines, so that reading
    // clears them.
    Add(std::string(aName) + ".Strings", TFormValue::List(std::move(items)), aValue.empty());
  }
  void Collection(std::string_view aName, TCollection& aCollection) override {
    std::vector<TFormObject> items;
    for (int i = 0; i < aCollection.GetCount(); ++i) {
      TFormObject item;
      // Items are written against their defaults, even in an inherited form. The collection is
      // compared with the ancestor's as one value, so a single changed item writes the whole
      // collection again.
      item.Properties = WriteProperties(*aCollection.GetItem(i));
      items.push_back(std::move(item));
    }
    Add(aName, TFormValue::Collection(std::move(items)), aCollection.GetCount() == 0);
  }
  void Object(std::string_view aName, TPersistent& aObject) override {
    // Bounds the recursion, which would otherwise run without end for an object that publishes
    // itself or one of its holders.
    if (FDepth >= kMaxFormDepth) throw EWriteError("Objects nested too deeply in " + FPrefix + std::string(aName));
    // The dot belongs to the prefix: "Font" held by the outermost object gives "Font.", and its
    // "Size" becomes "Font.Size".
    TakeSnapshot(aObject, FPrefix + std::string(aName) + ".", FSnapshot, FDepth + 1);
  }

 private:
  void Add(std::string_view aName, TFormValue aValue, bool aIsDefault) {
    FSnapshot.Published.push_back({{FPrefix + std::string(aName), std::move(aValue), 0}, aIsDefault});
  }

  std::string FPrefix;
  TPropertySnapshot& FSnapshot;
  int FDepth;
};

void TakeSnapshot(TPersistent& aObject, const std::string& aPrefix, TPropertySnapshot& aSnapshot, int aDepth) {
  // Entered before the objects it holds, so the later DefineProperties pass visits a holder ahead
  // of what it holds.
  aSnapshot.Objects.emplace_back(aPrefix, &aObject);
  TSnapshotPublisher publisher(aPrefix, aSnapshot, aDepth);
  aObject.PublishProperties(publisher);
}

// Collects what DefineProperties offers. No comparison happens here: the object gets its
// counterpart through the filer's ancestor and says with aHasData whether there is something to
// write.
class TDefineWriter : public TFiler {
 public:
  TDefineWriter(const TPersistent* aAncestor, std::string aPrefix, std::vector<TFormProperty>& aOut)
      : TFiler(aAncestor), FPrefix(std::move(aPrefix)), FOut(aOut) {}

  void DefineProperty(std::string_view aName, const TReadValue&, const TWriteValue& aWrite, bool aHasData) override {
    // The value is produced only once it is known to be wanted, so aWrite does not run for a
    // property without data.
    if (aHasData && aWrite) FOut.push_back({FPrefix + std::string(aName), aWrite(), 0});
  }
  void DefineBinaryProperty(std::string_view aName, const TStreamProc&, const TStreamProc& aWrite,
                            bool aHasData) override {
    if (!aHasData || !aWrite) return;
    TMemoryStream stream;
    aWrite(stream);
    std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
    FOut.push_back({FPrefix + std::string(aName), TFormValue::Binary(std::move(bytes)), 0});
  }

 private:
  std::string FPrefix;
  std::vector<TFormProperty>& FOut;
};

// The properties aObject writes: with an ancestor those that differ from
// it, without one those that differ from their defaults.
std::vector<TFormProperty> PropertiesToWrite(TPersistent& aObject, TPersistent* aAncestor) {
  TPropertySnapshot own;
  TakeSnapshot(aObject, "", own, 0);
  TPropertySnapshot inherited;
  // Points into inherited.Published, which must not grow or be moved from while this map is in
  // use; it is filled only after that snapshot is complete.
  std::unordered_map<std::string, const TFormValue*> inheritedValues;
  std::map<std::string, TPersistent*> inheritedObjects;
  if (aAncestor) {
    TakeSnapshot(*aAncestor, "", inherited, 0);
    for (const TWrittenProperty& written : inherited.Published)
      inheritedValues.emplace(written.Property.Name, &written.Property.Value);
    for (const auto& [prefix, object] : inherited.Objects) inheritedObjects.emplace(prefix, object);
  }
  std::vector<TFormProperty> result;
  // Defaults play no part when there is an ancestor. With a default of 50, an ancestor at 70 and
  // an object at 50, the 50 is written; left out, reading the base file and then this one would
  // end at 70. A property the ancestor does not publish is written too.
  for (TWrittenProperty& written : own.Published) {
    if (aAncestor) {
      auto found = inheritedValues.find(written.Property.Name);
      if (found != inheritedValues.end() && *found->second == written.Property.Value) continue;
    } else if (written.IsDefault) {
      continue;
    }
    result.push_back(std::move(written.Property));
  }
  // Defined properties follow all published ones, so on reading their setters run after those. A
  // held object whose prefix the ancestor lacks gets a null ancestor and decides as if it stood
  // alone.
  for (const auto& [prefix, object] : own.Objects) {
    auto found = inheritedObjects.find(prefix);
    TDefineWriter filer(found != inheritedObjects.end() ? found->second : nullptr, prefix, result);
    object->DefineProperties(filer);
  }
  return result;
}

// How one property of an object is read.
struct TPropertySlot {
  // Only skCollection changes how a slot is used; the other kinds all go through Read.
  enum TKind { skInteger, skDouble, skBoolean, skString, skEnum, skSet, skStrings, skCollection, skValue, skBinary };
  TKind Kind;
  std::function<void(const TFormValue&)> Read;
  // Set for skCollection alone, whose Read stays empty. The slot does not own the collection.
  TCollection* Collection = nullptr;
};

using TPropertySlots = std::unordered_map<std::string, TPropertySlot>;

void CollectSlots(TPersistent& aObject, const std::string& aPrefix, TPropertySlots& aSlots, int aDepth);

// Compares case-sensitively and answers the first match. The error carries no line; AtLine in
// ReadProperties adds it.
int IdentIndex(TIdentNames aNames, const std::string& aIdent) {
  for (size_t i = 0; i < aNames.size(); ++i) {
    if (aIdent == aNames[i]) return static_cast<int>(i);
  }
  throw EReadError("Invalid property value");
}

// The reading counterpart of TSnapshotPublisher: ignores the current values and files each setter
// under the full name. Setters are captured by copy because they run after PublishProperties has
// returned.
class TSlotPublisher : public TPropertyPublisher {
 public:
  TSlotPublisher(std::string aPrefix, TPropertySlots& aSlots, int aDepth)
      : FPrefix(std::move(aPrefix)), FSlots(aSlots), FDepth(aDepth) {}

  void Integer(std::string_view aName, int64_t, std::optional<int64_t>, const TSetter<int64_t>& aSet) override {
    Add(aName, TPropertySlot::skInteger, [aSet](const TFormValue& aValue) { aSet(aValue.AsInteger()); });
  }
  void Double(std::string_view aName, double, std::optional<double>, const TSetter<double>& aSet) override {
    Add(aName, TPropertySlot::skDouble, [aSet](const TFormValue& aValue) { aSet(aValue.AsDouble()); });
  }
  void Boolean(std::string_view aName, bool, std::optional<bool>, const TSetter<bool>& aSet) override {
    Add(aName, TPropertySlot::skBoolean, [aSet](const TFormValue& aValue) { aSet(aValue.AsBoolean()); });
  }
  void String(std::string_view aName, const std::string&, std::optional<std::string_view>,
              const TSetter<std::string>& aSet) override {
    Add(aName, TPropertySlot::skString, [aSet](const TFormValue& aValue) { aSet(aValue.AsString()); });
  }
  void Enum(std::string_view aName, int, TIdentNames aNames, std::optional<int>, const TSetter<int>& aSet) override {
    Add(aName, TPropertySlot::skEnum,
        [aSet, aNames](const TFormValue& aValue) { aSet(IdentIndex(aNames, aValue.AsIdent())); });
  }
  void Set(std::string_view aName, uint64_t, TIdentNames aNames, std::optional<uint64_t>,
           const TSetter<uint64_t>& aSet) override {
    Add(aName, TPropertySlot::skSet, [aSet, aNames](const TFormValue& aValue) {
      // With at most 64 names the largest shift is 63; shifting a 64-bit value by 64 or more is
      // undefined.
      if (aValue.Kind() != TFormValueKind::vkSet || aNames.size() > 64) throw EReadError("Invalid property value");
      uint64_t bits = 0;
      // Names at 0 and 2 give 1 | 4 = 5. A name listed twice sets the same bit again and changes
      // nothing.
      for (const TFormValue& item : aValue.Items()) bits |= uint64_t(1) << IdentIndex(aNames, item.AsIdent());
      aSet(bits);
    });
  }
  void Strings(std::string_view aName, const std::vector<std::string>&,
               const TSetter<std::vector<std::string>>& aSet) override {
    // All lines are converted before the setter runs, so one item of the wrong kind leaves the
    // property as it was.
    FSlots.insert_or_assign(FPrefix + std::string(aName) + ".Strings",
                            TPropertySlot{TPropertySlot::skStrings, [aSet](const TFormValue& aValue) {
                                            if (aValue.Kind() != TFormValueKind::vkList)
                                              throw EReadError("Invalid property value");
                                            std::vector<std::string> lines;
                                            lines.reserve(aValue.Items().size());
                                            for (const TFormValue& item : aValue.Items())
                                              lines.push_back(item.AsString());
                                            aSet(std::move(lines));
                                          }});
  }
  void Collection(std::string_view aName, TCollection& aCollection) override {
    TPropertySlot slot{TPropertySlot::skCollection, {}};
    // ReadProperties passes this pointer to ReadCollection, because items must be made by the
    // collection itself rather than handed to a setter.
    slot.Collection = &aCollection;
    FSlots.insert_or_assign(FPrefix + std::string(aName), std::move(slot));
  }
  void Object(std::string_view aName, TPersistent& aObject) override {
    if (FDepth >= kMaxFormDepth) throw EReadError("Objects nested too deeply");
    CollectSlots(aObject, FPrefix + std::string(aName) + ".", FSlots, FDepth + 1);
  }

 private:
  void Add(std::string_view aName, TPropertySlot::TKind aKind, std::function<void(const TFormValue&)> aRead) {
    // A name published twice keeps the later slot, so a class that publishes a name again after
    // calling its base class replaces the base's setter.
    FSlots.insert_or_assign(FPrefix + std::string(aName), TPropertySlot{aKind, std::move(aRead)});
  }

  std::string FPrefix;
  TPropertySlots& FSlots;
  int FDepth;
};

// Defined properties take precedence over published ones of the same name.
class TDefineReader : public TFiler {
 public:
  TDefineReader(std::string aPrefix, TPropertySlots& aSlots)
      : TFiler(nullptr), FPrefix(std::move(aPrefix)), FSlots(aSlots) {}

  void DefineProperty(std::string_view aName, const TReadValue& aRead, const TWriteValue&, bool) override {
    // Without a reader nothing is filed, and a published slot of that name stays in force.
    if (aRead) FSlots.insert_or_assign(FPrefix + std::string(aName), TPropertySlot{TPropertySlot::skValue, aRead});
  }
  void DefineBinaryProperty(std::string_view aName, const TStreamProc& aRead, const TStreamProc&, bool) override {
    if (!aRead) return;
    FSlots.insert_or_assign(FPrefix + std::string(aName),
                            TPropertySlot{TPropertySlot::skBinary, [aRead](const TFormValue& aValue) {
                                            const std::string& bytes = aValue.AsBinary();
                                            TMemoryStream stream;
                                            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
                                            // Writing leaves the position behind the last byte;
                                            // without the rewind aRead would start at the end.
                                            stream.SetPosition(0);
                                            aRead(stream);
                                          }});
  }

 private:
  std::string FPrefix;
  TPropertySlots& FSlots;
};

// The order gives defined properties their precedence: they are filed second and replace a slot of
// the same name.
void CollectSlots(TPersistent& aObject, const std::string& aPrefix, TPropertySlots& aSlots, int aDepth) {
  TSlotPublisher publisher(aPrefix, aSlots, aDepth);
  aObject.PublishProperties(publisher);
  TDefineReader filer(aPrefix, aSlots);
  aObject.DefineProperties(filer);
}

// Replaces the items instead of merging them. The kind is checked before Clear, so a value of
// another kind leaves the collection untouched; an error within an item leaves those added so far.
void ReadCollection(TCollection& aCollection, const TFormValue& aValue) {
  if (aValue.Kind() != TFormValueKind::vkCollection) throw EReadError("Invalid property value");
  // EndUpdate has to match this on both ways out, or the collection would stay in its updating
  // state.
  aCollection.BeginUpdate();
  try {
    aCollection.Clear();
    for (const TFormObject& item : aValue.CollectionItems()) {
      TCollectionItem* added = aCollection.Add();
      // The item's line serves errors that have none of their own; a failing property already
      // names its line.
      AtLine(item.Line, [&] { ReadProperties(*added, item.Properties); });
    }
  } catch (...) {
    aCollection.EndUpdate();
    throw;
  }
  aCollection.EndUpdate();
}

// Serves one read. FLoaded and FCreated grow as the tree is walked and tell the error path what to
// undo.
class TTreeReader {
 public:
  explicit TTreeReader(TComponent& aRoot) : FRoot(aRoot) {}

  void Read(const TFormObject& aTree) {
    try {
      // Comes first so that a tree of the wrong class fails before the root is changed. A tree
      // without a name leaves the root's name alone.
      AtLine(aTree.Line, [&] {
        CheckRootClass(aTree.ClassName);
        if (!aTree.Name.empty()) FRoot.SetName(aTree.Name);
      });
      Start(FRoot);
      // Each component gets its own properties before its children are made or found, here and in
      // ReadChildren.
      ReadProperties(FRoot, aTree.Properties);
      ReadChildren(aTree, FRoot);
      // Runs in file order, root first, and only after the last property is set, so Loaded can
      // count on the whole tree being there.
      for (TComponent* component : FLoaded) component->Loaded();
      // Components of the root that the file did not name were marked too.
      FRoot.SetLoading(false);
    } catch (...) {
      // Undoes the loading state and the components made. Properties already set on the root or on
      // inherited components keep their new values.
      for (TComponent* component : FLoaded) component->SetLoading(false);
      // The components this read made go again, the last made first: out
      // of the component they were put in (a parent holding a control would
      // keep it showing) and out of their owner.
      for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
        // A failure to leave the parent must neither stop the clean-up of the rest nor replace the
        // error being reported.
        try {
          (*it)->SetParentComponent(nullptr);
        } catch (const Exception&) {
        }
        // The reference in FCreated keeps the component alive until it has left both parent and
        // owner.
        if (TComponent* owner = (*it)->GetOwner()) owner->RemoveComponent(it->get());
      }
      FCreated.clear();
      throw;
    }
  }

 private:
  // A registered base class is accepted as well, which lets the file of a base form be read into
  // an object of a derived class.
  void CheckRootClass(const std::string& aClassName) const {
    if (aClassName == FRoot.ClassName()) return;
    const std::optional<TComponentClassInfo> info = FindClass(aClassName);
    if (!info || !info->IsInstance(&FRoot))
      throw EReadError("Class " + aClassName + " does not match " + FRoot.ClassName());
  }

  // Has to come before the component's properties, so that their setters run in the loading state.
  void Start(TComponent& aComponent) {
    aComponent.SetLoading(true);
    FLoaded.push_back(&aComponent);
  }

  void ReadChildren(const TFormObject& aNode, TComponent& aParent) {
    for (const TFormObject& child : aNode.Children) {
      TComponent* component = nullptr;
      // aParent matters only to Create; an inherited component stays in the parent it already has.
      AtLine(child.Line, [&] { component = child.Inherited ? FindInherited(child) : Create(child, aParent); });
      Start(*component);
      ReadProperties(*component, child.Properties);
      ReadChildren(child, *component);
    }
  }

  TComponent* FindInherited(const TFormObject& aChild) {
    // The search goes through the root's components, not the parent node's, so nesting in the file
    // does not affect which one is found. The class must then match exactly; a derived one is
    // refused.
    TComponent* component = FRoot.FindComponent(aChild.Name);
    if (!component) throw EReadError("Ancestor for '" + aChild.Name + "' not found");
    if (component->ClassName() != aChild.ClassName)
      throw EReadError("Class " + aChild.ClassName + " does not match " + component->ClassName());
    return component;
  }

  TComponent* Create(const TFormObject& aChild, TComponent& aParent) {
    const std::optional<TComponentClassInfo> info = FindClass(aChild.ClassName);
    if (!info) throw EReadError("Class " + aChild.ClassName + " not found");
    RefPtr<TComponent> component = info->Create(&FRoot);
    if (!component) throw EReadError("Class " + aChild.ClassName + " made no component");
    // Listed before the name and the parent are set, so a failure in either is still undone.
    FCreated.push_back(component);
    component->SetName(aChild.Name);
    component->SetParentComponent(&aParent);
    return component.get();
  }

  TComponent& FRoot;
  // Found and made components alike, the root first.
  std::vector<TComponent*> FLoaded;
  std::vector<RefPtr<TComponent>> FCreated;
};

// Writes one component and, through GetChildren, those below it. A non-null aAncestor marks the
// node as inherited; aAncestorRoot stays the same on all levels because counterparts are looked up
// from there.
TFormObject WriteTree(TComponent& aComponent, TComponent* aAncestor, TComponent& aRoot, TComponent* aAncestorRoot,
                      int aDepth) {
  if (aDepth > kMaxFormDepth) throw EWriteError("Components nested too deeply");
  TFormObject node;
  node.Inherited = aAncestor != nullptr;
  node.Name = aComponent.GetName();
  node.ClassName = aComponent.ClassName();
  // The root is exempt since reading fills an existing object. For the others the registered type
  // must be the actual type: a subclass that kept its base's ClassName would otherwise come back
  // as the base.
  if (&aComponent != &aRoot) {
    const std::optional<TComponentClassInfo> info = FindClass(node.ClassName);
    if (!info || info->Type != std::type_index(typeid(aComponent)))
      throw EWriteError("Class " + node.ClassName + " is not registered");
  }
  node.Properties = PropertiesToWrite(aComponent, aAncestor);
  aComponent.GetChildren(
      [&](TComponent* aChild) {
        // Matched by name at any depth. A child without a counterpart gets a null ancestor and is
        // written as a new object, compared with its defaults.
        TComponent* ancestor = aAncestorRoot ? aAncestorRoot->FindComponent(aChild->GetName()) : nullptr;
        node.Children.push_back(WriteTree(*aChild, ancestor, aRoot, aAncestorRoot, aDepth + 1));
      },
      &aRoot);
  return node;
}

}  // namespace

std::vector<TFormProperty> WriteProperties(TPersistent& aObject) { return PropertiesToWrite(aObject, nullptr); }

void ReadProperties(TPersistent& aObject, const std::vector<TFormProperty>& aProperties) {
  if (aProperties.empty()) return;
  TPropertySlots slots;
  // The slots point at the collections present now, so no setter may replace a collection object
  // while the loop runs.
  CollectSlots(aObject, "", slots, 0);
  // Setters run in file order, and those before a failing property have already taken effect.
  for (const TFormProperty& property : aProperties) {
    AtLine(property.Line, [&] {
      auto found = slots.find(property.Name);
      if (found == slots.end()) throw EReadError("Property " + property.Name + " does not exist");
      if (found->second.Kind == TPropertySlot::skCollection)
        ReadCollection(*found->second.Collection, property.Value);
      else
        found->second.Read(property.Value);
    });
  }
}

TFormObject WriteComponentTree(TComponent& aRoot, TComponent* aAncestor) {
  return WriteTree(aRoot, aAncestor, aRoot, aAncestor, 0);
}

void WriteComponent(TStream& aStream, TComponent& aRoot, TComponent* aAncestor) {
  // The whole text is ready before the first byte goes out, so an error while collecting leaves
  // the stream as it was.
  const std::string text = PrintFormText(WriteComponentTree(aRoot, aAncestor));
  aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void ReadComponentTree(const TFormObject& aTree, TComponent& aRoot) { TTreeReader(aRoot).Read(aTree); }

// Parsing finishes before aRoot is touched, so a syntax error changes nothing in it.
void ReadComponent(TStream& aStream, TComponent& aRoot) { ReadComponentTree(ParseFormText(ReadFormText(aStream)), aRoot); }

std::string ReadFormText(TStream& aStream) {
  // Counts from the current position. A position past the end gives a negative number and reads as
  // empty text; the limit is checked before memory is reserved.
  const int64_t available = aStream.GetSize() - aStream.GetPosition();
  if (available > kMaxFormText) throw EReadError("Form file too large");
  std::string text(static_cast<size_t>(available > 0 ? available : 0), '\0');
  if (!text.empty()) aStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

// Appends in call order without looking for an earlier property of the same name.
void TFormWriter::WriteInteger(const std::string& aName, int64_t aValue) {
  FProperties.push_back({aName, TFormValue::Integer(aValue), 0});
}

void TFormWriter::WriteBoolean(const std::string& aName, bool aValue) {
  FProperties.push_back({aName, TFormValue::Boolean(aValue), 0});
}

void WriteComponentText(TStream& aStream, const std::string& aName, const std::string& aClassName,
                        const std::function<void(TFormWriter&)>& aWrite) {
  TFormWriter writer;
  if (aWrite) aWrite(writer);
  TFormObject object;
  object.Name = aName;
  object.ClassName = aClassName;
  object.Properties = writer.Properties();
  const std::string text = PrintFormText(object);
  aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

std::string ReadComponentText(TStream& aStream, const std::string& aClassName,
                              const std::function<void(const std::string& aName, const TFormValue& aValue)>& aRead) {
  const TFormObject object = ParseFormText(ReadFormText(aStream));
  // Compares the exact name without asking the class registry. This and the check for children
  // come before the first call of aRead, so aRead sees nothing of an unsuitable object.
  if (object.ClassName != aClassName) FailAt(object.Line, "class " + aClassName + " expected");
  if (!object.Children.empty()) FailAt(object.Children.front().Line, "no child objects expected");
  for (const TFormProperty& property : object.Properties) {
    // An Exception raised by aRead is reported with the line of the property it was given.
    AtLine(property.Line, [&] {
      if (aRead) aRead(property.Name, property.Value);
    });
  }
  return object.Name;
}

}  // namespace vekt::platform::rtl
