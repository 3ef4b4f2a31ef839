/*
 * A modal dialog for picking SVG files or a folder, with two functions that run it and hand back
 * the result. SetFolder is the centre: typing a path or clicking a folder entry leads to it, and
 * it rereads the directory and refills the list. The list holds folders first and files after
 * them, and FFolderEntries marks the border that both clicking and collecting the choice depend
 * on.
 */
#include "crossplatform/ImageListDialog/FileChooser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vekt {

namespace ui = platform::fmx;
namespace fs = std::filesystem;

namespace {

bool IsSVGFile(const fs::path& aPath) {
  std::string ext = aPath.extension().string();
  // The parameter is unsigned because tolower is undefined for negative char values. "Logo.SVG"
  // passes this test, "logo.svgz" does not.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".svg";
}

// Creates a control docked in aParent. aSize is the height for top and bottom docking and the
// width otherwise; the caller passes 0 for the client area, which takes the space left over.
template <class T>
RefPtr<T> Place(ui::TFmxObject& aParent, ui::TAlignLayout aAlign, float aSize) {
  auto control = MakeRef<T>();
  if (aAlign == ui::TAlignLayout::Top || aAlign == ui::TAlignLayout::Bottom)
    control->SetHeight(aSize);
  else
    control->SetWidth(aSize);
  control->Margins().SetBounds(4, 4, 4, 4);
  control->SetAlign(aAlign);
  control->SetParent(&aParent);
  return control;
}

}  // namespace

TFileChooserDialog::TFileChooserDialog(TMode aMode, bool aMultiSelect, const std::string& aCaption,
                                       const std::string& aFolder)
    : FMode(aMode) {
  SetCaption(aCaption);
  SetClientSize(480, 360);
  auto bottom = Place<ui::TLayout>(*this, ui::TAlignLayout::Bottom, 30);
  bottom->Margins().SetBounds(0, 0, 0, 0);
  FPath = Place<ui::TEdit>(*this, ui::TAlignLayout::Top, 22);
  FStatus = Place<ui::TLabel>(*this, ui::TAlignLayout::Bottom, 17);
  FEntries = Place<ui::TListBox>(*this, ui::TAlignLayout::Client, 0);
  FEntries->SetMultiSelect(aMultiSelect);
  FCancel = Place<ui::TButton>(*bottom, ui::TAlignLayout::Right, 80);
  FCancel->SetText("Cancel");
  FCancel->SetModalResult(ui::mrCancel);
  FOk = Place<ui::TButton>(*bottom, ui::TAlignLayout::Right, 80);
  FOk->SetText("Ok");
  FOk->SetModalResult(ui::mrOk);
  FPath->OnChange = [this](platform::rtl::IInterface*) { SetFolder(FPath->GetText()); };
  FEntries->OnChange = [this](platform::rtl::IInterface*) { EntryClick(); };
  std::error_code error;
  // Runs last, since it writes to the path box, the list and the status label, which must exist by
  // then. An empty folder name means the current directory.
  SetFolder(aFolder.empty() ? fs::current_path(error).string() : aFolder);
}

void TFileChooserDialog::SetFolder(const std::string& aFolder) {
  std::error_code error;
  fs::path folder = fs::absolute(fs::path(aFolder), error).lexically_normal();
  // Drops a trailing separator, so "/home/x/" becomes "/home/x". Otherwise parent_path would only
  // strip the separator and "../" would stay in the same folder. The root has no file name either
  // and is kept as it is.
  if (folder.has_filename() == false && folder != folder.root_path()) folder = folder.parent_path();
  FFolder = folder.string();
  FPath->SetText(FFolder);
  std::vector<std::string> folders, files;
  bool truncated = false;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // Errors end the loop instead of throwing; entries read so far are still listed and the status
  // label shows the message.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    if (folders.size() + files.size() >= size_t(kMaxEntries)) {
      truncated = true;
      break;
    }
    const fs::path& path = it->path();
    // Kept apart from the loop's error, so one entry whose type cannot be read does not stop the
    // listing.
    std::error_code statError;
    if (it->is_directory(statError))
      folders.push_back(path.filename().string() + "/");
    else if (FMode == TMode::OpenFiles && IsSVGFile(path))
      files.push_back(path.filename().string());
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  auto& items = FEntries->Items();
  items.Clear();
  if (folder != folder.root_path()) items.Add("../");
  for (const std::string& name : folders) items.Add(name);
  // Taken between the two loops: with "../", "a/" and "b/" it is 3, and files start at index 3.
  // Files must therefore be added after this line.
  FFolderEntries = items.Count();
  for (const std::string& name : files) items.Add(name);
  FStatus->SetText(error ? "Cannot read " + FFolder + ": " + error.message()
                   : truncated ? "Only the first " + std::to_string(kMaxEntries) + " entries are listed"
                               : std::string());
}

void TFileChooserDialog::EntryClick() {
  const int index = FEntries->GetItemIndex();
  // Ignores an empty selection and clicks on files, which only select.
  if (index < 0 || index >= FFolderEntries) return;
  // A copy, because SetFolder clears the list the name comes from.
  const std::string name = FEntries->Items()[index];
  const fs::path folder(FFolder);
  // Cuts the slash added for display: "icons/" under "/home/x" leads to "/home/x/icons".
  SetFolder((name == "../" ? folder.parent_path() : folder / name.substr(0, name.size() - 1)).string());
}

std::vector<std::string> TFileChooserDialog::ChosenFiles() const {
  std::vector<std::string> files;
  // Starts past the folder entries, so a selected folder is never returned as a file.
  for (int i = FFolderEntries; i < FEntries->Items().Count(); ++i)
    if (FEntries->IsSelected(i)) files.push_back((fs::path(FFolder) / FEntries->Items()[i]).string());
  return files;
}

bool ChooseFiles(bool aMultiSelect, std::vector<std::string>& aFiles) {
  auto dialog = MakeRef<TFileChooserDialog>(TFileChooserDialog::TMode::OpenFiles, aMultiSelect, "Open", "");
  if (dialog->ShowModal() != ui::mrOk) return false;
  std::vector<std::string> files = dialog->ChosenFiles();
  // Confirming without a selected file counts as cancelling; aFiles is changed only on success.
  if (files.empty()) return false;
  aFiles = std::move(files);
  return true;
}

bool ChooseFolder(const std::string& aCaption, std::string& aFolder) {
  auto dialog = MakeRef<TFileChooserDialog>(TFileChooserDialog::TMode::SelectFolder, false, aCaption, aFolder);
  if (dialog->ShowModal() != ui::mrOk) return false;
  // The result is the folder on display, not a selected list entry, as clicking a folder opens it.
  aFolder = dialog->Folder();
  return true;
}

}  // namespace vekt
