#pragma once
// Design-time registration: what a package's registration routine tells the
// host development environment. Palette pages with their component classes,
// property editors and component editors are recorded in memory, in the
// order they were registered, so that a host (or a test) can read them back.
//
// Every record carries the package that made it: two packages may register
// classes of the same name (a desktop and a cross-platform TVektControl),
// and their records stand side by side. Editor records carry a factory, so
// a host makes the editor for a component from its record.
//
// The records are process-wide and guarded by a lock.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ide/DesignEditors.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::ide {

class ERegistrationError : public rtl::Exception {
  using rtl::Exception::Exception;
};

// Makes a new component of the class for a form (the owner).
using TComponentFactory = std::function<rtl::RefPtr<rtl::TComponent>(rtl::TComponent* aOwner)>;

struct TComponentClass {
  TComponentClass(std::string aClassName, TComponentFactory aCreate, std::string aPackage = {})
      : ClassName(std::move(aClassName)), Create(std::move(aCreate)), Package(std::move(aPackage)) {}
  std::string ClassName;
  TComponentFactory Create;
  std::string Package;
};

// The palette class of a component class T made by CreateComponent.
template <class T>
TComponentClass ComponentClassOf(std::string aClassName) {
  return {std::move(aClassName),
          [](rtl::TComponent* aOwner) { return rtl::RefPtr<rtl::TComponent>(rtl::CreateComponent<T>(aOwner).get()); }};
}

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
  std::string Package;
  TPropertyEditorFactory Create;
};

struct TComponentEditorRegistration {
  std::string ComponentClass;
  std::string EditorClass;
  std::string Package;
  TComponentEditorFactory Create;
};

// Puts the classes on the palette page. A class name that the same package
// registered already moves to the new record (a package registering again
// replaces its classes). An empty page, an empty class name or a class
// without a factory raise ERegistrationError, and then nothing of the call
// is kept. The second form sets the package of every class.
void RegisterComponents(const std::string& aPage, const std::vector<TComponentClass>& aClasses);
void RegisterComponents(const std::string& aPackage, const std::string& aPage, std::vector<TComponentClass> aClasses);
// A second editor for the same type, class and property replaces the first.
// An empty property type or editor class raises ERegistrationError.
void RegisterPropertyEditor(const std::string& aPropertyType, const std::string& aComponentClass,
                            const std::string& aPropertyName, const std::string& aEditorClass);
// One editor per component class; a later one replaces the earlier.
void RegisterComponentEditor(const std::string& aComponentClass, const std::string& aEditorClass);
// The same with the package and the factory of the record; the records of
// one package replace each other only.
void RegisterPropertyEditor(TPropertyEditorRegistration aRegistration);
void RegisterComponentEditor(TComponentEditorRegistration aRegistration);

// Copies of the records, in registration order.
std::vector<TComponentRegistration> RegisteredComponents();
std::vector<TPropertyEditorRegistration> RegisteredPropertyEditors();
std::vector<TComponentEditorRegistration> RegisteredComponentEditors();
// The registration of a class name, if there is one (the first package's
// when several name it).
std::optional<TComponentRegistration> FindComponentClass(const std::string& aClassName);
std::optional<TComponentRegistration> FindComponentClass(const std::string& aPackage, const std::string& aClassName);

// What a host does with the records: the editor a package registered for a
// component of class aClassName (null without one, or when its factory
// refuses the component). A property editor registered for no class serves
// every class.
std::unique_ptr<TComponentEditor> CreateComponentEditor(const std::string& aPackage, const std::string& aClassName,
                                                        rtl::TComponent* aComponent, IDesigner* aDesigner);
std::unique_ptr<TPropertyEditor> CreatePropertyEditor(const std::string& aPackage, const std::string& aClassName,
                                                      const std::string& aPropertyName, rtl::TComponent* aComponent,
                                                      IDesigner* aDesigner);
// Forgets everything (the host unloads its packages).
void ClearRegistrations();

}  // namespace vekt::platform::ide
