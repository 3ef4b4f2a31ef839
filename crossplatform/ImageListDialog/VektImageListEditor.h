#pragma once
// The cross-platform image-list editor: a component that is handed the
// controls of a form and attaches its handlers to them. Every action goes
// to the editor core (Common/ImageListEditor) on a working copy of the
// edited list; after each change of the core's state the controls are
// filled from it. Nothing reaches the edited list before
// AssignToImageList.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/ImageListEditor/ImageListEditorCore.h"
#include "crossplatform/ImageListEditor/EditorListAdaptorFMX.h"
#include "crossplatform/LinkedImageFMX.h"
#include "platform/fmx/Forms.h"
#include "platform/fmx/stdctrls/Edits.h"
#include "platform/fmx/stdctrls/Grids.h"
#include "platform/fmx/stdctrls/ListBoxes.h"
#include "platform/fmx/stdctrls/StdCtrls.h"
#include "platform/fmx/stdctrls/TabControl.h"

namespace vekt {

// The controls a form hands to the editor; any may be null.
struct TVektImageListEditorControls {
  platform::fmx::TButton *AddFromFileBtn = nullptr, *AddBtn = nullptr, *DeleteBtn = nullptr, *InsertBtn = nullptr;
  platform::fmx::TButton *OkBtn = nullptr, *CancelBtn = nullptr;
  platform::fmx::TButton *EditOkBtn = nullptr, *EditBtn = nullptr, *EditCancelBtn = nullptr;
  platform::fmx::TButton *ReplaceBtn = nullptr, *ClearBtn = nullptr;
  platform::fmx::TGrid* Grid = nullptr;
  platform::fmx::TPaintBox* PreviewPaintBox = nullptr;
  platform::fmx::TLabel* ProgressLabel = nullptr;
  platform::fmx::TCheckBox *ClippathsCheckBox = nullptr, *FiltersCheckBox = nullptr;
  platform::fmx::TEdit *WidthEdit = nullptr, *HeightEdit = nullptr, *ResolutionWidthEdit = nullptr;
  platform::fmx::TButton *ResolutionAddBtn = nullptr, *ResolutionDeleteBtn = nullptr;
  platform::fmx::TListBox* ResolutionsListBox = nullptr;
  platform::fmx::TColorComboBox* ClearColorComboBox = nullptr;
  platform::fmx::TComboBox* TemplateComboBox = nullptr;
  platform::fmx::TCheckBox* AutoViewboxCheckBox = nullptr;
  platform::fmx::TComboBox *AspectRatioAlignComboBox = nullptr, *AspectRatioMeetOrSliceComboBox = nullptr;
  platform::fmx::TStringGrid* StyleStringValuesGrid = nullptr;
  platform::fmx::TComboBox* OuterSVGTypeComboBox = nullptr;
  platform::fmx::TButton *OuterSVGEditBtn = nullptr, *StyleDeleteBtn = nullptr, *StyleAddBitn = nullptr;
  platform::fmx::TEdit* StyleNameEdit = nullptr;
  platform::fmx::TListBox* StylesListbox = nullptr;
  platform::fmx::TEdit* SVGNameEdit = nullptr;
  platform::fmx::TMemo* SVGMemo = nullptr;
  platform::fmx::TLabel* ExportNamePreviewLabel = nullptr;
  platform::fmx::TComboBox* ExportImageTypeComboBox = nullptr;
  platform::fmx::TEdit* ExportSeparatorEdit = nullptr;
  platform::fmx::TButton* ExportBtn = nullptr;
  platform::fmx::TEdit* ExportFolderEdit = nullptr;
  platform::fmx::TButton* ExportFolderSelectBtn = nullptr;
  platform::fmx::TCheckBox* ExportSourceItemsCheckBox = nullptr;
  platform::fmx::TComboBox *ParentImageListComboBox = nullptr, *ParentStyleIndexComboBox = nullptr;
  platform::fmx::TTabControl* TabControl = nullptr;
  platform::fmx::TLayout* LinkedImageLayout = nullptr;
};

class TVektImageListEditor : public platform::rtl::TComponent {
 public:
  TVektImageListEditor();
  ~TVektImageListEditor() override;
  std::string ClassName() const override { return "TVektImageListEditor"; }

