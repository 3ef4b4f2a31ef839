#pragma once
// Sets a flag for a scope and gives it back its old value when the scope is
// left, also by an exception: the image lists and their editor mark their
// own operations with it, so the notifications those raise are told apart.

namespace vekt {

class TFlagScope {
 public:
  explicit TFlagScope(bool& aFlag) : FFlag(aFlag), FOld(aFlag) { FFlag = true; }
  ~TFlagScope() { FFlag = FOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

}  // namespace vekt
