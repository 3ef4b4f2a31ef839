#pragma once
// A small modal form that edits one block of text in a memo (a style's
// outer SVG or one entity value): Ok accepts, Cancel drops the edit.

#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace vekt::vcl {

class TSVGStringsEditDialog : public platform::vcl::TForm {
 public:
  // aOwner (may be null) owns the form as a component.
  explicit TSVGStringsEditDialog(platform::rtl::TComponent* aOwner = nullptr);

  // The memo's lines; writing copies the given lines into the memo.
  platform::rtl::TStringList GetStrings() const;
  void SetStrings(const platform::rtl::TStringList& aValue);

  // Shows the form modally with aLines; on Ok they become the edited lines.
  static bool Edit(platform::rtl::TStringList& aLines);

  platform::vcl::TMemo& GetMemo() { return *FMemo; }
  platform::vcl::TButton& GetOkButton() { return *FOkButton; }
  platform::vcl::TButton& GetCancelButton() { return *FCancelButton; }

 private:
  platform::rtl::RefPtr<platform::vcl::TPanel> FBottomPanel;
  platform::rtl::RefPtr<platform::vcl::TPanel> FClientPanel;
  platform::rtl::RefPtr<platform::vcl::TMemo> FMemo;
  platform::rtl::RefPtr<platform::vcl::TButton> FOkButton;
  platform::rtl::RefPtr<platform::vcl::TButton> FCancelButton;
};

}  // namespace vekt::vcl
