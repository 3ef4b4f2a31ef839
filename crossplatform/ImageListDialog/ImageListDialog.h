#pragma once
// The cross-platform image-list editor's form: it lays the controls out
// and hands them to the TVektImageListEditor it makes, then fills them
// from the editor. InstallImageListDialog makes it the dialog the
// package's "Edit..." verb opens.

#include "Common/Design/SVGDesignEditors.h"
#include "crossplatform/ImageListDialog/VektImageListEditor.h"
#include "platform/fmx/Forms.h"

namespace vekt {

class TVektImageListDialog : public platform::fmx::TForm {
 public:
  // Builds the form (1077 x 703, "Vekt Image list editor"), makes the
  // editor and hands it the controls; then the editor's InitSettings.
  TVektImageListDialog();
  TVektImageListEditor& Editor() const { return *FEditor; }

 private:
  void FormCreate();
  RefPtr<TVektImageListEditor> FEditor;
};

// Shows the dialog for aImageList modally and writes the working copy back
// on OK; aParentNames, when set, are the parent box's entries.
void ShowImageListDialog(platform::rtl::TComponent* aImageList, const TSVGParentImageListNames* aParentNames);
// Installs ShowImageListDialog as the cross-platform package's image-list
// dialog.
void InstallImageListDialog();

}  // namespace vekt
