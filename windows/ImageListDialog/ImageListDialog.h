#pragma once
// The desktop image-list editor dialog: a form of standard controls over
// the editor core. The core does everything the controls ask of the
// working copy and says what each control shows; this form lays the
// controls out, hands their events to the core and copies the core's state
// back into them when it changes. The edited list is touched only by
// AssignFromImageList (read) and AssignToImageList (written, after Ok).

#include <memory>
#include <string>
#include <vector>

#include "Common/Design/SVGDesignEditors.h"
#include "Common/ImageListEditor/ImageListEditorCore.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "windows/ImageListEditor/EditorListAdaptorVCL.h"

namespace vekt::vcl {

class TVektImageListDialog : public platform::vcl::TForm {
 public:
  template <class T>
  using Ref = platform::rtl::RefPtr<T>;

  // The choosers default to the built-in file, folder and text dialogs; a
  // test replaces them through GetCore().Choosers.
  TVektImageListDialog();
  ~TVektImageListDialog() override;

  void AssignFromImageList(platform::rtl::TComponent* aImageList) { FCore->AssignFromImageList(aImageList); }
  void AssignToImageList(platform::rtl::TComponent* aImageList) { FCore->AssignToImageList(aImageList); }
  void AssignParentImageListNames(const TSVGParentImageListNames& aNames) {
    FCore->AssignParentImageListNames(aNames);
  }
  // Files given to the dialog as if dropped on it (the X11 forms take no
  // drops from other programs).
  void DropFiles(const std::vector<std::string>& aFileNames) { FCore->DropFiles(aFileNames); }

  TSVGImageListEditorCore& GetCore() { return *FCore; }
  TSVGEditorListAdaptorVCL& GetAdaptor() { return *FAdaptor; }

  // The controls, named as the form names them.
  Ref<platform::vcl::TDrawGrid> dgBitmaps;
  Ref<platform::vcl::TGroupBox> gbPreview;
  Ref<platform::vcl::TPaintBox> pbPreview;
  Ref<platform::vcl::TPanel> pnRight, pnButtons, pnTemplate, pnBottom;
  Ref<platform::vcl::TButton> bAddFromFile, bReplace, bAddSVG, bInsertSVG, bDeleteSVG, bClear;
  Ref<platform::vcl::TLabel> lbTemplate;
  Ref<platform::vcl::TComboBox> cbTemplate;
  Ref<platform::vcl::TPageControl> PageControl1;
  Ref<platform::vcl::TTabSheet> tsBitmaps, tsSVG, tsStyles, tsParentList, tsExport;
  Ref<platform::vcl::TLabel> lbProgress;
  Ref<platform::vcl::TButton> bOk, bCancel;
  // "Bitmaps"
  Ref<platform::vcl::TGroupBox> gbBitmapProperties, gbBackColor, gbRenderOptions, gbAspectRatio, gbScaling,
      gbResolutions;
  Ref<platform::vcl::TComboBox> cbColorDepth;
  Ref<platform::vcl::TEdit> eWidth, eHeight;
  Ref<platform::vcl::TColorBox> cbClearColor, cbBackColor;
  Ref<platform::vcl::TCheckBox> cbMasked, cbClippaths, cbFilters, cbAutoViewbox, cbScaled;
  Ref<platform::vcl::TRadioGroup> rgRenderQuality;
  Ref<platform::vcl::TComboBox> cbAspectRatioAlign, cbAspectRatioMeetOrSlice, cbScalingKind;
  Ref<platform::vcl::TListBox> lbResolutions;
  Ref<platform::vcl::TEdit> eResolutionWidth;
  Ref<platform::vcl::TButton> bResolutionDelete, bResolutionAdd;
  // "SVG": the item's picture in its first style, the name and the text.
  Ref<platform::vcl::TPaintBox> pbSVGPreview;
  Ref<platform::vcl::TSplitter> spSVG;
  Ref<platform::vcl::TPanel> pnSVG, pnSVGButtons;
  Ref<platform::vcl::TEdit> eSVGName;
  Ref<platform::vcl::TMemo> Memo1;
  Ref<platform::vcl::TButton> bEdit, bEditCancel, bEditOk;
  // "Styles"
  Ref<platform::vcl::TGroupBox> gbStyles, gbStyleSettings;
  Ref<platform::vcl::TListBox> lbStyles;
  Ref<platform::vcl::TEdit> eStyleName;
  Ref<platform::vcl::TButton> bStyleDelete, bStyleAdd, bOuterSVGEdit;
  Ref<platform::vcl::TComboBox> cbOuterSVGType;
  Ref<platform::vcl::TValueListEditor> StyleStringValues;
  // "Parent list"
  Ref<platform::vcl::TComboBox> cbParentImageList, cbParentStyleIndex;
  // "Export"
  Ref<platform::vcl::TComboBox> cbExportImageType;
  Ref<platform::vcl::TEdit> eExportSeparator, eExportFolder;
  Ref<platform::vcl::TLabel> lbExportNamePreview;
  Ref<platform::vcl::TButton> bExportFolderSelect, bExport;

 private:
  void CreateControls();
  void CreateBitmapsPage();
  void CreateSVGPage();
  void CreateStylesPage();
  void CreateParentPage();
  void CreateExportPage();
  void Bind();
  // Copies the parts of the core's state named by aWhat into the controls.
  void CoreChanged(unsigned aWhat);
  void ShowSettings();
  void ShowEnabled();
  void ShowStyles();
  void ShowGrid();
  void DrawCell(int aCol, int aRow, const platform::vcl::TRect& aRect);
  void PaintPreview();
  void PaintSVGPreview();
  TSVGEditorPage PageOf(const platform::vcl::TTabSheet* aSheet) const;
  platform::vcl::TTabSheet* SheetOf(TSVGEditorPage aPage) const;

  std::unique_ptr<TSVGEditorListAdaptorVCL> FAdaptor;
  std::unique_ptr<TSVGImageListEditorCore> FCore;
  bool FDestroying = false;
};

// Installs the built-in dialogs as the design-time hooks: the open-file
// chooser of "Load SVG from file..." and the file-name property, and this
// dialog for "Edit..." on the desktop image lists.
void InstallImageListDialogs();

}  // namespace vekt::vcl
