#pragma once
// A connection to the X server. Windows and the swap chains presenting to
// them keep the connection they were made on alive.

#include <chrono>
#include <functional>
#include <string>

#include "platform/rtl/Interface.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace vekt::platform::x11 {

using rtl::IInterface;
using rtl::RefPtr;

class TX11Display : public IInterface {
 public:
  // The connection to aName (the DISPLAY variable when empty); null when
  // no server answers.
  static RefPtr<TX11Display> Open(const std::string& aName = std::string());
  ~TX11Display() override;
  TX11Display(const TX11Display&) = delete;
  TX11Display& operator=(const TX11Display&) = delete;

  Display* GetDisplay() const { return FDisplay; }
  // Sends the requests made so far and waits until the server has done
  // them.
  void Sync();
  // Takes events until aMatch accepts one; false when none came within
  // aTimeout (the server is polled, never slept on for the whole time).
  bool WaitForEvent(const std::function<bool(const XEvent&)>& aMatch, std::chrono::milliseconds aTimeout);

 private:
  explicit TX11Display(Display* aDisplay) : FDisplay(aDisplay) {}
  Display* FDisplay;
};

}  // namespace vekt::platform::x11
