/*
 * Lets the editor work on a private copy of an image list, so that the user's list changes only
 * when StoreTo is called. LoadFrom picks an ordinary or a linked copy from the run-time type of
 * its source, and StoreTo assigns that copy back to a target of the same kind. Reads go to
 * whichever copy is set, while edits of items and styles reach the ordinary copy and do nothing on
 * a linked one. Changes and progress of the copy come back through callbacks that Hook installs
 * and that pass on to the events object given to SetEvents.
 */
#pragma once
// What both widget sets' adaptors do alike: their image lists name their
// operations the same, so one template holds the working copy, copies it
// in and out, and forwards items, styles, parents and export names. Each
// widget set's adaptor derives from it with its own list classes and adds
// what differs (counts, moves, styles' collections, resolutions, settings,
// templates).

#include <string>

#include "Common/Core/Base.h"
#include "Common/Core/Dimensions.h"
#include "Common/ImageListEditor/EditorListAdaptor.h"
#include "platform/rtl/Exception.h"

namespace vekt {

// TList and TLinked are the concrete working copies and must both convert to TBaseList.
// TCustomList and TCustomLinked are the types accepted from outside: they are tested with
// dynamic_cast, so they must be reachable from TComponent, and the working copies must take them
// in Assign.
template <class TBaseList, class TCustomList, class TCustomLinked, class TList, class TLinked>
class TSVGEditorListAdaptorBase : public TSVGEditorListAdaptor {
 public:
  // Starts with an empty working image list.
  TSVGEditorListAdaptorBase() : FImageList(MakeRef<TList>()) { Hook(*FImageList); }
  // The callbacks capture this adaptor, and a list is reference counted, so it could outlive the
  // adaptor in another holder's hands. Clearing them here keeps such a list from calling into a
  // destroyed object.
  ~TSVGEditorListAdaptorBase() override {
    if (FImageList) Unhook(*FImageList);
    if (FLinkedImageList) Unhook(*FLinkedImageList);
  }

  // The working copy for the dialog's grid, preview and linked image:
  // exactly one of the two is set.
  TList* ImageList() const { return FImageList.get(); }
  TLinked* LinkedImageList() const { return FLinkedImageList.get(); }
  // Null while neither copy is set. HasWorkingList tests for that, and List turns it into an
  // exception.
  TBaseList* BaseImageList() const {
    if (FImageList) return FImageList.get();
    return FLinkedImageList.get();
  }

  // The pointer is read each time a callback fires, so it can be set or cleared at any time
  // without hooking the lists again.
  void SetEvents(ISVGEditorListEvents* aEvents) override { FEvents = aEvents; }

  // A source of the same kind as the current copy reuses that list object, so pointers taken from
  // ImageList or LinkedImageList stay valid. A source of the other kind releases the old copy and
  // hooks a new one. Null or any other component fails both casts and raises before the working
  // copy is touched.
  void LoadFrom(platform::rtl::TComponent* aSource) override {
    if (auto* source = dynamic_cast<TCustomList*>(aSource)) {
      if (!FImageList) {
        FImageList = MakeRef<TList>();
        Hook(*FImageList);
      }
      if (FLinkedImageList) {
        // Unhooked before the reference is dropped, for the same reason as in the destructor.
        Unhook(*FLinkedImageList);
        FLinkedImageList = nullptr;
      }
      FImageList->Assign(source);
      return;
    }
    if (auto* source = dynamic_cast<TCustomLinked*>(aSource)) {
      if (FImageList) {
        Unhook(*FImageList);
        FImageList = nullptr;
      }
      if (!FLinkedImageList) {
        FLinkedImageList = MakeRef<TLinked>();
        Hook(*FLinkedImageList);
      }
      FLinkedImageList->Assign(source);
      return;
    }
    throw platform::rtl::Exception("Not an TVektImageList or TVektLinkedImageList");
  }

  // A null target, or one whose kind differs from the working copy, is left as it is and no error
  // is raised.
  void StoreTo(platform::rtl::TComponent* aTarget) override {
    if (auto* target = dynamic_cast<TCustomList*>(aTarget); target && FImageList)
      target->Assign(FImageList.get());
    else if (auto* linked = dynamic_cast<TCustomLinked*>(aTarget); linked && FLinkedImageList)
      linked->Assign(FLinkedImageList.get());
  }

  bool HasWorkingList() const override { return BaseImageList() != nullptr; }
  bool IsLinked() const override { return FLinkedImageList != nullptr; }
  // Passes through List, so it raises without a working copy. Each call needs its EndUpdate, also
  // when the work between them raises.
  void BeginUpdate() override { List().BeginUpdate(); }
  void EndUpdate() override { List().EndUpdate(); }

