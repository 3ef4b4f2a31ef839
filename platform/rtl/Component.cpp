/*
 * Keeps the ownership tree and the free-notification links between components. Insertion and
 * removal update the owner's counted list and the component's plain owner pointer together, then
 * call Notification. Links are stored on both sides, so whichever component goes first can find
 * the other and erase itself from that list. Destruction tells the linked components first, then
 * detaches and releases the owned ones. The loading and designing flags spread down the owned
 * tree.
 */
#include "platform/rtl/Component.h"

#include <algorithm>
#include <string>

namespace vekt::platform::rtl {

TComponent::~TComponent() {
  // The count is already 0: a handler that takes and drops a reference to
  // this component while it goes must not start a second destruction.
  AddRef();
  FState |= Bit(csDestroying);
  // Each side of a link drops the other before it is told, so a handler
  // that changes links cannot disturb this walk.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->LinkRemove(this);
    other->Notification(this, TOperation::opRemove);
  }
  // Owned components lose their owner before the references go.
  std::vector<RefPtr<TComponent>> owned = std::move(FComponents);
  FComponents.clear();
  // A component that another reference keeps alive would otherwise be left with a pointer to a
  // destroyed owner.
  for (const RefPtr<TComponent>& component : owned) component->FOwner = nullptr;
  owned.clear();
}

TComponent* TComponent::GetComponent(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return FComponents[static_cast<size_t>(aIndex)].get();
}

// Walks upward from this component, so true means aComponent is this component or one of its
// owners, not something it owns. InsertComponent relies on this to refuse ownership cycles.
bool TComponent::Owns(const TComponent* aComponent) const {
  for (const TComponent* owner = this; owner; owner = owner->FOwner) {
    if (owner == aComponent) return true;
  }
  return false;
}

void TComponent::InsertComponent(TComponent* aComponent) {
  if (!aComponent || aComponent->FOwner == this) return;
  // Both checks run before anything changes, so a refused component stays with its previous owner.
  if (Owns(aComponent))
    throw EComponentError("A component cannot own itself or one of its owners");
  if (!aComponent->FName.empty() && FindComponent(aComponent->FName))
    throw EComponentError("A component named " + aComponent->FName + " already exists");
  // The old owner may hold the last reference, and RemoveComponent would then destroy the
  // component before it is added here.
  RefPtr<TComponent> keep(aComponent);
  if (aComponent->FOwner) aComponent->FOwner->RemoveComponent(aComponent);
  FComponents.push_back(keep);
  aComponent->FOwner = this;
  // The state is only switched on here: a component already being designed keeps it under an owner
  // that is not.
  if (InState(csDesigning)) aComponent->SetDesigning(true);
  Notification(aComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* aComponent) {
  if (!aComponent || aComponent->FOwner != this) return;
  auto it = std::find(FComponents.begin(), FComponents.end(), aComponent);
  if (it == FComponents.end()) return;
  // The reference is dropped last: the component may go with it.
  RefPtr<TComponent> keep = std::move(*it);
  FComponents.erase(it);
  aComponent->FOwner = nullptr;
  Notification(aComponent, TOperation::opRemove);
}

void TComponent::FreeNotification(TComponent* aComponent) {
  if (!aComponent || aComponent == this) return;
  LinkAdd(aComponent);
  aComponent->LinkAdd(this);
}

void TComponent::RemoveFreeNotification(TComponent* aComponent) {
  if (!aComponent) return;
  LinkRemove(aComponent);
  aComponent->LinkRemove(this);
}

void TComponent::LinkAdd(TComponent* aComponent) {
  // One entry per partner, however often either side asks, so repeated requests do not lead to
  // repeated notifications.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), aComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(aComponent);
}

void TComponent::LinkRemove(TComponent* aComponent) {
  std::erase(FFreeNotifies, aComponent);
}

void TComponent::SetFlag(TComponentStateFlag aFlag, bool aValue) {
  if (aValue)
    FState |= Bit(aFlag);
  else
    FState &= uint8_t(~Bit(aFlag));
}

void TComponent::SetLoading(bool aValue) {
  SetFlag(csLoading, aValue);
  for (const RefPtr<TComponent>& component : FComponents) component->SetLoading(aValue);
}

void TComponent::SetDesigning(bool aValue) {
  SetFlag(csDesigning, aValue);
  for (const RefPtr<TComponent>& component : FComponents) component->SetDesigning(aValue);
}

namespace {

bool IsValidIdent(const std::string& aText) {
  if (aText.empty() || (aText[0] >= '0' && aText[0] <= '9')) return false;
  return std::all_of(aText.begin(), aText.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

void TComponent::SetName(const std::string& aName) {
  if (aName == FName) return;
  if (!aName.empty() && !IsValidIdent(aName)) throw EComponentError("'" + aName + "' is not a valid component name");
  // The early return above keeps a component from clashing with its own name here. An empty name
  // skips both checks, so siblings may all be unnamed.
  if (!aName.empty() && FOwner && FOwner->FindComponent(aName))
    throw EComponentError("A component named " + aName + " already exists");
  FName = aName;
}

TComponent* TComponent::FindComponent(const std::string& aName) const {
  // Without this, an empty name would match the first unnamed component.
  if (aName.empty()) return nullptr;
  for (const RefPtr<TComponent>& component : FComponents) {
    if (component->FName == aName) return component.get();
  }
  return nullptr;
}

void TComponent::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  if (aRoot != this) return;
  // A copy: the procedure may add components.
  const std::vector<RefPtr<TComponent>> owned = FComponents;
  for (const RefPtr<TComponent>& component : owned) {
    if (!component->GetParentComponent()) aProc(component.get());
  }
}

void TComponent::SetParentComponent(TComponent* /*aParent*/) {}

// Clears the flag on this component alone, unlike SetLoading, which also reaches the owned ones.
void TComponent::Loaded() { SetFlag(csLoading, false); }

void TComponent::Notification(TComponent* /*aComponent*/, TOperation /*aOperation*/) {}

}  // namespace vekt::platform::rtl
