#pragma once
// Intrusive, atomically reference-counted interfaces.
//
// Every interface derives virtually from IInterface, so an object that
// implements several interfaces still has exactly one reference count.
// Objects start with a count of 0; the first RefPtr that takes them owns them.
// Back links (child to parent, element to document) are plain raw pointers
// that are never counted (see SetWeak).

#include <atomic>
#include <cstddef>
#include <utility>

namespace vekt::platform::rtl {

class IInterface {
 public:
  void AddRef() const noexcept { FRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() const noexcept {
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int RefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }

 protected:
  IInterface() noexcept = default;
  // A copy is a new object: it never inherits the original's owners.
  IInterface(const IInterface&) noexcept {}
  IInterface& operator=(const IInterface&) noexcept { return *this; }
  virtual ~IInterface() = default;

 private:
  mutable std::atomic<int> FRefCount{0};
};

// Convenience base for implementation classes.
class TInterfacedObject : public virtual IInterface {};

template <class T>
class RefPtr {
 public:
  using element_type = T;

  constexpr RefPtr() noexcept = default;
  constexpr RefPtr(std::nullptr_t) noexcept {}
  explicit RefPtr(T* p) noexcept : FPtr(p) { Retain(); }
  RefPtr(const RefPtr& o) noexcept : FPtr(o.FPtr) { Retain(); }
  RefPtr(RefPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) noexcept : FPtr(o.get()) { Retain(); }
  template <class U>
  RefPtr(RefPtr<U>&& o) noexcept : FPtr(o.Detach()) {}
  ~RefPtr() { Drop(); }

  RefPtr& operator=(const RefPtr& o) noexcept { return Reset(o.FPtr); }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) {
      Drop();
      FPtr = std::exchange(o.FPtr, nullptr);
    }
    return *this;
  }
  RefPtr& operator=(T* p) noexcept { return Reset(p); }
  RefPtr& operator=(std::nullptr_t) noexcept { return Reset(nullptr); }

  T* get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  T& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }

  // Gives up ownership without releasing; the caller now holds the reference.
  T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

  friend bool operator==(const RefPtr& a, const RefPtr& b) noexcept { return a.FPtr == b.FPtr; }
  friend bool operator==(const RefPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }
  friend bool operator==(const RefPtr& a, const T* b) noexcept { return a.FPtr == b; }

 private:
  RefPtr& Reset(T* p) noexcept {
    if (p) p->AddRef();
    T* old = std::exchange(FPtr, p);
    if (old) old->Release();
    return *this;
  }
  void Retain() const noexcept {
    if (FPtr) FPtr->AddRef();
  }
  void Drop() noexcept {
    if (FPtr) std::exchange(FPtr, nullptr)->Release();
  }

  T* FPtr = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Interface query: the object's implementation of T, or null.
template <class T, class U>
RefPtr<T> Supports(const RefPtr<U>& p) noexcept {
  return RefPtr<T>(dynamic_cast<T*>(p.get()));
}
template <class T, class U>
T* Supports(U* p) noexcept {
  return dynamic_cast<T*>(p);
}

// Stores a back link without counting it. The holder must not outlive the
// object it points at; owners clear such links when they go.
template <class T, class U>
void SetWeak(T*& field, U* value) noexcept {
  field = value;
}

}  // namespace vekt::platform::rtl
