#include "crossplatform/Design/DesignRegistration.h"

#include "Common/Design/SVGDesignEditors.h"
#include "crossplatform/ControlFMX.h"
#include "crossplatform/ImageListDialog/ImageListDialog.h"
#include "crossplatform/ImageFMX.h"
#include "crossplatform/ImageListFMX.h"
#include "crossplatform/LinkedImageFMX.h"
#include "crossplatform/Package.h"
#include "platform/ide/Registration.h"

namespace vekt::fmx {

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

// Both controls and the image share the view's properties.
ide::TPropertyEditorFactory PropertyEditorOf(bool aFileName) {
  return [aFileName](ide::IDesigner* aDesigner, rtl::TComponent* aComponent) -> std::unique_ptr<ide::TPropertyEditor> {
    auto* control = dynamic_cast<TVektBaseControl*>(aComponent);
    if (!control) return nullptr;
    if (aFileName)
      return std::make_unique<TSVGFileNameProperty>(
          aDesigner, aComponent,
          ide::TStringPropertyAccess{[control] { return control->GetFilename(); },
                                     [control](const std::string& aValue) { control->SetFilename(aValue); }});
    return std::make_unique<TSVGIDProperty>(
        aDesigner, aComponent,
        ide::TStringPropertyAccess{[control] { return control->GetRootID(); },
                                   [control](const std::string& aValue) { control->SetRootID(aValue); }},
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
  // "Edit..." on the image lists opens this package's editor dialog.
  InstallImageListDialog();
  for (const char* name : {"TVektControl", "TVektImage"})
    ide::RegisterPropertyEditor({"string", name, "RootID", "TSVGIDProperty", package, PropertyEditorOf(false)});
  for (const char* name : {"TVektControl", "TVektImage"})
    ide::RegisterPropertyEditor(
        {"TFileName", name, "FileName", "TSVGFileNameProperty", package, PropertyEditorOf(true)});
  for (const char* name : {"TVektControl", "TVektImage", "TVektDoc"})
    ide::RegisterComponentEditor({name, "TSVGControlEditor", package, ControlEditor()});
  for (const char* name : {"TVektImageList", "TVektLinkedImageList"})
    ide::RegisterComponentEditor({name, "TSVGImageListEditor", package, ImageListEditor()});
  ide::RegisterComponents(package, "Vekt",
                          {PaletteClass<TVektControl>("TVektControl"), PaletteClass<TVektImage>("TVektImage"),
                           PaletteClass<TVektImageList>("TVektImageList"),
                           PaletteClass<TVektLinkedImageList>("TVektLinkedImageList"),
                           PaletteClass<TVektLinkedImage>("TVektLinkedImage")});
}

}  // namespace vekt::fmx
