#pragma once
// The desktop widget set's messages, sent through the class library's
// message manager. Forms announce scale changes with TChangeScaleMessage.

#include "platform/rtl/Messaging.h"

namespace vekt::platform::rtl {
class TComponent;
}

namespace vekt::platform::vcl {

using rtl::TMessageBase;
using rtl::TMessageListener;
using rtl::TMessageManager;

// Sent by a form (the sender) whose controls change scale by M / D.
class TChangeScaleMessage : public TMessageBase {
 public:
  TChangeScaleMessage(rtl::TComponent* aSender, int aM, int aD, bool aIsDpiChange)
      : FSender(aSender), FM(aM), FD(aD), FIsDpiChange(aIsDpiChange) {}
  rtl::TComponent* GetSender() const { return FSender; }
  int GetM() const { return FM; }
  int GetD() const { return FD; }
  bool GetIsDpiChange() const { return FIsDpiChange; }

 private:
  rtl::TComponent* FSender;
  int FM, FD;
  bool FIsDpiChange;
};

}  // namespace vekt::platform::vcl