  int SVGCount() const override { return List().GetSVGCount(); }
  int SVGStyleCount() const override { return List().GetSVGStyleCount(); }
  int ImageWidth() const override { return List().GetWidth(); }
  int ImageHeight() const override { return List().GetHeight(); }
  void SetImageSize(int aWidth, int aHeight) override { List().SetSize(aWidth, aHeight); }

  // A null item gives an empty name, and SVGLines gives an empty list in the same way, so callers
  // need no null test of their own.
  std::string SVGName(int aIndex) const override {
    const auto* item = List().GetSVGItem(aIndex);
    return item ? item->GetSVGName() : std::string();
  }
  platform::rtl::TStringList SVGLines(int aIndex) const override {
    const auto* item = List().GetSVGItem(aIndex);
    return item ? item->GetSVG() : platform::rtl::TStringList();
  }
  void SetSVGName(int aIndex, const std::string& aName) override {
    if (!FImageList) return;
    if (auto* item = FImageList->GetSVGItem(aIndex)) item->SetSVGName(aName);
  }
  // The result -1 means that nothing was added because the working copy is linked. InsertSVG
  // answers the same way.
  int AddSVG(const std::string& aValue, const std::string& aName) override {
    return FImageList ? FImageList->AddSVG(aValue, aName) : -1;
  }
  int InsertSVG(int aIndex, const std::string& aValue, const std::string& aName) override {
    return FImageList ? FImageList->InsertSVG(aIndex, aValue, aName) : -1;
  }
  void ReplaceSVG(int aIndex, const std::string& aValue, const std::string& aName) override {
    if (FImageList) FImageList->ReplaceSVG(aIndex, aValue, aName);
  }
  void DeleteSVG(int aIndex) override {
    if (FImageList) FImageList->DeleteSVG(aIndex);
  }
  // Goes to whichever copy is set, unlike the item edits above, which skip a linked one.
  void Clear() override { List().Clear(); }
  void RecreateImages() override { List().RecreateImages(); }

  std::string StyleName(int aIndex) const override {
    const auto* style = List().GetStyleItem(aIndex);
    return style ? style->GetStyleName() : std::string();
  }
  // OwnStyle gives null for a linked copy, so the write is dropped there. The other style setters
  // below work the same way, while the style getters read either kind.
  void SetStyleName(int aIndex, const std::string& aName) override {
    if (auto* style = OwnStyle(aIndex)) style->SetStyleName(aName);
  }
  TSVGOuterSVGType OuterSVGType(int aIndex) const override {
    const auto* style = List().GetStyleItem(aIndex);
    return style ? style->GetOuterSVGType() : ostNone;
  }
  void SetOuterSVGType(int aIndex, TSVGOuterSVGType aType) override {
    if (auto* style = OwnStyle(aIndex)) style->SetOuterSVGType(aType);
  }
  platform::rtl::TStringList OuterSVG(int aIndex) const override {
    const auto* style = List().GetStyleItem(aIndex);
    return style ? style->GetOuterSVG() : platform::rtl::TStringList();
  }
  void SetOuterSVG(int aIndex, const platform::rtl::TStringList& aLines) override {
    if (auto* style = OwnStyle(aIndex)) style->SetOuterSVG(aLines);
  }
  platform::rtl::TStringList EntityNames(int aIndex) const override {
    const auto* style = List().GetStyleItem(aIndex);
    return style ? style->GetEntityNames() : platform::rtl::TStringList();
  }
  platform::rtl::TStringList EntityValues(int aIndex) const override {
    const auto* style = List().GetStyleItem(aIndex);
    return style ? style->GetEntityValues() : platform::rtl::TStringList();
  }
  void SetEntityValues(int aIndex, const platform::rtl::TStringList& aValues) override {
    if (auto* style = OwnStyle(aIndex)) style->SetEntityValues(aValues);
  }
  void PurgeEntities() override {
    if (FImageList) FImageList->PurgeEntities();
  }

  std::string ExportFolder() const override { return List().GetExportFolder(); }
  void SetExportFolder(const std::string& aValue) override { List().SetExportFolder(aValue); }
  std::string ExportSeparator() const override { return List().GetExportSeparator(); }
  void SetExportSeparator(const std::string& aValue) override { List().SetExportSeparator(aValue); }
  std::string ExportNameFormat(int aIndex, int aResolutionIndex) override {
    return List().ExportNameFormat(aIndex, aResolutionIndex, false);
  }

