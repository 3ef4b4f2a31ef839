/*
 * Registers the package's property editors, component editors and palette classes with the host's
 * form designer, each under one package name fetched at the start. Editors are bound to classes by
 * name strings, while the factory templates carry the C++ types, so the two must be kept in step
 * when a class is added.
 */
#include "crossplatform/Design/DesignRegistration.h"

#include "Common/Design/SVGDesignEditors.h"
#include "crossplatform/ControlFMX.h"
#include "crossplatform/ImageFMX.h"
#include "crossplatform/ImageListDialog/ImageListDialog.h"
#include "crossplatform/ImageListFMX.h"
#include "crossplatform/LinkedImageFMX.h"
#include "crossplatform/Package.h"
#include "platform/ide/Registration.h"

namespace vekt::fmx {

namespace ide = platform::ide;

void Register() {
  const std::string package = PackageName();
  // "Edit..." on the image lists opens this package's editor dialog.
  InstallImageListDialog();
  // The control and the image share the view's properties.
  for (const char* name : {"TVektControl", "TVektImage"})
    ide::RegisterPropertyEditor(
        {"string", name, "RootID", "TSVGIDProperty", package, SVGIDPropertyFactory<TVektBaseControl>()});
  // The factory is built for TVektBaseControl, the base that both named classes share; a class
  // added to this list has to derive from it.
  for (const char* name : {"TVektControl", "TVektImage"})
    ide::RegisterPropertyEditor({"TFileName", name, "FileName", "TSVGFileNameProperty", package,
                                 SVGFileNamePropertyFactory<TVektBaseControl>()});
  for (const char* name : {"TVektControl", "TVektImage", "TVektDoc"})
    ide::RegisterComponentEditor({name, "TSVGControlEditor", package, SVGControlEditorFactory()});
  // Both list types are given to one factory, which also receives the package name, so the same
  // editor record suits either class.
  for (const char* name : {"TVektImageList", "TVektLinkedImageList"})
    ide::RegisterComponentEditor(
        {name, "TSVGImageListEditor", package,
         SVGImageListEditorFactory<TVektCustomImageList, TVektCustomLinkedImageList>(package)});
  ide::RegisterComponents(
      package, "Vekt",
      {ide::ComponentClassOf<TVektControl>("TVektControl"), ide::ComponentClassOf<TVektImage>("TVektImage"),
       ide::ComponentClassOf<TVektImageList>("TVektImageList"),
       ide::ComponentClassOf<TVektLinkedImageList>("TVektLinkedImageList"),
       ide::ComponentClassOf<TVektLinkedImage>("TVektLinkedImage")});
}

}  // namespace vekt::fmx
