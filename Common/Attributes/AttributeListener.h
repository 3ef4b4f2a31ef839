#pragma once
// Hears of an attribute's changes. An element listens to each of its
// attributes itself instead of every attribute holding a callback of its
// own.

namespace vekt {

struct ISVGAttribute;

class TSVGAttributeListener {
 public:
  virtual void AttributeChanged(ISVGAttribute* aAttr) = 0;

 protected:
  ~TSVGAttributeListener() = default;
};

}  // namespace vekt
