/*
 * Builds small lists of coloured squares, opens an editor core on them and flattens a list to text
 * that can be compared. A test takes a TSide, makes a list through it, gives the same side to
 * TEditor and loads the list into the core; a Snapshot before and after shows whether the list
 * itself changed. The sides hold plain function pointers, so a test body needs no widget-set
 * types.
 */
#pragma once
// The image-list editor core over either widget set's lists: a side names
// the adaptor, the binding and how to make the edited lists, so one test
// runs as a row per widget set.

#include <memory>
#include <string>
#include <vector>

#include "Common/ImageListEditor/ImageListEditorCore.h"
#include "crossplatform/ImageListEditor/EditorListAdaptorFMX.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Format.h"
#include "windows/ImageListEditor/EditorListAdaptorVCL.h"

namespace vekt::editor_test {

namespace rtl = platform::rtl;
using rtl::TComponent;

inline const char* const kFills[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff"};

// The colour index wraps at five, so Square(7) looks like Square(2), which is blue. It must not be
// negative, as the remainder would then point before the table.
inline std::string Square(int aColour) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" "
                     "fill=\"") +
         kFills[aColour % 5] + "\"/></svg>";
}

struct TSide {
  const char* Name;
  bool Desktop;
  std::unique_ptr<TSVGEditorListAdaptor> (*MakeAdaptor)();
  TSVGImageListEditorBinding (*Binding)();
  // aItems squares named Icon0, Icon1, ... in aStyles styles Style0, ...,
  // aSize pixels square, rendered once.
  RefPtr<TComponent> (*MakeList)(int aItems, int aStyles, int aSize);
  RefPtr<TComponent> (*MakeLinked)();
};

inline const TSide& DesktopSide() {
  static const TSide side{
      "Desktop", true, [] { return std::unique_ptr<TSVGEditorListAdaptor>(new vcl::TSVGEditorListAdaptorVCL); },
      &TSVGImageListEditorBinding::Desktop,
      [](int aItems, int aStyles, int aSize) {
        auto list = MakeRef<vcl::TVektImageList>();
        list->BeginUpdate();
        list->SetSize(aSize, aSize);
        for (int i = 0; i < aItems; ++i) list->AddSVG(Square(i), "Icon" + std::to_string(i));
        for (int s = 0; s < aStyles; ++s) list->GetSVGStyles().Add()->SetStyleName("Style" + std::to_string(s));
        list->EndUpdate();
        // Takes the base-class reference while the local one still holds the list, so the list
        // outlives this function.
        return RefPtr<TComponent>(list.get());
      },
      [] { return RefPtr<TComponent>(MakeRef<vcl::TVektLinkedImageList>().get()); }};
  return side;
}

inline const TSide& CrossPlatformSide() {
  static const TSide side{
      "CrossPlatform", false, [] { return std::unique_ptr<TSVGEditorListAdaptor>(new fmx::TSVGEditorListAdaptorFMX); },
      &TSVGImageListEditorBinding::CrossPlatform,
      [](int aItems, int aStyles, int aSize) {
        auto list = MakeRef<TVektImageList>();
        list->BeginUpdate();
        list->SetSize(aSize, aSize);
        for (int i = 0; i < aItems; ++i) list->AddSVG(Square(i), "Icon" + std::to_string(i));
        for (int s = 0; s < aStyles; ++s) list->SVGStyles().Add().SetStyleName("Style" + std::to_string(s));
        list->EndUpdate();
        return RefPtr<TComponent>(list.get());
      },
      [] { return RefPtr<TComponent>(MakeRef<TVektLinkedImageList>().get()); }};
  return side;
}

// The pointers stay valid for the whole run, since both sides are function-local statics, and can
// serve directly as test parameters.
inline std::vector<const TSide*> Sides() { return {&DesktopSide(), &CrossPlatformSide()}; }

// An editor as a dialog holds it: adaptor first, core over it.
struct TEditor {
  explicit TEditor(const TSide& aSide, double aTextHeight = 12)
      : Adaptor(aSide.MakeAdaptor()), Core(*Adaptor, aSide.Binding()) {
    // Row heights and preview positions build on this value: 16 pixel images and a text height of
    // 12 give rows of 28.
    Core.SetTextHeight(aTextHeight);
  }
  // Must stay declared before Core: members are built in this order and destroyed in reverse, and
  // Core is constructed over a reference to this object.
  std::unique_ptr<TSVGEditorListAdaptor> Adaptor;
  TSVGImageListEditorCore Core;
};

// Everything the editor can see of a list, read through a fresh adaptor,
// and the list's form file.
inline std::string Snapshot(const TSide& aSide, TComponent& aList) {
  // Reads the list itself, so edits held in an open editor's working copy do not show up here.
  auto adaptor = aSide.MakeAdaptor();
  adaptor->LoadFrom(&aList);
  std::string text = rtl::Format("size %dx%d items %d styles %d\n",
                                 {adaptor->ImageWidth(), adaptor->ImageHeight(), adaptor->SVGCount(),
                                  adaptor->SVGStyleCount()});
  for (int i = 0; i < adaptor->SVGCount(); ++i)
    text += "item " + adaptor->SVGName(i) + ": " + adaptor->SVGLines(i).Text();
  for (int s = 0; s < adaptor->SVGStyleCount(); ++s)
    text += "style " + adaptor->StyleName(s) + " " + std::to_string(adaptor->OuterSVGType(s)) + " " +
            adaptor->OuterSVG(s).Text() + adaptor->EntityNames(s).Text() + adaptor->EntityValues(s).Text();
  for (int r = 0; r < adaptor->ResolutionCount(); ++r)
    text += "resolution " + std::to_string(adaptor->ResolutionWidth(r)) + "\n";
  // Relies on the settings being numbered without gaps from 0; one numbered after ExportImageType
  // would be left out.
  for (int k = 0; k <= int(TSVGEditorSetting::ExportImageType); ++k)
    text += std::to_string(adaptor->GetSetting(TSVGEditorSetting(k))) + " ";
  text += adaptor->ExportFolder() + "|" + adaptor->ExportSeparator() + "\n";
  if (adaptor->IsLinked())
    text += rtl::Format("parent %s style %d\n",
                        {adaptor->ParentImageList() ? adaptor->ParentImageList()->GetName() : std::string("none"),
                         adaptor->ParentStyleIndex()});
  // The form text adds what the component streams, so a change that the adaptor does not report
  // can still make two snapshots differ.
  rtl::TStringStream form("");
  rtl::WriteComponent(form, aList);
  return text + form.DataString();
}

}  // namespace vekt::editor_test
