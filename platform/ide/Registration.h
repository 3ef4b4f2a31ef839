#pragma once
// Design-time registration: what a package's registration routine tells the
// host development environment. Palette pages with their component classes,
// property editors and component editors are recorded in memory, in the
// order they were registered, so that a host (or a test) can read them back.
//
// The records are process-wide and guarded by a lock.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::ide {

class ERegistrationError : public rtl::Exception {
  using rtl::Exception::Exception;
};

// Makes a new component of the class for a form (the owner).
using TComponentFactory = std::function<rtl::RefPtr<rtl::TComponent>(rtl::TComponent* aOwner)>;

struct TComponentClass {
  std::string ClassName;
  TComponentFactory Create;
};

struct TComponentRegistration {
  std::string Page;
  TComponentClass ComponentClass;
};

// An editor for the properties of one type; ComponentClass and
// PropertyName narrow it to one class and one property when not empty.
struct TPropertyEditorRegistration {
  std::string PropertyType;
  std::string ComponentClass;
  std::string PropertyName;
  std::string EditorClass;
};

struct TComponentEditorRegistration {
  std::string ComponentClass;
  std::string EditorClass;
};

// Puts the classes on the palette page. A class name that is already
// registered moves to the new record (a package registering again replaces
// its classes). An empty page, an empty class name or a class without a
// factory raise ERegistrationError, and then nothing of the call is kept.
void RegisterComponents(const std::string& aPage, const std::vector<TComponentClass>& aClasses);
// A second editor for the same type, class and property replaces the first.
// An empty property type or editor class raises ERegistrationError.
void RegisterPropertyEditor(const std::string& aPropertyType, const std::string& aComponentClass,
                            const std::string& aPropertyName, const std::string& aEditorClass);
// One editor per component class; a later one replaces the earlier.
void RegisterComponentEditor(const std::string& aComponentClass, const std::string& aEditorClass);

// Copies of the records, in registration order.
std::vector<TComponentRegistration> RegisteredComponents();
std::vector<TPropertyEditorRegistration> RegisteredPropertyEditors();
std::vector<TComponentEditorRegistration> RegisteredComponentEditors();
// The registration of a class name, if there is one.
std::optional<TComponentRegistration> FindComponentClass(const std::string& aClassName);
// Forgets everything (the host unloads its packages).
void ClearRegistrations();

}  // namespace vekt::platform::ide
