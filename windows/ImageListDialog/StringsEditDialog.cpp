/*
 * Builds in code the form that edits a list of strings, and carries the strings into its memo and
 * out again. Edit is the modal way in: it fills the memo, shows the form and reads the memo back
 * after Ok. The buttons need no click handlers, because their modal results end the modal loop and
 * tell Edit which one was pressed.
 */
#include "windows/ImageListDialog/StringsEditDialog.h"

namespace vekt::vcl {

namespace vcl = platform::vcl;
namespace rtl = platform::rtl;

TSVGStringsEditDialog::TSVGStringsEditDialog(rtl::TComponent* aOwner) {
  if (aOwner) aOwner->InsertComponent(this);
  SetName("frmStringListEditor");
  SetCaption("String list editor");
  SetBounds(0, 0, 480, 320);

  FBottomPanel = rtl::MakeRef<vcl::TPanel>();
  FBottomPanel->SetBevelOuter(vcl::bvNone);
  FBottomPanel->SetHeight(31);
  FBottomPanel->SetAlign(vcl::alBottom);
  FBottomPanel->SetParent(this);

  FClientPanel = rtl::MakeRef<vcl::TPanel>();
  FClientPanel->SetBevelOuter(vcl::bvNone);
  FClientPanel->SetAlign(vcl::alClient);
  FClientPanel->GetPadding().SetBounds(3, 3, 3, 3);
  FClientPanel->SetParent(this);

  FMemo = rtl::MakeRef<vcl::TMemo>();
  FMemo->SetScrollBars(vcl::ssBoth);
  FMemo->SetAlign(vcl::alClient);
  FMemo->SetParent(FClientPanel.get());

  // Right-aligned in creation order: Ok at the right edge, Cancel before it.
  FBottomPanel->GetPadding().SetBounds(3, 3, 3, 3);
  FOkButton = rtl::MakeRef<vcl::TButton>();
  FOkButton->SetCaption("Ok");
  FOkButton->SetModalResult(vcl::mrOk);
  FOkButton->SetWidth(75);
  FOkButton->SetAlign(vcl::alRight);
  FOkButton->SetParent(FBottomPanel.get());
  FCancelButton = rtl::MakeRef<vcl::TButton>();
  FCancelButton->SetCaption("Cancel");
  FCancelButton->SetModalResult(vcl::mrCancel);
  FCancelButton->SetWidth(75);
  FCancelButton->SetAlign(vcl::alRight);
  FCancelButton->SetParent(FBottomPanel.get());
}

rtl::TStringList TSVGStringsEditDialog::GetStrings() const {
  rtl::TStringList lines;
  for (int i = 0; i < FMemo->GetLineCount(); ++i) lines.Add(FMemo->GetLine(i));
  return lines;
}

void TSVGStringsEditDialog::SetStrings(const rtl::TStringList& aValue) {
  std::string text;
  // The break goes before each line but the first, so the lines a and b become two memo lines with
  // no empty third one after them.
  for (int i = 0; i < aValue.Count(); ++i) text += (i ? "\n" : "") + aValue[i];
  FMemo->SetText(text);
}

bool TSVGStringsEditDialog::Edit(rtl::TStringList& aLines) {
  auto dialog = rtl::MakeRef<TSVGStringsEditDialog>();
  dialog->SetStrings(aLines);
  // Any result but mrOk leaves here before aLines is written, so the caller's lines stay as they
  // were.
  if (dialog->ShowModal() != vcl::mrOk) return false;
  aLines = dialog->GetStrings();
  return true;
}

}  // namespace vekt::vcl
