/*
 * Checks what the VektVcl and VektFmx packages register for design time and what the editors made
 * from those records do to components. The records, the SVG file chooser and the image-list
 * dialogs live outside the tests, so the fixture resets them around each test. The editor tests
 * look an editor up by package and class name, give it a component and a form designer, run verbs
 * or set values, then read the component and the designer's ModifiedCount. Lambdas stand in for
 * the file chooser and the dialogs, so no window is needed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Common/Design/SVGDesignEditors.h"
#include "Common/Elements/DocumentComponent.h"
#include "Common/ImageListEditor/ImageListEditorCore.h"
#include "crossplatform/Design/DesignRegistration.h"
#include "crossplatform/ImageFMX.h"
#include "crossplatform/ImageListEditor/EditorListAdaptorFMX.h"
#include "crossplatform/Package.h"
#include "platform/ide/Registration.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TempFiles.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/WinControl.h"
#include "windows/Design/DesignRegistration.h"
#include "windows/ImageListEditor/EditorListAdaptorVCL.h"
#include "windows/Package.h"

namespace vekt {
namespace {

namespace rtl = platform::rtl;
namespace ide = platform::ide;

// The property editor test expects these two ids in document order, box then dot. The text has no
// line break at its end, which matters where the loaded text is compared.
const char kDocument[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect id=\"box\" width=\"4\" height=\"4\"/>"
    "<circle id=\"dot\" r=\"2\"/></svg>";

rtl::TStringList LinesOf(const std::string& aText) {
  rtl::TStringList lines;
  lines.SetText(aText);
  return lines;
}

// Registers both packages afresh and removes the hooks a test installs.
class Design : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, while SetUp repeats only the registration for
  // every test.
  static void SetUpTestSuite() {
    vcl::InitializePackage();
    fmx::InitializePackage();
  }
  void SetUp() override {
    // Starting from empty lists and registering vcl before fmx gives the exact contents and order
    // that the registration test compares.
    ide::ClearRegistrations();
    vcl::Register();
    fmx::Register();
    // The tests show fake dialogs of their own.
    SetImageListDialog(vcl::PackageName(), {});
    SetImageListDialog(fmx::PackageName(), {});
  }
  // Hooks installed by the tests refer to locals of the test body, which no longer exist when this
  // runs. Empty hooks replace them before a later test could call one.
  void TearDown() override {
    SetSVGFileChooser({});
    SetImageListDialog(vcl::PackageName(), {});
    SetImageListDialog(fmx::PackageName(), {});
    ide::ClearRegistrations();
  }
};

// Each record is flattened to one string and the lists are compared whole, so a missing, extra or
// reordered record fails, as does one filed under the other package.
TEST_F(Design, BothPackagesRegisterInOrderSideBySide) {
  std::vector<std::string> editors;
  for (const auto& r : ide::RegisteredPropertyEditors())
    editors.push_back(r.Package + " " + r.PropertyType + " " + r.ComponentClass + "." + r.PropertyName + " " +
                      r.EditorClass);
  // VektVcl has six records and VektFmx four, because TVektWinControl appears only in the first
  // package and takes two properties with it.
  const std::vector<std::string> expectedEditors = {
      "VektVcl string TVektControl.RootID TSVGIDProperty",
      "VektVcl string TVektWinControl.RootID TSVGIDProperty",
      "VektVcl string TVektImage.RootID TSVGIDProperty",
      "VektVcl TFileName TVektControl.FileName TSVGFileNameProperty",
      "VektVcl TFileName TVektWinControl.FileName TSVGFileNameProperty",
      "VektVcl TFileName TVektImage.FileName TSVGFileNameProperty",
      "VektFmx string TVektControl.RootID TSVGIDProperty",
      "VektFmx string TVektImage.RootID TSVGIDProperty",
      "VektFmx TFileName TVektControl.FileName TSVGFileNameProperty",
      "VektFmx TFileName TVektImage.FileName TSVGFileNameProperty",
  };
  EXPECT_EQ(editors, expectedEditors);

  std::vector<std::string> componentEditors;
  for (const auto& r : ide::RegisteredComponentEditors())
    componentEditors.push_back(r.Package + " " + r.ComponentClass + " " + r.EditorClass);
  // TVektDoc has a component editor here but no entry in the palette list below; TVektLinkedImage
  // is the reverse.
  const std::vector<std::string> expectedComponentEditors = {
      "VektVcl TVektControl TSVGControlEditor",   "VektVcl TVektWinControl TSVGControlEditor",
      "VektVcl TVektImage TSVGControlEditor",     "VektVcl TVektDoc TSVGControlEditor",
      "VektVcl TVektImageList TSVGImageListEditor", "VektVcl TVektLinkedImageList TSVGImageListEditor",
      "VektFmx TVektControl TSVGControlEditor",   "VektFmx TVektImage TSVGControlEditor",
      "VektFmx TVektDoc TSVGControlEditor",       "VektFmx TVektImageList TSVGImageListEditor",
      "VektFmx TVektLinkedImageList TSVGImageListEditor",
  };
  EXPECT_EQ(componentEditors, expectedComponentEditors);

  std::vector<std::string> palette;
  for (const auto& r : ide::RegisteredComponents())
    palette.push_back(r.ComponentClass.Package + " " + r.Page + " " + r.ComponentClass.ClassName);
  const std::vector<std::string> expectedPalette = {
      "VektVcl Vekt TVektControl",        "VektVcl Vekt TVektWinControl",      "VektVcl Vekt TVektImage",
      "VektVcl Vekt TVektImageList",      "VektVcl Vekt TVektLinkedImageList", "VektVcl Vekt TVektLinkedImage",
      "VektFmx Vekt TVektControl",
      "VektFmx Vekt TVektImage",          "VektFmx Vekt TVektImageList",       "VektFmx Vekt TVektLinkedImageList",
      "VektFmx Vekt TVektLinkedImage",
  };
  EXPECT_EQ(palette, expectedPalette);

  // Each package's record makes its own class.
  auto form = rtl::MakeRef<rtl::TComponent>();
  // Both packages use the class name TVektControl, so only the package name tells the records
  // apart. The casts below prove that each record creates its own C++ type, and the owner count of
  // 2 that both were added to the form.
  auto desktop = ide::FindComponentClass("VektVcl", "TVektControl")->ComponentClass.Create(form.get());
  auto cross = ide::FindComponentClass("VektFmx", "TVektControl")->ComponentClass.Create(form.get());
  EXPECT_NE(dynamic_cast<vcl::TVektControl*>(desktop.get()), nullptr);
  EXPECT_NE(dynamic_cast<TVektControl*>(cross.get()), nullptr);
  EXPECT_EQ(form->GetComponentCount(), 2);
  // Registering again replaces the package's records only.
  vcl::Register();
  // Six of the eleven records in each of these two lists belong to VektVcl. Appending on the
  // second call would give 17, and clearing both packages first would leave 6.
  EXPECT_EQ(ide::RegisteredComponents().size(), expectedPalette.size());
  EXPECT_EQ(ide::RegisteredComponentEditors().size(), expectedComponentEditors.size());
}

TEST_F(Design, ControlEditorVerbs) {
  auto doc = TVektDoc::Create(nullptr);
  ide::TFormDesigner designer(*doc);
  auto editor = ide::CreateComponentEditor("VektVcl", "TVektDoc", doc.get(), &designer);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->GetVerbCount(), 2);
  EXPECT_EQ(editor->GetVerb(0), "Load SVG from file...");
  EXPECT_EQ(editor->GetVerb(1), "Clear SVG");
  // An index outside 0 and 1 gives an empty name rather than an exception.
  for (int index : {-1, 2, 100}) EXPECT_EQ(editor->GetVerb(index), "");
  auto list = rtl::MakeRef<vcl::TVektImageList>();
  auto listEditor = ide::CreateComponentEditor("VektVcl", "TVektImageList", list.get(), &designer);
  ASSERT_NE(listEditor, nullptr);
  EXPECT_EQ(listEditor->GetVerbCount(), 1);
  // Unlike the control editor, the image-list editor gives the same name for each index tried,
  // even outside its count of one.
  for (int index : {0, 1, -1}) EXPECT_EQ(listEditor->GetVerb(index), "Edit...");
}

// Runs the same load and clear sequence on a document and on controls of both packages, reaching
// each through ISVGPersistentControl. The document is used twice, once with each package's editor.
TEST_F(Design, LoadSVGFromFileAndClearSVG) {
  testing_support::TTempFolder folder("vekt-design-");
  const std::string file = folder.File("picture.svg");
  std::ofstream(file) << kDocument;
  auto form = rtl::MakeRef<rtl::TComponent>();
  auto doc = TVektDoc::Create(form.get());
  auto desktop = rtl::CreateComponent<vcl::TVektControl>(form.get());
  auto image = rtl::CreateComponent<TVektImage>(form.get());
  const struct {
    const char* Package;
    const char* ClassName;
    rtl::TComponent* Component;
  } cases[] = {{"VektVcl", "TVektDoc", doc.get()},
               {"VektFmx", "TVektDoc", doc.get()},
               {"VektVcl", "TVektControl", desktop.get()},
               {"VektFmx", "TVektImage", image.get()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Package) + " " + c.ClassName);
    auto* control = dynamic_cast<ISVGPersistentControl*>(c.Component);
    ASSERT_NE(control, nullptr);
    // Gives every case a text that is not empty. Otherwise the checks that a cancelled or failed
    // load changes nothing would compare one empty text with another, since the first case leaves
    // the shared document cleared.
    control->SetSVG(LinesOf("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    // A new designer for each case starts the modification count at zero again.
    ide::TFormDesigner designer(*form);
    auto editor = ide::CreateComponentEditor(c.Package, c.ClassName, c.Component, &designer);
    ASSERT_NE(editor, nullptr);
    const std::string before = control->GetSVG().Text();

    std::string chosen;
    // The chooser holds chosen by reference, so assigning to it steers the next call without
    // installing another hook. An empty name makes it return false, which stands for Cancel.
    SetSVGFileChooser([&](const TSVGOpenFileRequest& aRequest, std::string& aFileName) {
      EXPECT_EQ(aRequest.Filter, "SVG files|*.svg|XML files|*.xml|Text files|*.txt|All files|*.*");
      EXPECT_EQ(aRequest.DefaultExt, ".svg");
      aFileName = chosen;
      return !chosen.empty();
    });
    editor->ExecuteVerb(0);  // cancelled
    EXPECT_EQ(control->GetSVG().Text(), before);
    EXPECT_EQ(designer.ModifiedCount(), 0);
    chosen = folder.File("missing.svg");
    // The exception has to leave the verb before the control's text is replaced or the form is
    // marked, as the next two checks show.
    EXPECT_THROW(editor->ExecuteVerb(0), rtl::EStreamError);
    EXPECT_EQ(control->GetSVG().Text(), before);
    EXPECT_EQ(designer.ModifiedCount(), 0);
    chosen = file;
    editor->ExecuteVerb(0);
    // The file was written without a final line break, but the text read back from the control's
    // line list ends with one.
    EXPECT_EQ(control->GetSVG().Text(), std::string(kDocument) + "\n");
    EXPECT_EQ(designer.ModifiedCount(), 1);

    editor->ExecuteVerb(1);
    EXPECT_TRUE(control->GetSVG().IsEmpty());
    EXPECT_EQ(designer.ModifiedCount(), 2);
    // There is no verb 7: running it neither throws nor marks the form, so the count stays at 2,
    // one for the load and one for the clear.
    editor->ExecuteVerb(7);
    EXPECT_EQ(designer.ModifiedCount(), 2);
  }
}

TEST_F(Design, PropertyEditorsOfTheControls) {
  auto form = rtl::MakeRef<rtl::TComponent>();
  auto win = rtl::CreateComponent<vcl::TVektWinControl>(form.get());
  win->SetSVG(LinesOf(kDocument));
  ide::TFormDesigner designer(*form);
  auto ids = ide::CreatePropertyEditor("VektVcl", "TVektWinControl", "RootID", win.get(), &designer);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(ids->GetAttributes(), ide::TPropertyAttributes{ide::paValueList});
  // Parsed explicitly, so the id list does not depend on when the text given to SetSVG would
  // otherwise be parsed.
  win->ParseSVG();
  std::vector<std::string> values;
  ids->GetValues([&](const std::string& aId) { values.push_back(aId); });
  EXPECT_EQ(values, (std::vector<std::string>{"box", "dot"}));
  // Setting the value through the editor has to reach the component and mark the form exactly
  // once.
  ids->SetValue("dot");
  EXPECT_EQ(win->GetRootID(), "dot");
  EXPECT_EQ(designer.ModifiedCount(), 1);

  auto image = rtl::CreateComponent<TVektImage>(form.get());
  auto fileName = ide::CreatePropertyEditor("VektFmx", "TVektImage", "FileName", image.get(), &designer);
  ASSERT_NE(fileName, nullptr);
  EXPECT_EQ(fileName->GetAttributes(), ide::TPropertyAttributes{ide::paDialog});
  fileName->Edit();  // no chooser: nothing
  EXPECT_EQ(image->GetFilename(), "");
  // Accepts a fixed path without looking at the disk; the test checks only that the name arrives
  // in the component and can be read back through the editor.
  SetSVGFileChooser([](const TSVGOpenFileRequest&, std::string& aFileName) {
    aFileName = "/tmp/picture.svg";
    return true;
  });
  fileName->Edit();
  EXPECT_EQ(image->GetFilename(), "/tmp/picture.svg");
  EXPECT_EQ(fileName->GetValue(), "/tmp/picture.svg");
  // An editor for another class's component is not made.
  EXPECT_EQ(ide::CreatePropertyEditor("VektVcl", "TVektControl", "RootID", image.get(), &designer), nullptr);
}

// The image-list verb as a host runs it, with a dialog that edits through
// the editor core and closes with OK or Cancel.
template <class TAdaptor>
struct TFakeDialog {
  // True closes the dialog with OK, false with Cancel.
  bool Accept = false;
  int Shown = 0;
  // The parent choices the dialog offered when it was last shown.
  std::vector<std::string> ParentLines;
  // The returned function keeps a pointer to this object but its own copy of the binding, so the
  // object must stay in place for as long as the hook can be called.
  TSVGImageListDialog Hook(const TSVGImageListEditorBinding& aBinding) {
    return [this, aBinding](rtl::TComponent* aList, const TSVGParentImageListNames* aParents) {
      ++Shown;
      // Declared before the core that works on it, so it is destroyed after the core.
      TAdaptor adaptor;
      TSVGImageListEditorCore core(adaptor, aBinding);
      if (aParents) core.AssignParentImageListNames(*aParents);
      core.AssignFromImageList(aList);
      ParentLines = core.ParentLines();
      // The added entry exists only in the core until AssignToImageList writes it back, which is
      // why Cancel leaves the component's count at 0.
      core.AddClick();
      if (Accept) core.AssignToImageList(aList);
    };
  }
};

// Plays one scenario for either package. The list and adaptor types must be those of aPackage,
// since the editors are looked up by name while the components are created from the template
// arguments.
template <class TList, class TLinked, class TAdaptor>
void RunImageListVerb(const std::string& aPackage, const TSVGImageListEditorBinding& aBinding) {
  SCOPED_TRACE(aPackage);
  auto form = rtl::MakeRef<rtl::TComponent>();
  auto first = rtl::CreateComponent<TList>(form.get());
  // These names come back as the parent choices checked at the end.
  first->SetName("ImageList1");
  auto second = rtl::CreateComponent<TList>(form.get());
  second->SetName("ImageList2");
  auto linked = rtl::CreateComponent<TLinked>(form.get());
  linked->SetName("LinkedImageList1");
  ide::TFormDesigner designer(*form);
  TFakeDialog<TAdaptor> dialog;

  // Without a dialog the verb still marks the form.
  auto editor = ide::CreateComponentEditor(aPackage, "TVektImageList", first.get(), &designer);
  ASSERT_NE(editor, nullptr);
  editor->ExecuteVerb(0);
  EXPECT_EQ(designer.ModifiedCount(), 1);

  SetImageListDialog(aPackage, dialog.Hook(aBinding));
  editor->ExecuteVerb(0);  // Cancel: unchanged, modified all the same
  EXPECT_EQ(dialog.Shown, 1);
  EXPECT_EQ(first->GetSVGCount(), 0);
  EXPECT_EQ(designer.ModifiedCount(), 2);
  dialog.Accept = true;
  // Accept is now true, so the entry is kept: the count goes from 0 to 1.
  editor->Edit();  // a double click runs "Edit..."
  EXPECT_EQ(first->GetSVGCount(), 1);
  EXPECT_EQ(designer.ModifiedCount(), 3);
  editor->ExecuteVerb(1);  // no second verb
  EXPECT_EQ(dialog.Shown, 2);
  EXPECT_EQ(designer.ModifiedCount(), 3);

  auto linkedEditor = ide::CreateComponentEditor(aPackage, "TVektLinkedImageList", linked.get(), &designer);
  ASSERT_NE(linkedEditor, nullptr);
  linkedEditor->ExecuteVerb(0);
  // Both image lists of the form are offered in creation order after an empty line; the linked
  // list itself is not among them.
  EXPECT_EQ(dialog.ParentLines, (std::vector<std::string>{"", "ImageList1", "ImageList2"}));
  EXPECT_EQ(designer.ModifiedCount(), 4);
}

TEST_F(Design, ImageListEditorVerbOnBothListClasses) {
  RunImageListVerb<vcl::TVektImageList, vcl::TVektLinkedImageList, vcl::TSVGEditorListAdaptorVCL>(
      vcl::PackageName(), TSVGImageListEditorBinding::Desktop());
  RunImageListVerb<TVektImageList, TVektLinkedImageList, fmx::TSVGEditorListAdaptorFMX>(
      fmx::PackageName(), TSVGImageListEditorBinding::CrossPlatform());
}

}  // namespace
}  // namespace vekt
