#pragma once
// The widget set's file and folder choosers: small modal forms of the
// standard controls (the folder's path, its entries, a file name, a filter,
// Ok and Cancel). Programs that need other choosers (a host's own, a
// test's fake) install them where they ask for a file; these are the
// built-in ones.

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace vekt::platform::vcl {

// The form both choosers show. A click on a folder entry opens it; in the
// file chooser a click on a file takes its name (or, choosing several,
// marks it); Ok accepts when the choice is valid, else a message says why
// and the form stays.
class TFileChooserForm : public TForm {
 public:
  // Entries listed at most; the rest of a huge folder is left out (the
  // message says so).
  static constexpr int kMaxEntries = 10000;

  TFileChooserForm(bool aChooseFolder, bool aMultiSelect);

  const std::string& GetFolder() const { return FFolder; }
  // Lists a folder (made absolute); one that cannot be read is shown empty
  // with a message.
  void SetFolder(const std::string& aFolder);
  // "Name|*.a;*.b|Name|*.c" pairs; the chosen pair's patterns filter files.
  void SetFilter(const std::string& aFilter, int aFilterIndex);
  void SetDefaultExt(const std::string& aValue) { FDefaultExt = aValue; }
  void SetMustExist(bool aValue) { FMustExist = aValue; }
  // The entries' names as listed (folders end in "/").
  const std::vector<std::string>& GetEntries() const { return FEntries; }
  // As a user's click on entry aIndex.
  void ClickEntry(int aIndex);
  // Checks the choice; on success sets the modal result mrOk.
  bool Accept();
  // The chosen files (absolute), or the chosen folder.
  const std::vector<std::string>& GetChosen() const { return FChosen; }

  TEdit& GetPathEdit() { return *FPathEdit; }
  TListBox& GetEntryList() { return *FEntryList; }
  TEdit& GetNameEdit() { return *FNameEdit; }
  TComboBox& GetFilterBox() { return *FFilterBox; }
  TLabel& GetMessage() { return *FMessage; }
  TButton& GetOkButton() { return *FOkButton; }
  TButton& GetCancelButton() { return *FCancelButton; }

 private:
  void Fill();
  bool Matches(const std::string& aName) const;

  bool FChooseFolder;
  bool FMultiSelect;
  bool FMustExist = false;
  std::string FFolder;
  std::string FDefaultExt;
  std::vector<std::pair<std::string, std::string>> FFilters;
  std::vector<std::string> FEntries;
  std::vector<std::string> FChosen;
  rtl::RefPtr<TEdit> FPathEdit;
  rtl::RefPtr<TListBox> FEntryList;
  rtl::RefPtr<TEdit> FNameEdit;
  rtl::RefPtr<TComboBox> FFilterBox;
  rtl::RefPtr<TLabel> FMessage;
  rtl::RefPtr<TButton> FOkButton;
  rtl::RefPtr<TButton> FCancelButton;
};

enum TOpenOption : uint32_t { ofAllowMultiSelect = 1u << 0, ofFileMustExist = 1u << 1 };
using TOpenOptions = uint32_t;

// The open-file dialog: Execute shows the chooser modally and, on Ok,
// fills FileName (the first file) and Files.
class TOpenDialog {
 public:
  std::string Title = "Open";
  std::string Filter;
  int FilterIndex = 1;
  std::string DefaultExt;
  std::string InitialDir;
  TOpenOptions Options = ofFileMustExist;
  std::string FileName;
  std::vector<std::string> Files;

  bool Execute();
};

// Asks for a folder, starting at aDirectory; on Ok it receives the choice.
bool SelectDirectory(const std::string& aCaption, std::string& aDirectory);

}  // namespace vekt::platform::vcl
