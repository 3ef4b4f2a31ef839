#pragma once
// The design-time editors both widget sets register for their components:
// a file-name property, an element-id list, "Load SVG from file..." and
// "Clear SVG" for components that hold SVG text, and "Edit..." for image
// lists. What differs between the widget sets (which classes, how the
// image-list dialog shows) comes in as functions from each package's
// registration.
//
// The file dialog and the image-list dialogs are hooks: a dialog unit
// installs its own (SetSVGFileChooser, SetImageListDialog); a test installs
// a fake. Without a hook the verbs that need it do nothing.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ide/DesignEditors.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// The open-file dialog: a filter ("Name|*.ext|..."), a default extension,
// and the chosen file; false when cancelled.
struct TSVGOpenFileRequest {
  std::string Filter;
  std::string DefaultExt;
};
using TSVGOpenFileChooser = std::function<bool(const TSVGOpenFileRequest& aRequest, std::string& aFileName)>;

// Lines: a component name, and the component.
using TSVGParentImageListNames = std::vector<std::pair<std::string, platform::rtl::TComponent*>>;
// Shows the image-list editor dialog for aImageList modally and writes the
// working copy back on OK. aParentNames is set for a linked list: the
// form's image lists it may take as its parent.
using TSVGImageListDialog =
    std::function<void(platform::rtl::TComponent* aImageList, const TSVGParentImageListNames* aParentNames)>;

// Process-wide, guarded; an empty function removes the hook.
void SetSVGFileChooser(TSVGOpenFileChooser aChooser);
void SetImageListDialog(const std::string& aPackage, TSVGImageListDialog aDialog);
TSVGImageListDialog GetImageListDialog(const std::string& aPackage);

// "SVG files|*.svg|XML files|*.xml|Text files|*.txt|All files|*.*", ".svg".
TSVGOpenFileRequest SVGOpenFileRequest();
// Asks the installed chooser; false without one or when cancelled.
bool ChooseSVGFile(std::string& aFileName);

class TSVGFileNameProperty : public platform::ide::TStringProperty {
 public:
  using TStringProperty::TStringProperty;
  platform::ide::TPropertyAttributes GetAttributes() override { return {platform::ide::paDialog}; }
  // The chosen file becomes the property's value.
  void Edit() override;
};

// Lists the ids of the elements of the component's current document.
class TSVGIDProperty : public platform::ide::TStringProperty {
 public:
  using TElementIndex = std::function<const platform::rtl::TStringList*(platform::rtl::TComponent*)>;
  TSVGIDProperty(platform::ide::IDesigner* aDesigner, platform::rtl::TComponent* aComponent,
                 platform::ide::TStringPropertyAccess aAccess, TElementIndex aElementIndex)
      : TStringProperty(aDesigner, aComponent, std::move(aAccess)), FElementIndex(std::move(aElementIndex)) {}
  platform::ide::TPropertyAttributes GetAttributes() override { return {platform::ide::paValueList}; }
  void GetValues(const std::function<void(const std::string&)>& aProc) override;

 private:
  TElementIndex FElementIndex;
};

// "Load SVG from file..." and "Clear SVG" on a component that holds SVG
// text (ISVGPersistentControl); other components get no action.
class TSVGControlEditor : public platform::ide::TComponentEditor {
 public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 2; }
  std::string GetVerb(int aIndex) override;
  // A file that cannot be read raises the stream error and leaves the
  // component's text as it was.
  void ExecuteVerb(int aIndex) override;
};

// "Edit..." opens the package's image-list dialog; the form is marked
// modified afterwards, accepted or not.
class TSVGImageListEditor : public platform::ide::TComponentEditor {
 public:
  struct TClasses {
    std::string Package;
    // The package's TVektImageList (named by the designer as parents) and
    // TVektLinkedImageList.
    platform::ide::TComponentClassRef ImageList;
    std::function<bool(const platform::rtl::TComponent*)> IsLinkedImageList;
  };
  TSVGImageListEditor(platform::rtl::TComponent* aComponent, platform::ide::IDesigner* aDesigner, TClasses aClasses)
      : TComponentEditor(aComponent, aDesigner), FClasses(std::move(aClasses)) {}
  int GetVerbCount() override { return 1; }
  std::string GetVerb(int /*aIndex*/) override { return "Edit..."; }
  void ExecuteVerb(int aIndex) override;

 private:
  TClasses FClasses;
};

// The factories a package registers. T is a control class with the view's
// "FileName" and "RootID" and its element index; TList and TLinked are the
// package's image-list classes.
template <class T>
platform::ide::TPropertyEditorFactory SVGFileNamePropertyFactory() {
  return [](platform::ide::IDesigner* aDesigner,
            platform::rtl::TComponent* aComponent) -> std::unique_ptr<platform::ide::TPropertyEditor> {
    T* control = dynamic_cast<T*>(aComponent);
    if (!control) return nullptr;
    return std::make_unique<TSVGFileNameProperty>(
        aDesigner, aComponent,
        platform::ide::TStringPropertyAccess{[control] { return control->GetFilename(); },
                                             [control](const std::string& aValue) { control->SetFilename(aValue); }});
  };
}

template <class T>
platform::ide::TPropertyEditorFactory SVGIDPropertyFactory() {
  return [](platform::ide::IDesigner* aDesigner,
            platform::rtl::TComponent* aComponent) -> std::unique_ptr<platform::ide::TPropertyEditor> {
    T* control = dynamic_cast<T*>(aComponent);
    if (!control) return nullptr;
    return std::make_unique<TSVGIDProperty>(
        aDesigner, aComponent,
        platform::ide::TStringPropertyAccess{[control] { return control->GetRootID(); },
                                             [control](const std::string& aValue) { control->SetRootID(aValue); }},
        [control](platform::rtl::TComponent*) { return control->GetElementIndex(); });
  };
}

platform::ide::TComponentEditorFactory SVGControlEditorFactory();

template <class TList, class TLinked>
platform::ide::TComponentEditorFactory SVGImageListEditorFactory(const std::string& aPackage) {
  return [aPackage](platform::rtl::TComponent* aComponent, platform::ide::IDesigner* aDesigner) {
    TSVGImageListEditor::TClasses classes{
        aPackage,
        {"TVektImageList",
         [](const platform::rtl::TComponent* aList) { return dynamic_cast<const TList*>(aList) != nullptr; }},
        [](const platform::rtl::TComponent* aList) { return dynamic_cast<const TLinked*>(aList) != nullptr; }};
    return std::unique_ptr<platform::ide::TComponentEditor>(
        new TSVGImageListEditor(aComponent, aDesigner, std::move(classes)));
  };
}

}  // namespace vekt