  // Stores the controls and attaches the handlers, in the order of the
  // fields; the template box starts disabled, the first tab selected, and
  // the preview image goes into the linked-image layout at its left edge.
  void SetControls(const TVektImageListEditorControls& aControls);
  const TVektImageListEditorControls& Controls() const { return FControls; }

  TSVGImageListEditorCore& Core() { return *FCore; }
  // The working copy: exactly one of them while a list is edited.
  TVektImageList* ImageList() const { return FAdaptor->ImageList(); }
  TVektLinkedImageList* LinkedImageList() const { return FAdaptor->LinkedImageList(); }
  // The working list; raises "No imagelist assigned" without one.
  TVektBaseImageList* BaseImageList() const;
  // The preview image of the "SVG" page.
  TVektLinkedImage* LinkedImage() const { return FLinkedImage.get(); }

  void AssignFromImageList(platform::rtl::TComponent* aImageList) { FCore->AssignFromImageList(aImageList); }
  void AssignToImageList(platform::rtl::TComponent* aImageList) { FCore->AssignToImageList(aImageList); }
  void AssignParentImageListNames(const std::vector<std::pair<std::string, platform::rtl::TComponent*>>& aNames) {
    FCore->AssignParentImageListNames(aNames);
  }
  void InitSettings() { FCore->InitSettings(); }
  void BeginUpdate() { FCore->BeginUpdate(); }
  void EndUpdate() { FCore->EndUpdate(); }
  int CurSVGIndex() const { return FCore->CurSVGIndex(); }
  int CurBitmapIndex() const { return FCore->CurBitmapIndex(); }
  // "Vekt Image list editor", or "Vekt Linked image list editor".
  std::string FormCaption() const { return FCore->Caption(); }

 private:
  // The core's state into the controls named by aWhat (TSVGEditorChange).
  void Refresh(unsigned aWhat);
  void RefreshSettings();
  void RefreshEnabled();
  void RefreshStyles();
  void RefreshResolutions();
  void RefreshGrid();
  void RefreshMemo();
  void RefreshPreview();
  // Runs a handler unless the controls are being filled.
  template <class F>
  void Handle(F&& aHandler);
  void AttachButtons();
  void AttachSettings();
  void AttachPages();
  void DrawGridCell(platform::fmx::TCanvas& aCanvas, int aCol, const platform::fmx::TRectF& aBounds, int aRow);
  void PaintPreview();
  bool RunStringsDialog(platform::rtl::TStringList& aLines);

  std::unique_ptr<fmx::TSVGEditorListAdaptorFMX> FAdaptor;
  std::unique_ptr<TSVGImageListEditorCore> FCore;
  RefPtr<TVektLinkedImage> FLinkedImage;
  TVektImageListEditorControls FControls;
  bool FFilling = false;
  // Where the left button went down on the grid, and whether a row drag
  // started since.
  platform::fmx::TPointF FGridMouseDownPoint;
  bool FGridDragging = false;
};

// The text dialog for a block of lines (a style's outer SVG): a memo over
// "Ok" and "Cancel".
class TSVGStringsEditDialog : public platform::fmx::TForm {
 public:
  // Builds the form in code: Name "frmStringListEditor", caption "String
  // list editor", a bottom panel with "Ok" and "Cancel" and the memo over
  // the rest.
  TSVGStringsEditDialog();
  platform::rtl::TStringList GetStrings() const { return FMemo->GetLines(); }
  void SetStrings(const platform::rtl::TStringList& aValue) { FMemo->SetLines(aValue); }
  platform::fmx::TMemo& Memo() const { return *FMemo; }
  platform::fmx::TButton& OkButton() const { return *FOk; }

 private:
  RefPtr<platform::fmx::TMemo> FMemo;
  RefPtr<platform::fmx::TButton> FOk;
};

}  // namespace vekt