  // Null has two meanings: the copy is not linked, or the linked list has no parent. IsLinked
  // tells them apart.
  platform::rtl::TComponent* ParentImageList() const override {
    return FLinkedImageList ? FLinkedImageList->GetParentImageList() : nullptr;
  }
  void SetParentImageList(platform::rtl::TComponent* aParent) override {
    // A component that is not a TCustomList becomes null in the cast, and the linked list is then
    // given a null parent.
    if (FLinkedImageList) FLinkedImageList->SetParentImageList(dynamic_cast<TCustomList*>(aParent));
  }
  int StyleCountOf(platform::rtl::TComponent* aParent) const override {
    const auto* parent = dynamic_cast<const TCustomList*>(aParent);
    return parent ? parent->GetSVGStyleCount() : 0;
  }
  int ParentStyleIndex() const override { return FLinkedImageList ? FLinkedImageList->GetParentStyleIndex() : -1; }
  void SetParentStyleIndex(int aValue) override {
    if (FLinkedImageList) FLinkedImageList->SetParentStyleIndex(aValue);
  }

 protected:
  // The adaptor being const does not make the list const, which is why const methods can hand out
  // a list that their callers change.
  TBaseList& List() const {
    TBaseList* list = BaseImageList();
    if (!list) throw platform::rtl::Exception("No imagelist assigned");
    return *list;
  }

  // The settings both widget sets' lists have; false for another.
  bool GetCommonSetting(TSVGEditorSetting aSetting, int64_t& aValue) const {
    const TBaseList& list = List();
    switch (aSetting) {
      case TSVGEditorSetting::AutoViewbox: aValue = list.GetAutoViewbox(); return true;
      case TSVGEditorSetting::AspectRatioAlign: aValue = list.GetAspectRatioAlign(); return true;
      case TSVGEditorSetting::AspectRatioMeetOrSlice: aValue = list.GetAspectRatioMeetOrSlice(); return true;
      case TSVGEditorSetting::ClearColor: aValue = list.GetClearColor(); return true;
      // The option set travels as its bit pattern in the integer, and SetCommonSetting rebuilds it
      // with FromBits.
      case TSVGEditorSetting::RenderOptions: aValue = int64_t(list.GetRenderOptions().Bits()); return true;
      case TSVGEditorSetting::ExportImageType: aValue = list.GetExportImageType(); return true;
      // False leaves aValue untouched and tells the caller that this setting has to be handled
      // elsewhere.
      default: return false;
    }
  }
  // Values outside an enumeration are ignored.
  bool SetCommonSetting(TSVGEditorSetting aSetting, int64_t aValue) {
    TBaseList& list = List();
    switch (aSetting) {
      case TSVGEditorSetting::AutoViewbox: list.SetAutoViewbox(aValue != 0); return true;
      case TSVGEditorSetting::AspectRatioAlign:
        // An index past the last enumerator changes nothing, yet the result is still true: it says
        // that the setting is known here, not that the value was taken.
        if (aValue >= arNone && aValue <= arXMaxYMax) list.SetAspectRatioAlign(TSVGAspectRatioAlign(aValue));
        return true;
      case TSVGEditorSetting::AspectRatioMeetOrSlice:
        if (aValue >= arMeet && aValue <= arSlice) list.SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice(aValue));
        return true;
      case TSVGEditorSetting::ClearColor:
        // The cast takes its type from the list's own getter, so the template does not depend on
        // how a widget set declares a colour.
        list.SetClearColor(static_cast<decltype(list.GetClearColor())>(aValue));
        return true;
      case TSVGEditorSetting::RenderOptions:
        list.SetRenderOptions(TSVGRenderOptions::FromBits(uint64_t(aValue)));
        return true;
      case TSVGEditorSetting::ExportImageType:
        if (aValue >= etBmp && aValue <= etSvg) list.SetExportImageType(TSVGExportImageType(aValue));
        return true;
      default: return false;
    }
  }

  // At most one of the two is set. LoadFrom clears one before it creates the other, and the rest
  // of the class tells the kind of the copy by which one is non-null.
  RefPtr<TList> FImageList;
  RefPtr<TLinked> FLinkedImageList;

 private:
  // A style of the working image list (a linked copy changes none).
  auto* OwnStyle(int aIndex) const { return FImageList ? FImageList->GetStyleItem(aIndex) : nullptr; }

  // The raw this in both callbacks means that a list hooked here has to be unhooked before the
  // adaptor lets go of it.
  void Hook(TBaseList& aList) {
    // The two widget sets pass different arguments to OnChange.
    aList.OnChange = [this](auto&&...) {
      if (FEvents) FEvents->ImageListChange();
    };
    aList.OnProgress = [this](TBaseList*, TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                              const std::string& aMsg) {
      if (FEvents) FEvents->Progress(aStage, aIndex, aWidth, aHeight, aMsg);
    };
  }
  static void Unhook(TBaseList& aList) {
    aList.OnChange = nullptr;
    aList.OnProgress = nullptr;
  }

  // Not owned. Whoever registers must pass null to SetEvents before it is destroyed, as
  // TSVGImageListEditorCore does in its destructor.
  ISVGEditorListEvents* FEvents = nullptr;
};

}  // namespace vekt
