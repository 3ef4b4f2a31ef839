/*
 * Connects design-time editors to dialogs that are installed at run time. The setters store
 * callbacks in one table guarded by a mutex; the editors copy a callback out under the lock and
 * call it once the lock is released. Without a file chooser, or when it returns false, a file edit
 * ends and leaves the component's text as it was.
 */
#include "Common/Design/SVGDesignEditors.h"

#include <map>
#include <mutex>

#include "Common/Core/IntfRoot.h"

namespace vekt {

namespace rtl = platform::rtl;
namespace ide = platform::ide;

namespace {

struct THooks {
  std::mutex Lock;
  TSVGOpenFileChooser FileChooser;
  std::map<std::string, TSVGImageListDialog> ImageListDialogs;
};

// The function-local static is built on first use, so a setter may run even during the static
// initialization of another source file.
THooks& Hooks() {
  static THooks hooks;
  return hooks;
}

}  // namespace

void SetSVGFileChooser(TSVGOpenFileChooser aChooser) {
  THooks& hooks = Hooks();
  std::lock_guard lock(hooks.Lock);
  hooks.FileChooser = std::move(aChooser);
}

void SetImageListDialog(const std::string& aPackage, TSVGImageListDialog aDialog) {
  THooks& hooks = Hooks();
  std::lock_guard lock(hooks.Lock);
  // An empty dialog removes the package's entry, so the map holds only callable dialogs.
  if (aDialog)
    hooks.ImageListDialogs[aPackage] = std::move(aDialog);
  else
    hooks.ImageListDialogs.erase(aPackage);
}

TSVGImageListDialog GetImageListDialog(const std::string& aPackage) {
  THooks& hooks = Hooks();
  std::lock_guard lock(hooks.Lock);
  const auto found = hooks.ImageListDialogs.find(aPackage);
  return found == hooks.ImageListDialogs.end() ? TSVGImageListDialog() : found->second;
}

TSVGOpenFileRequest SVGOpenFileRequest() {
  return {"SVG files|*.svg|XML files|*.xml|Text files|*.txt|All files|*.*", ".svg"};
}

bool ChooseSVGFile(std::string& aFileName) {
  TSVGOpenFileChooser chooser;
  {
    THooks& hooks = Hooks();
    std::lock_guard lock(hooks.Lock);
    // The copy stays callable if the chooser is replaced while its dialog is open. Calling it
    // under this non-recursive lock would deadlock a dialog that sets a new chooser.
    chooser = hooks.FileChooser;
  }
  // The dialog runs outside the lock.
  return chooser && chooser(SVGOpenFileRequest(), aFileName);
}

void TSVGFileNameProperty::Edit() {
  std::string fileName;
  if (ChooseSVGFile(fileName)) SetValue(fileName);
}

void TSVGIDProperty::GetValues(const std::function<void(const std::string&)>& aProc) {
  if (!FElementIndex || !GetComponent()) return;
  if (const rtl::TStringList* ids = FElementIndex(GetComponent()))
    for (const std::string& id : *ids) aProc(id);
}

// The indexes must stay in step with the branches of ExecuteVerb.
std::string TSVGControlEditor::GetVerb(int aIndex) {
  switch (aIndex) {
    case 0: return "Load SVG from file...";
    case 1: return "Clear SVG";
    default: return {};
  }
}

void TSVGControlEditor::ExecuteVerb(int aIndex) {
  TComponentEditor::ExecuteVerb(aIndex);
  // A component that does not implement the interface gets only the inherited handling above.
  auto* control = dynamic_cast<ISVGPersistentControl*>(Component());
  if (!control) return;
  if (aIndex == 0) {
    std::string fileName;
    if (!ChooseSVGFile(fileName)) return;
    // Read before anything changes, so a file that cannot be read keeps
    // the component's text.
    rtl::TStringList lines;
    lines.LoadFromFile(fileName);
    control->SetSVG(lines);
    if (Designer()) Designer()->Modified();
  } else if (aIndex == 1) {
    control->SetSVG(rtl::TStringList());
    if (Designer()) Designer()->Modified();
  }
}

ide::TComponentEditorFactory SVGControlEditorFactory() {
  return [](rtl::TComponent* aComponent, ide::IDesigner* aDesigner) {
    return std::unique_ptr<ide::TComponentEditor>(new TSVGControlEditor(aComponent, aDesigner));
  };
}

void TSVGImageListEditor::ExecuteVerb(int aIndex) {
  if (aIndex != 0) return;
  rtl::TComponent* list = Component();
  const TSVGImageListDialog dialog = GetImageListDialog(FClasses.Package);
  const bool linked = FClasses.IsLinkedImageList && FClasses.IsLinkedImageList(list);
  const bool plain = FClasses.ImageList.IsInstance && FClasses.ImageList.IsInstance(list);
  if (dialog && (linked || plain)) {
    // The linked test wins when both hold: 'names' is then passed even if empty, while a plain
    // list gets null, which lets the dialog tell the two apart. The names live only until the
    // dialog returns.
    if (linked) {
      TSVGParentImageListNames names;
      if (Designer())
        Designer()->GetComponentNames(FClasses.ImageList, [&](const std::string& aName) {
          names.emplace_back(aName, Designer()->GetComponent(aName));
        });
      dialog(list, &names);
    } else {
      dialog(list, nullptr);
    }
  }
  if (Designer()) Designer()->Modified();
}

}  // namespace vekt
