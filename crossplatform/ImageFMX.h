#pragma once
// The cross-platform image control: a TVektBaseControl that fits the
// drawing into itself (auto view box on, clipping off), offers its buffer
// to other components as a bitmap object and takes no child controls.

#include "crossplatform/ControlFMX.h"
#include "platform/fmx/BitmapObject.h"

namespace vekt {

class TVektCustomImage : public TVektBaseControl,
                         public virtual ISVGPersistentControl,
                         public virtual platform::fmx::IBitmapObject {
 public:
  TVektCustomImage() : TVektBaseControl(true, false) {}
  std::string ClassName() const override { return "TVektCustomImage"; }
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override {
    TVektBaseControl::PublishProperties(aPublisher);
    PublishSource(aPublisher, "FileName");
  }
  void DefineProperties(platform::rtl::TFiler& aFiler) override {
    TVektBaseControl::DefineProperties(aFiler);
    DefineSource(aFiler);
  }

  const platform::rtl::TStringList& GetSVG() override { return TVektBaseControl::GetSVG(); }
  void SetSVG(const platform::rtl::TStringList& aValue) override { TVektBaseControl::SetSVG(aValue); }

  void AddFreeNotify(platform::rtl::TComponent* aObject) override { FreeNotification(aObject); }
  void RemoveFreeNotify(platform::rtl::TComponent* aObject) override { RemoveFreeNotification(aObject); }
  platform::fmx::TBitmap* GetBitmap() override { return TVektBaseControl::GetBitmap(); }
  bool GetAcceptsControls() const override { return false; }
};

class TVektImage : public TVektCustomImage {
 public:
  std::string ClassName() const override { return "TVektImage"; }
};

}  // namespace vekt
