/*
 * Keeps one list of listeners under a lock and delivers each message to the subscriptions whose
 * type equals the message's exact dynamic class. Sending first collects the matching ids, then
 * looks each one up again just before calling it. The lock is released during the call, so
 * listeners may subscribe, unsubscribe or send in turn.
 */
#include "platform/rtl/Messaging.h"

#include <algorithm>

namespace vekt::platform::rtl {

TMessageManager& TMessageManager::DefaultManager() {
  static TMessageManager manager;
  return manager;
}

int TMessageManager::Subscribe(std::type_index aType, TMessageListener aListener) {
  std::lock_guard guard(FLock);
  FSubscriptions.push_back({aType, ++FLastId, std::move(aListener)});
  return FLastId;
}

void TMessageManager::Unsubscribe(std::type_index aType, int aId) {
  std::lock_guard guard(FLock);
  std::erase_if(FSubscriptions, [&](const TSubscription& s) { return s.Type == aType && s.Id == aId; });
}

void TMessageManager::SendMessage(const void* aSender, const TMessageBase& aMessage) {
  const std::type_index type(typeid(aMessage));
  std::vector<int> ids;
  {
    std::lock_guard guard(FLock);
    for (const TSubscription& s : FSubscriptions) {
      if (s.Type == type) ids.push_back(s.Id);
    }
  }
  // A listener that went meanwhile (its owner freed by an earlier one) is
  // not called.
  for (int id : ids) {
    TMessageListener listener;
    {
      std::lock_guard guard(FLock);
      auto it = std::find_if(FSubscriptions.begin(), FSubscriptions.end(), [&](const TSubscription& s) { return s.Id == id; });
      if (it == FSubscriptions.end()) continue;
      // The copy keeps the callable alive if the listener unsubscribes itself while it runs.
      listener = it->Listener;
    }
    listener(aSender, aMessage);
  }
}

}  // namespace vekt::platform::rtl
