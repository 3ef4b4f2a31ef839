#pragma once
// The text form-file format of component properties:
//
//   object AnimationTimer1: TVektAnimationTimer
//     FrameRate = 30
//     IsPaused = True
//   end
//
// A component writes the properties that differ from their stored defaults
// and reads them back through its own setters, in the order they stand.
// Only what components of this library store is supported: whole numbers
// and booleans, one object without children.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Stream.h"

namespace vekt::platform::rtl {

class TFormWriter {
 public:
  void WriteInteger(const std::string& aName, int64_t aValue);
  void WriteBoolean(const std::string& aName, bool aValue);

  struct TProperty {
    std::string Name;
    std::string Value;
  };
  const std::vector<TProperty>& Properties() const { return FProperties; }

 private:
  std::vector<TProperty> FProperties;
};

// One property value as read; the typed readers raise EReadError
// "Invalid property value" for text of another kind.
class TFormValue {
 public:
  explicit TFormValue(std::string aText) : FText(std::move(aText)) {}
  int64_t AsInteger() const;
  bool AsBoolean() const;
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

// Writes one object with the properties aWrite puts into the writer.
void WriteComponentText(TStream& aStream, const std::string& aName, const std::string& aClassName,
                        const std::function<void(TFormWriter&)>& aWrite);

// Reads one object of class aClassName and hands each property to aRead in
// the order they stand; answers the object's name. Raises EReadError for
// text that is not such an object (message naming the line), another
// class, or more than 1 MB of text.
std::string ReadComponentText(TStream& aStream, const std::string& aClassName,
                              const std::function<void(const std::string& aName, const TFormValue& aValue)>& aRead);

}  // namespace vekt::platform::rtl
