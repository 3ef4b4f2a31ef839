#pragma once
// The editor's own open-file and folder choosers, made of the standard
// controls: the folder's path in an edit (enter goes there), its entries
// in a list ("../" and the folders first, then the .svg files), "Ok" and
// "Cancel". A click on a folder goes into it; a click on a file chooses it
// (several with the multi-select list). They show modally through the
// form's modal handler; the editor core's choosers can be replaced by
// those a host or a test installs.

#include <memory>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "platform/fmx/Forms.h"
#include "platform/fmx/stdctrls/Edits.h"
#include "platform/fmx/stdctrls/ListBoxes.h"
#include "platform/fmx/stdctrls/StdCtrls.h"

namespace vekt {

class TFileChooserDialog : public platform::fmx::TForm {
 public:
  enum class TMode { OpenFiles, SelectFolder };
  // Entries listed per folder at most: a huge folder cannot stall the form.
  static constexpr int kMaxEntries = 10000;

  TFileChooserDialog(TMode aMode, bool aMultiSelect, const std::string& aCaption, const std::string& aFolder);

  const std::string& Folder() const { return FFolder; }
  // Lists aFolder (made absolute); a folder that cannot be read lists
  // nothing and says so in the status line.
  void SetFolder(const std::string& aFolder);
  // The chosen files with their folder, in list order.
  std::vector<std::string> ChosenFiles() const;

  platform::fmx::TEdit& PathEdit() const { return *FPath; }
  platform::fmx::TListBox& Entries() const { return *FEntries; }
  platform::fmx::TButton& OkButton() const { return *FOk; }
  platform::fmx::TButton& CancelButton() const { return *FCancel; }
  const std::string& Status() const { return FStatus->GetText(); }

 private:
  void EntryClick();

  TMode FMode;
  std::string FFolder;
  int FFolderEntries = 0;
  RefPtr<platform::fmx::TEdit> FPath;
  RefPtr<platform::fmx::TListBox> FEntries;
  RefPtr<platform::fmx::TLabel> FStatus;
  RefPtr<platform::fmx::TButton> FOk;
  RefPtr<platform::fmx::TButton> FCancel;
};

// Shows the chooser modally; false when cancelled or nothing was chosen.
bool ChooseFiles(bool aMultiSelect, std::vector<std::string>& aFiles);
// aFolder is where the chooser starts and receives the choice.
bool ChooseFolder(const std::string& aCaption, std::string& aFolder);

}  // namespace vekt
