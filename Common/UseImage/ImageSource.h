#pragma once
// What the image and feImage elements share about the pictures they show:
// the document an SVG file is loaded into and the chain of such documents,
// the decoded raster image, its drawn size, and how messages quote a
// reference.

#include <optional>
#include <string>

#include "Common/Core/IntfRoot.h"

#include "Common/Elements/ElementCore.h"
#include "Common/Elements/XmlDocument.h"
#include "platform/rtl/Stream.h"

namespace vekt {

struct TSVGRenderMemo;

// The document an image or feImage element loads an SVG file into. It knows
// that element, so that a chain of pictures of pictures can be followed
// back.
class TSVGImageDocument : public TSVGXMLDocument {
 public:
  TSVGElement* GetOwner() const { return FWOwner; }
  void SetOwner(TSVGElement* aValue) { FWOwner = aValue; }

 private:
  TSVGElement* FWOwner = nullptr;
};

// Pictures of SVG files that show pictures of SVG files, and feImage
// pictures of content that shows feImage pictures, nest at most this deep.
inline constexpr int kMaxNestedImageDocuments = 8;

enum class TSVGImageChain { icAllowed, icCircular, icTooDeep };

// Whether aElement may load the document aIri: not when aIri is a document
// aElement is already shown from (its own, or one that shows it through
// image documents), nor beyond kMaxNestedImageDocuments.
TSVGImageChain SVGCheckImageDocumentChain(TSVGElement& aElement, const TSVGIri& aIri);

// True when aHref names a file that is read as a picture's document: an
// SVG file, not data.
bool SVGNamesDocumentFile(const TSVGIri& aHref);

// Loads aStream into a new document owned by aOwner, named aIri (empty for
// data, which then reads no files). Answers the document element when it
// is renderable, with the document in aDocument; otherwise null and no
// document. Load errors are raised. During a render the load is counted
// against its budget, as elements drawn.
RefPtr<ISVGObject> SVGLoadImageDocument(ISVGRoot* aRoot, TSVGElement& aOwner, const TSVGIri& aIri,
                                        platform::rtl::TStream& aStream, RefPtr<TSVGImageDocument>& aDocument);

// Looks aHref up for aReferer: a file or data IRI to load goes to aLoad, an
// element of a document to aFind. While the lookup runs, aLoadingIri holds
// the name a loaded SVG document takes (empty for data). A resource that cannot be had (a
// remote file, a document that does not parse) answers its message, and
// the caller drops what it took; otherwise no message.
std::optional<std::string> SVGFindImageResource(ISVGRoot* aRoot, TSVGElement& aReferer, const TSVGIri& aHref,
                                                TSVGIri& aLoadingIri, const TProcLoadResource& aLoad,
                                                const TProcFindElement& aFind);

// Takes the bytes of a raster file into aData. A memory stream the root
// hands over (a decoded data IRI can be tens of megabytes) gives up its
// buffer instead of being copied, and a bytes stream (a file the render
// read already) shares its bytes. During a render, bytes equal to those
// another element took in it are shared with that element instead of
// being held again.
void SVGTakeImageData(ISVGRoot* aRoot, platform::rtl::TStream& aStream, platform::rtl::TBytesStream& aData);

// A raster picture decoded once for each kind of render context; a failed
// decoding is not tried again until Reset. During a render, pictures of
// the same bytes are decoded once for all the elements that show them and
// shared, and each picture the render draws is counted once against its
// budget of decoded pixels.
class TSVGDecodedImage {
 public:
  // The decoded image of aData for contexts of aRC's kind, shown by
  // aElement; null when it cannot be decoded, with aFailure set (to the
  // reason, possibly empty) the first time, or when the render's budget
  // of decoded pixels is spent (without aFailure: a later render may try
  // again). aData is switched to the equal bytes of the picture it shares.
  RefPtr<ISVGRenderContext> Get(ISVGRoot* aRoot, ISVGElement* aElement, ISVGRenderContext* aRC,
                                platform::rtl::TBytesStream& aData, TSVGMimeType aMimeType,
                                std::optional<std::string>& aFailure);
  void Reset();

 private:
  // Decodes aData, or takes the picture another element decoded from the
  // same bytes in this render; charges the render for a picture it did not
  // hold yet.
  RefPtr<ISVGRenderContext> GetShared(ISVGRoot* aRoot, ISVGElement* aElement, ISVGRenderContext* aRC,
                                      platform::rtl::TBytesStream& aData, TSVGMimeType aMimeType,
                                      std::optional<std::string>& aFailure);
  // Decodes aData into FImage; False with aError on failure.
  bool Decode(ISVGRenderContext* aRC, platform::rtl::TBytesStream& aData, TSVGMimeType aMimeType,
              std::string& aError);
  // The hash of the bytes of aData, worked out once for the bytes held
  // (and not at all for bytes the render hashed already).
  size_t DataHash(const TSVGRenderMemo& aMemo, const platform::rtl::TBytesStream& aData);

  RefPtr<ISVGRenderContext> FImage;
  TSVGRenderContextType FMaker{};
  bool FFailed = false;
  const void* FHashedBytes = nullptr;
  size_t FHash = 0;
};

// The box of a decoded picture, (0, 0, width, height): a back end may pad
// the decoded pixels (to an even width), so the size the file declares
// caps it.
TSVGRect SVGRasterImageBox(ISVGRenderContext* aImage, platform::rtl::TBytesStream& aData);

// A length of a document's own size in absolute units: percentages and
// font-relative units mean nothing outside a viewport.
bool SVGAbsoluteLength(const TSVGDimension& aDim, double& aValue);

// The viewBox a picture of the document element aSvg is fitted with: its
// own, or, when it has none (or an empty one) but a width and height in
// absolute units, (0, 0, width, height), so that it is scaled to the
// picture as a raster image is instead of being drawn at its own size
// into a corner. Otherwise undefined.
TSVGRect SVGImageDocumentViewBox(ISVG* aSvg);

// The reference as messages quote it: a data IRI can be megabytes long,
// and only its start says which one it is.
std::string SVGQuotedIri(const TSVGIri& aIri);

}  // namespace vekt
