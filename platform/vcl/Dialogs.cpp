/*
 * Builds a modal chooser out of standard controls and wraps it for picking files or a folder.
 * FFolder is the state everything hangs on: SetFolder normalises it and calls Fill, which rereads
 * the disk through the current filter and rebuilds FEntries together with the list box. Clicks
 * either move to another folder or write names into the name edit, and Accept turns that text into
 * full paths in FChosen before it ends the modal loop. Execute and SelectDirectory configure a
 * form, run it and copy FChosen out.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/vcl/ExtCtrls.h"

namespace vekt::platform::vcl {

namespace fs = std::filesystem;

namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char holds for
// bytes above 127 where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "*" and "?" wildcards, letter case ignored; iterative so that no pattern
// makes it recurse or backtrack without bound.
bool WildcardMatch(std::string_view aPattern, std::string_view aName) {
  // On a mismatch the last star takes one more character and matching resumes after it. With "*.c"
  // and "a.b.c" the first dot matches, "c" fails against "b", so mark moves on until the second
  // dot and "c" fit.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < aName.size()) {
    if (p < aPattern.size() && (aPattern[p] == '?' || Lower(aPattern[p]) == Lower(aName[n]))) {
      ++p;
      ++n;
    } else if (p < aPattern.size() && aPattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < aPattern.size() && aPattern[p] == '*') ++p;
  return p == aPattern.size();
}

// Empty parts are kept, so "a||b" gives "a", "" and "b", and an empty text gives one empty part.
// SetFilter relies on this to keep names and patterns in step.
std::vector<std::string> Split(const std::string& aText, char aSeparator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = aText.find(aSeparator, start);
    parts.push_back(aText.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Names typed into the file-name edit when several are chosen: each in
// double quotes, or one plain name.
std::vector<std::string> TypedNames(const std::string& aText) {
  std::vector<std::string> names;
  if (aText.find('"') == std::string::npos) {
    if (!aText.empty()) names.push_back(aText);
    return names;
  }
  // Text outside the quotes is skipped, empty quotes add nothing, and an unclosed quote ends the
  // scan: "a b" "c" in quotes gives the two names a b and c.
  size_t pos = 0;
  while ((pos = aText.find('"', pos)) != std::string::npos) {
    const size_t end = aText.find('"', pos + 1);
    if (end == std::string::npos) break;
    if (end > pos + 1) names.push_back(aText.substr(pos + 1, end - pos - 1));
    pos = end + 1;
  }
  return names;
}

template <class T>
rtl::RefPtr<T> Make(TWinControl* aParent, int aLeft, int aTop, int aWidth, int aHeight) {
  auto control = rtl::MakeRef<T>();
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  control->SetParent(aParent);
  return control;
}

}  // namespace

// Several files can be chosen only in the file chooser; asking for a folder turns multiple
// selection off. SetFolder comes last because it writes to the path edit, the list and the message
// label, and Fill asks the filter box, so all of them must exist by then.
TFileChooserForm::TFileChooserForm(bool aChooseFolder, bool aMultiSelect)
    : FChooseFolder(aChooseFolder), FMultiSelect(aMultiSelect && !aChooseFolder) {
  SetBounds(0, 0, 480, 380);
  FPathEdit = Make<TEdit>(this, 8, 8, 464, 21);
  FEntryList = Make<TListBox>(this, 8, 36, 464, 236);
  FEntryList->SetMultiSelect(FMultiSelect);
  FNameEdit = Make<TEdit>(this, 8, 280, 464, 21);
  FNameEdit->SetVisible(!aChooseFolder);
  FFilterBox = Make<TComboBox>(this, 8, 308, 464, 21);
  FFilterBox->SetVisible(!aChooseFolder);
  FMessage = Make<TLabel>(this, 8, 348, 0, 13);
  FOkButton = Make<TButton>(this, 316, 344, 75, 25);
  FOkButton->SetCaption("Ok");
  FCancelButton = Make<TButton>(this, 397, 344, 75, 25);
  FCancelButton->SetCaption("Cancel");
  FCancelButton->SetModalResult(mrCancel);

  FPathEdit->OnExit = [this](rtl::IInterface*) {
    if (FPathEdit->GetText() != FFolder) SetFolder(FPathEdit->GetText());
  };
  FPathEdit->OnKeyDown = [this](rtl::IInterface*, uint16_t& aKey, TShiftState) {
    if (aKey == VK_RETURN) SetFolder(FPathEdit->GetText());
  };
  FEntryList->OnClick = [this](rtl::IInterface*) { ClickEntry(FEntryList->GetItemIndex()); };
  FFilterBox->OnSelect = [this](rtl::IInterface*) { Fill(); };
  // Ok has no modal result of its own, unlike Cancel: Accept sets it after its checks, so a bad
  // choice leaves the form open.
  FOkButton->OnClick = [this](rtl::IInterface*) { Accept(); };
  SetFolder(fs::current_path().string());
}

// An empty name means the current directory. weakly_canonical resolves ".." and links but
// tolerates a path that does not exist, which Fill then reports. The path edit gets the normalised
// text, so leaving it afterwards does not reload the same folder.
void TFileChooserForm::SetFolder(const std::string& aFolder) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(aFolder.empty() ? "." : aFolder), error);
  if (!error) path = fs::weakly_canonical(path, error);
  FFolder = error ? aFolder : path.string();
  FPathEdit->SetText(FFolder);
  Fill();
}

void TFileChooserForm::SetFilter(const std::string& aFilter, int aFilterIndex) {
  FFilters.clear();
  const std::vector<std::string> parts = Split(aFilter, '|');
  // A last name without patterns is dropped. The index is clamped to the pairs there are: 5 with
  // two pairs selects the second, and with no pairs it ends up at 0, which Matches treats as no
  // filter.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) FFilters.emplace_back(parts[i], parts[i + 1]);
  std::vector<std::string> names;
  for (const auto& filter : FFilters) names.push_back(filter.first);
  FFilterBox->SetItems(std::move(names));
  // The index counts from 1, as the filter's pairs are numbered.
  FFilterBox->SetItemIndex(std::clamp(aFilterIndex, 1, std::max<int>(1, int(FFilters.size()))) - 1);
  Fill();
}

// With no valid filter selected every name passes; otherwise one matching pattern out of the list
// split at ";" is enough.
bool TFileChooserForm::Matches(const std::string& aName) const {
  const int index = FFilterBox->GetItemIndex();
  if (index < 0 || index >= static_cast<int>(FFilters.size())) return true;
  for (const std::string& pattern : Split(FFilters[size_t(index)].second, ';'))
    if (WildcardMatch(pattern, aName)) return true;
  return false;
}

void TFileChooserForm::Fill() {
  FEntries.clear();
  std::vector<std::string> folders, files;
  std::string message;
  std::error_code error;
  // The error_code forms of the iterator calls report failure in error instead of throwing, both
  // on opening and on each step. Entries read before a failing step stay listed.
  fs::directory_iterator it(FFolder, fs::directory_options::skip_permission_denied, error);
  int seen = 0;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    // A folder of exactly kMaxEntries entries gives no message; the next one stops the loop. The
    // limit counts entries read, including files the filter rejects.
    if (++seen > kMaxEntries) {
      message = "Only the first " + std::to_string(kMaxEntries) + " entries are listed";
      break;
    }
    std::error_code typeError;
    const std::string name = it->path().filename().string();
    if (it->is_directory(typeError))
      folders.push_back(name + "/");
    else if (!FChooseFolder && Matches(name))
      files.push_back(name);
  }
  if (error) message = "Cannot read the folder: " + error.message();
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  // A root such as "/" has no relative part, so it gets no way up.
  if (fs::path(FFolder).has_relative_path()) FEntries.push_back("../");
  FEntries.insert(FEntries.end(), folders.begin(), folders.end());
  FEntries.insert(FEntries.end(), files.begin(), files.end());
  FEntryList->SetItems(FEntries);
  FEntryList->SetItemIndex(-1);
  FMessage->SetCaption(message);
}

void TFileChooserForm::ClickEntry(int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(FEntries.size())) return;
  // A copy, not a reference: SetFolder reaches Fill, which clears FEntries while the name is still
  // needed.
  const std::string entry = FEntries[size_t(aIndex)];
  if (entry.back() == '/') {
    // "../" needs no special case: from /a/b the joined path is /a/b/.. and SetFolder reduces it
    // to /a.
    SetFolder((fs::path(FFolder) / entry.substr(0, entry.size() - 1)).string());
    return;
  }
  if (!FMultiSelect) {
    FNameEdit->SetText(entry);
    return;
  }
  // The list box and FEntries share their indexes, as Fill sets one from the other. The edit is
  // rebuilt from the whole selection in the quoted form that TypedNames takes apart, leaving out
  // folders.
  std::string names;
  for (int i = 0; i < FEntryList->GetCount(); ++i)
    if (FEntryList->GetSelected(i) && FEntries[size_t(i)].back() != '/') names += "\"" + FEntries[size_t(i)] + "\" ";
  if (!names.empty()) names.pop_back();
  FNameEdit->SetText(names);
}

// FChosen is emptied first and again when a file is missing, so a refused choice leaves nothing
// behind. One missing file refuses the whole set.
bool TFileChooserForm::Accept() {
  FChosen.clear();
  if (FChooseFolder) {
    std::error_code error;
    if (!fs::is_directory(FFolder, error)) {
      FMessage->SetCaption("Not a folder: " + FFolder);
      return false;
    }
    FChosen.push_back(FFolder);
    SetModalResult(mrOk);
    return true;
  }
  for (std::string name : TypedNames(FNameEdit->GetText())) {
    fs::path path(name);
    if (path.is_relative()) path = fs::path(FFolder) / path;
    // The default extension works with or without its dot: "report" becomes report.txt for both
    // "txt" and ".txt", while "notes.old" stays as it is.
    if (!path.has_extension() && !FDefaultExt.empty())
      path += FDefaultExt.front() == '.' ? FDefaultExt : "." + FDefaultExt;
    std::error_code error;
    if (FMustExist && !fs::is_regular_file(path, error)) {
      FChosen.clear();
      FMessage->SetCaption("File not found: " + path.filename().string());
      return false;
    }
    FChosen.push_back(path.string());
  }
  if (FChosen.empty()) {
    FMessage->SetCaption("No file chosen");
    return false;
  }
  SetModalResult(mrOk);
  return true;
}

// The filter is set after the folder, and each call refills the list, so the final list reflects
// both. On Cancel, FileName and Files keep their earlier values.
bool TOpenDialog::Execute() {
  auto form = rtl::MakeRef<TFileChooserForm>(false, (Options & ofAllowMultiSelect) != 0);
  form->SetCaption(Title);
  form->SetDefaultExt(DefaultExt);
  form->SetMustExist((Options & ofFileMustExist) != 0);
  if (!InitialDir.empty()) form->SetFolder(InitialDir);
  form->SetFilter(Filter, FilterIndex);
  if (form->ShowModal() != mrOk) return false;
  Files = form->GetChosen();
  FileName = Files.empty() ? std::string() : Files.front();
  return !Files.empty();
}

// aDirectory is written only after Ok with a choice; otherwise the caller's value stays untouched.
bool SelectDirectory(const std::string& aCaption, std::string& aDirectory) {
  auto form = rtl::MakeRef<TFileChooserForm>(true, false);
  form->SetCaption(aCaption);
  if (!aDirectory.empty()) form->SetFolder(aDirectory);
  if (form->ShowModal() != mrOk || form->GetChosen().empty()) return false;
  aDirectory = form->GetChosen().front();
  return true;
}

}  // namespace vekt::platform::vcl
