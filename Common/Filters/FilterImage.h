#pragma once
// feImage: a raster image, an element of the document or an SVG document
// drawn into the primitive's subregion.
//
// The href is looked up on the first evaluation that needs it and kept
// until it changes; a lookup that found nothing is tried again at the
// next evaluation. A raster image is decoded once for contexts of one kind
// and kept with its bytes. Painting a referenced element or document that
// leads back to this primitive, or loading a document that is already one
// of the documents this primitive is shown from, is refused with one
// logged line. The primitive is marked in use in the render while
// the referenced object paints: an evaluation that comes back here before
// it ends is refused.

#include <string>

#include "Common/Filters/FilterPrimitive.h"
#include "Common/UseImage/ImageSource.h"
#include "platform/rtl/Stream.h"

namespace vekt {

class TSVGFilterImage : public TSVGFilterCustom, public virtual ISVGFilterImage {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  ~TSVGFilterImage() override;
  void AfterConstruction() override;

  TSVGMimeType GetDataMimeType() override { return FDataMimeType; }
  // The raster file's bytes; empty for anything else.
  platform::rtl::TStream* GetImageData() override { return &FData; }
  TSVGIri GetHRef() override;
  // xMidYMid meet when absent.
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override;
  void SetHRef(const TSVGIri& aValue) override;
  void SetDataMimeType(TSVGMimeType aValue) override { FDataMimeType = aValue; }
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // Reads no input.
  std::vector<std::string> InputNames() override { return {}; }

  // True (after logging it once) when the element this primitive shows is
  // being drawn, or holds one that is: the filtered object itself, say.
  // Drawing it would enter its own drawing again.
  bool ShowsContentBeingDrawn(ISVGRoot* aRoot);

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;

 private:
  void LoadResource(ISVGRoot* aRoot);
  void DoFindElement(ISVGRoot* aRoot, ISVGElement* aElement);
  void DoLoadResource(ISVGRoot* aRoot, TSVGMimeType aMimeType, platform::rtl::TStream& aStream);
  void LoadDocument(ISVGRoot* aRoot, platform::rtl::TStream& aStream);
  void DropData();
  // What an SVG href shows: the loaded file's picture, or the element it
  // names, looked up now; null when there is none.
  RefPtr<ISVGObject> RefObject(ISVGRoot* aRoot);
  bool DrawRaster(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer);
  bool DrawObject(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer);

  platform::rtl::TBytesStream FData;
  TSVGMimeType FDataMimeType = mtUnknown;
  // The picture of a loaded SVG file and the document it was loaded into;
  // an element of another document is looked up when it is drawn.
  RefPtr<ISVGObject> FRefObject;
  RefPtr<TSVGImageDocument> FRefDoc;
  bool FResourceLoaded = false;
  TSVGIri FLoadingIri;
  TSVGDecodedImage FDecoded;
};

}  // namespace vekt
