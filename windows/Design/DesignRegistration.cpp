#include "windows/Design/DesignRegistration.h"

#include "Common/Design/SVGDesignEditors.h"
#include "Common/Elements/DocumentComponent.h"
#include "platform/ide/Registration.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/Image.h"
#include "windows/Controls/WinControl.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/Package.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;
namespace ide = platform::ide;

namespace {

template <class T>
ide::TComponentClass PaletteClass(const char* aName) {
  return {aName, [](rtl::TComponent* aOwner) { return RefPtr<rtl::TComponent>(rtl::CreateComponent<T>(aOwner).get()); },
          {}};
}

template <class T>
bool IsA(const rtl::TComponent* aComponent) {
  return dynamic_cast<const T*>(aComponent) != nullptr;
}

// The string property aName of a control of class T.
template <class T>
ide::TStringPropertyAccess Access(T* aControl, bool aFileName) {
  if (aFileName)
    return {[aControl] { return aControl->GetFilename(); },
            [aControl](const std::string& aValue) { aControl->SetFilename(aValue); }};
  return {[aControl] { return aControl->GetRootID(); },
          [aControl](const std::string& aValue) { aControl->SetRootID(aValue); }};
}

// The property editor of class TEditor for a control of class T.
template <class T>
ide::TPropertyEditorFactory PropertyEditorOf(bool aFileName) {
  return [aFileName](ide::IDesigner* aDesigner, rtl::TComponent* aComponent) -> std::unique_ptr<ide::TPropertyEditor> {
    T* control = dynamic_cast<T*>(aComponent);
    if (!control) return nullptr;
    if (aFileName) return std::make_unique<TSVGFileNameProperty>(aDesigner, aComponent, Access(control, true));
    return std::make_unique<TSVGIDProperty>(aDesigner, aComponent, Access(control, false),
                                            [control](rtl::TComponent*) { return control->GetElementIndex(); });
  };
}

ide::TComponentEditorFactory ControlEditor() {
  return [](rtl::TComponent* aComponent, ide::IDesigner* aDesigner) {
    return std::unique_ptr<ide::TComponentEditor>(new TSVGControlEditor(aComponent, aDesigner));
  };
}

ide::TComponentEditorFactory ImageListEditor() {
  return [](rtl::TComponent* aComponent, ide::IDesigner* aDesigner) {
    TSVGImageListEditor::TClasses classes{PackageName(), {"TVektImageList", &IsA<TVektCustomImageList>},
                                          &IsA<TVektCustomLinkedImageList>};
    return std::unique_ptr<ide::TComponentEditor>(new TSVGImageListEditor(aComponent, aDesigner, classes));
  };
}

}  // namespace

void Register() {
  const std::string package = PackageName();
  const auto propertyEditor = [&](const char* aType, const char* aClass, const char* aProperty, const char* aEditor,
                                  ide::TPropertyEditorFactory aFactory) {
    ide::RegisterPropertyEditor({aType, aClass, aProperty, aEditor, package, std::move(aFactory)});
  };
  propertyEditor("string", "TVektControl", "RootID", "TSVGIDProperty", PropertyEditorOf<TVektCustomControl>(false));
  // The windowed control has the same element index: its ids are listed too.
  propertyEditor("string", "TVektWinControl", "RootID", "TSVGIDProperty",
                 PropertyEditorOf<TVektCustomWinControl>(false));
  propertyEditor("string", "TVektImage", "RootID", "TSVGIDProperty", PropertyEditorOf<TVektCustomControl>(false));
  propertyEditor("TFileName", "TVektControl", "FileName", "TSVGFileNameProperty",
                 PropertyEditorOf<TVektCustomControl>(true));
  propertyEditor("TFileName", "TVektWinControl", "FileName", "TSVGFileNameProperty",
                 PropertyEditorOf<TVektCustomWinControl>(true));
  propertyEditor("TFileName", "TVektImage", "FileName", "TSVGFileNameProperty",
                 PropertyEditorOf<TVektCustomControl>(true));
  for (const char* name : {"TVektControl", "TVektWinControl", "TVektImage", "TVektDoc"})
    ide::RegisterComponentEditor({name, "TSVGControlEditor", package, ControlEditor()});
  for (const char* name : {"TVektImageList", "TVektLinkedImageList"})
    ide::RegisterComponentEditor({name, "TSVGImageListEditor", package, ImageListEditor()});
  ide::RegisterComponents(package, "Vekt",
                          {PaletteClass<TVektControl>("TVektControl"), PaletteClass<TVektWinControl>("TVektWinControl"),
                           PaletteClass<TVektImage>("TVektImage"), PaletteClass<TVektImageList>("TVektImageList"),
                           PaletteClass<TVektLinkedImageList>("TVektLinkedImageList")});
}

}  // namespace vekt::vcl
