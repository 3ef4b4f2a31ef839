#pragma once
// What a component that holds a bitmap offers to others that show it: the
// bitmap, and free notification so that they drop it before it goes.

#include "platform/fmx/Bitmap.h"
#include "platform/rtl/Component.h"

namespace vekt::platform::fmx {

class IBitmapObject : public virtual rtl::IInterface {
 public:
  // aObject gets Notification(opRemove) when the bitmap's holder goes.
  virtual void AddFreeNotify(rtl::TComponent* aObject) = 0;
  virtual void RemoveFreeNotify(rtl::TComponent* aObject) = 0;
  // Null while there is no bitmap.
  virtual TBitmap* GetBitmap() = 0;
};

}  // namespace vekt::platform::fmx
