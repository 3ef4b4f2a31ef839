/*
 * Hands the IDE records that tie component class names to property editors, component editors and
 * palette entries. The names are plain strings while the factories are templates over C++ classes,
 * so a name and its factory must be kept in step by hand. Each record carries the package name,
 * read once at the start of Register.
 */
#include "windows/Design/DesignRegistration.h"

#include "Common/Design/SVGDesignEditors.h"
#include "Common/Elements/DocumentComponent.h"
#include "platform/ide/Registration.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/Image.h"
#include "windows/Controls/WinControl.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/ImageLists/LinkedImage.h"
#include "windows/Package.h"

namespace vekt::vcl {

namespace ide = platform::ide;

void Register() {
  const std::string package = PackageName();
  // TVektImage is a TVektCustomControl; the windowed control has the same
  // element index, so its ids are listed too.
  const auto ids = [&](const char* aClass, ide::TPropertyEditorFactory aFactory) {
    // The factory is taken by value and moved into the record, so each call needs a factory of its
    // own.
    ide::RegisterPropertyEditor({"string", aClass, "RootID", "TSVGIDProperty", package, std::move(aFactory)});
  };
  ids("TVektControl", SVGIDPropertyFactory<TVektCustomControl>());
  ids("TVektWinControl", SVGIDPropertyFactory<TVektCustomWinControl>());
  ids("TVektImage", SVGIDPropertyFactory<TVektCustomControl>());
  const auto fileName = [&](const char* aClass, ide::TPropertyEditorFactory aFactory) {
    ide::RegisterPropertyEditor(
        {"TFileName", aClass, "FileName", "TSVGFileNameProperty", package, std::move(aFactory)});
  };
  fileName("TVektControl", SVGFileNamePropertyFactory<TVektCustomControl>());
  fileName("TVektWinControl", SVGFileNamePropertyFactory<TVektCustomWinControl>());
  fileName("TVektImage", SVGFileNamePropertyFactory<TVektCustomControl>());
  // TVektDoc joins the three controls here, though it gets no property editor above.
  for (const char* name : {"TVektControl", "TVektWinControl", "TVektImage", "TVektDoc"})
    ide::RegisterComponentEditor({name, "TSVGControlEditor", package, SVGControlEditorFactory()});
  // One factory covers both list classes, so the same editor opens for either.
  for (const char* name : {"TVektImageList", "TVektLinkedImageList"})
    ide::RegisterComponentEditor(
        {name, "TSVGImageListEditor", package,
         SVGImageListEditorFactory<TVektCustomImageList, TVektCustomLinkedImageList>(package)});
  // For TVektImage and TVektWinControl the string equals what their ClassName() returns; keep the
  // two the same when renaming.
  ide::RegisterComponents(package, "Vekt",
                          {ide::ComponentClassOf<TVektControl>("TVektControl"),
                           ide::ComponentClassOf<TVektWinControl>("TVektWinControl"),
                           ide::ComponentClassOf<TVektImage>("TVektImage"),
                           ide::ComponentClassOf<TVektImageList>("TVektImageList"),
                           ide::ComponentClassOf<TVektLinkedImageList>("TVektLinkedImageList"),
                           ide::ComponentClassOf<TVektLinkedImage>("TVektLinkedImage")});
}

}  // namespace vekt::vcl
