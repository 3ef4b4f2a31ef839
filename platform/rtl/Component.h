#pragma once
// Components: objects with an owner that keeps them, and free notification.
//
// An owner holds a counted reference to each component it owns, so an owned
// component lives at least as long as its owner keeps it; the component's
// link to its owner is uncounted. A component that goes tells every
// component that asked for free notification (Notification with opRemove),
// so those can drop their plain pointers to it before it is gone.
//
// Components are reference counted like every interface object. Build them
// with CreateComponent, which inserts the finished object into its owner.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/Persistent.h"

namespace vekt::platform::rtl {

class EComponentError : public Exception {
  using Exception::Exception;
};

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : uint8_t { csLoading, csDesigning, csDestroying };

class TComponent : public TPersistent, public virtual IInterface {
 public:
  TComponent() = default;
  ~TComponent() override;

  std::string ClassName() const override { return "TComponent"; }
  // The owner, uncounted; null for a component nobody owns.
  TComponent* GetOwner() const override { return FOwner; }

  // A name is empty or an identifier, unique among the components of the
  // owner: otherwise EComponentError "'<name>' is not a valid component
  // name" or "A component named <name> already exists".
  const std::string& GetName() const { return FName; }
  virtual void SetName(const std::string& aName);
  // The owned component of that name, or null.
  TComponent* FindComponent(const std::string& aName) const;

  // Form files store a component tree: GetChildren names the components a
  // form file keeps inside this one when aRoot is written. By default the
  // root keeps the components it owns that have no parent component.
  using TGetChildProc = std::function<void(TComponent*)>;
  virtual void GetChildren(const TGetChildProc& aProc, TComponent* aRoot);
  // The component this one sits in (a control's parent); null by default.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // Puts a component read from a form file into the component it was
  // stored inside (null: takes it out again); the default does nothing.
  virtual void SetParentComponent(TComponent* aParent);

  int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
  // Raises EListError "List index out of bounds (%d)" outside the list.
  TComponent* GetComponent(int aIndex) const;

  // Takes a counted reference to aComponent, after removing it from its
  // previous owner. A component cannot own itself or one of its owners.
  void InsertComponent(TComponent* aComponent);
  // Gives up the reference; the component may go at once.
  void RemoveComponent(TComponent* aComponent);

  // aComponent gets Notification(this, opRemove) when this component goes,
  // and this component forgets aComponent when that one goes first.
  void FreeNotification(TComponent* aComponent);
  void RemoveFreeNotification(TComponent* aComponent);

  bool InState(TComponentStateFlag aFlag) const { return (FState & Bit(aFlag)) != 0; }
  // Marks the component (and its components) as being read or designed.
  void SetLoading(bool aValue);
  void SetDesigning(bool aValue);
  // Called once its properties are read: leaves the loading state.
  virtual void Loaded();

 protected:
  // aComponent was inserted into or removed from this component's list, or
  // a component this one asked for free notification goes (opRemove).
  virtual void Notification(TComponent* aComponent, TOperation aOperation);

 private:
  static constexpr uint8_t Bit(TComponentStateFlag aFlag) { return uint8_t(1u << aFlag); }
  void SetFlag(TComponentStateFlag aFlag, bool aValue);
  bool Owns(const TComponent* aComponent) const;
  // The two sides of a free-notification link.
  void LinkAdd(TComponent* aComponent);
  void LinkRemove(TComponent* aComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<RefPtr<TComponent>> FComponents;
  // Components linked by free notification, in either direction.
  std::vector<TComponent*> FFreeNotifies;
  uint8_t FState = 0;
};

// A new T owned by aOwner (none when null): the object is finished before
// the owner takes it, so a constructor that raises leaves nothing behind.
template <class T, class... Args>
RefPtr<T> CreateComponent(TComponent* aOwner, Args&&... aArgs) {
  RefPtr<T> component = MakeRef<T>(std::forward<Args>(aArgs)...);
  if (aOwner) aOwner->InsertComponent(component.get());
  return component;
}

}  // namespace vekt::platform::rtl
