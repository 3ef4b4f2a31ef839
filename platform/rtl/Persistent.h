#pragma once
// Persistent objects: objects that copy themselves from others (Assign) and
// that form files store (see FormFile.h).
//
// A persistent class names its stored properties in PublishProperties, one
// call of the publisher per property with the current value, the default
// (a property equal to its default is not written) and the setter the
// reader calls. Values that are no plain property (pixel blocks, compressed
// text) are defined in DefineProperties with functions of their own.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/Exception.h"

namespace vekt::platform::rtl {

class TCollection;
class TFiler;
class TFormValue;
class TPropertyPublisher;
class TStream;
class TStringList;

class TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;

  // Copies aSource into this object. A class that does not know aSource
  // asks aSource's AssignTo; when neither knows the other it raises
  // EConvertError "Cannot assign a <source class> to a <class>".
  virtual void Assign(const TPersistent* aSource);
  // The class name form files store; every stored class gives its own.
  virtual std::string ClassName() const { return "TPersistent"; }
  // The object that owns this one, when there is one (null otherwise).
  virtual TPersistent* GetOwner() const { return nullptr; }

  virtual void PublishProperties(TPropertyPublisher& aPublisher);
  virtual void DefineProperties(TFiler& aFiler);

 protected:
  // Copies this object into aDest; the default raises the assign error.
  virtual void AssignTo(TPersistent* aDest) const;
  [[noreturn]] void AssignError(const TPersistent* aSource) const;
};

// Names for the values of an enumeration or a set, by ordinal.
using TIdentNames = std::span<const char* const>;

// Visits the published properties of one object. The writer reads the
// values and defaults, the reader keeps the setters. A default of nullopt
// means the property is always written.
class TPropertyPublisher {
 public:
  template <class T>
  using TSetter = std::function<void(T)>;

  virtual ~TPropertyPublisher() = default;

  virtual void Integer(std::string_view aName, int64_t aValue, std::optional<int64_t> aDefault,
                       const TSetter<int64_t>& aSet) = 0;
  // Written so that reading gives back the same double, bit for bit.
  virtual void Double(std::string_view aName, double aValue, std::optional<double> aDefault,
                      const TSetter<double>& aSet) = 0;
  virtual void Boolean(std::string_view aName, bool aValue, std::optional<bool> aDefault,
                       const TSetter<bool>& aSet) = 0;
  // Any bytes (UTF-8 text); the default is the empty string unless given.
  virtual void String(std::string_view aName, const std::string& aValue, std::optional<std::string_view> aDefault,
                      const TSetter<std::string>& aSet) = 0;
  // An enumeration stored as the name of its ordinal.
  virtual void Enum(std::string_view aName, int aValue, TIdentNames aNames, std::optional<int> aDefault,
                    const TSetter<int>& aSet) = 0;
  // A set of ordinals of aNames, bit n standing for aNames[n].
  virtual void Set(std::string_view aName, uint64_t aValue, TIdentNames aNames, std::optional<uint64_t> aDefault,
                   const TSetter<uint64_t>& aSet) = 0;
  // A list of lines, written when not empty.
  virtual void Strings(std::string_view aName, const std::vector<std::string>& aValue,
                       const TSetter<std::vector<std::string>>& aSet) = 0;
  // The items of a collection, written when there is at least one; reading
  // replaces the items.
  virtual void Collection(std::string_view aName, TCollection& aCollection) = 0;
  // An object held by the owner (a font, a padding): its properties are
  // stored as "<name>.<property>".
  virtual void Object(std::string_view aName, TPersistent& aObject) = 0;

  // Whole numbers of a narrower type: reading a value outside the type
  // raises EReadError "Invalid property value".
  template <class T>
  void Int(std::string_view aName, T aValue, std::optional<T> aDefault, const TSetter<T>& aSet) {
    std::optional<int64_t> def;
    if (aDefault) def = static_cast<int64_t>(*aDefault);
    Integer(aName, static_cast<int64_t>(aValue), def, [aSet](int64_t aRead) {
      const bool inRange = std::is_signed_v<T>
                               ? aRead >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                                     aRead <= static_cast<int64_t>(std::numeric_limits<T>::max())
                               : aRead >= 0 && static_cast<uint64_t>(aRead) <= std::numeric_limits<T>::max();
      if (!inRange) throw EReadError("Invalid property value");
      aSet(static_cast<T>(aRead));
    });
  }
  // A string list as its lines.
  void Lines(std::string_view aName, TStringList& aList);
};

// Properties of an object that are no published property: DefineProperties
// tells the filer each one's name, how to read it, how to write it and
// whether the object has anything to write (usually compared with
// GetAncestor, the same object of the form this one inherits from).
class TFiler {
 public:
  using TReadValue = std::function<void(const TFormValue&)>;
  using TWriteValue = std::function<TFormValue()>;
  using TStreamProc = std::function<void(TStream&)>;

  virtual ~TFiler() = default;

  // The object of the inherited form that this one is compared with; null
  // when the form inherits nothing or the object is new in it.
  const TPersistent* GetAncestor() const { return FAncestor; }

  virtual void DefineProperty(std::string_view aName, const TReadValue& aRead, const TWriteValue& aWrite,
                              bool aHasData) = 0;
  // The property's bytes: the writer gets an empty stream to fill, the
  // reader a stream over exactly the stored bytes.
  virtual void DefineBinaryProperty(std::string_view aName, const TStreamProc& aRead, const TStreamProc& aWrite,
                                    bool aHasData) = 0;

 protected:
  explicit TFiler(const TPersistent* aAncestor) : FAncestor(aAncestor) {}

 private:
  const TPersistent* FAncestor;
};

}  // namespace vekt::platform::rtl
