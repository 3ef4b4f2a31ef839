#pragma once
// The class library's message manager: subscribers of a message class get
// every message of that class sent through the manager, in the order they
// subscribed. Both widget sets announce scale changes through it.

#include <functional>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace vekt::platform::rtl {

class TMessageBase {
 public:
  virtual ~TMessageBase() = default;
};

using TMessageListener = std::function<void(const void* aSender, const TMessageBase& aMessage)>;

class TMessageManager {
 public:
  // The process-wide manager.
  static TMessageManager& DefaultManager();

  // A subscription id, positive, never reused by this manager.
  template <class TMessage>
  int SubscribeToMessage(TMessageListener aListener) {
    return Subscribe(typeid(TMessage), std::move(aListener));
  }
  template <class TMessage>
  void Unsubscribe(int aId) {
    Unsubscribe(typeid(TMessage), aId);
  }
  // Calls the listeners of the message's class. A listener may subscribe
  // or unsubscribe meanwhile: it changes the next message's listeners.
  void SendMessage(const void* aSender, const TMessageBase& aMessage);

 private:
  struct TSubscription {
    std::type_index Type;
    int Id;
    TMessageListener Listener;
  };
  int Subscribe(std::type_index aType, TMessageListener aListener);
  void Unsubscribe(std::type_index aType, int aId);

  std::mutex FLock;
  std::vector<TSubscription> FSubscriptions;
  int FLastId = 0;
};

}  // namespace vekt::platform::rtl
