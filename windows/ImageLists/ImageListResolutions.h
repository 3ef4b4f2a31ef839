#pragma once
// The resolutions of an SVG image list: owned, ordered by ascending width,
// no two of one width (the best-fit lookup relies on both), and their
// form-file property: the number of records, then one record per
// resolution.

#include <memory>
#include <vector>

#include "windows/ImageLists/ImageListResolution.h"

namespace vekt::vcl {

class TSVGImageListResolutions {
 public:
  int GetCount() const { return static_cast<int>(FItems.size()); }
  // Raises "Index out of bounds %d, count %d" outside the list.
  TSVGImageListResolution* Get(int aIndex) const;

  // Where a resolution aWidth wide stands or would be inserted; aExists
  // tells which.
  int PositionOf(int aWidth, bool& aExists) const;
  // Inserts at PositionOf (the caller made sure none is as wide).
  int Insert(std::unique_ptr<TSVGImageListResolution> aResolution);
  // Raises "Index out of bounds %d, count %d" outside the list.
  void Delete(int aIndex);
  void Clear() { FItems.clear(); }

  // Null without resolutions; else the narrowest at least aWidth wide, or
  // the widest.
  TSVGImageListResolution* FindBestFit(int aWidth) const;

  // Every resolution's image operations, to keep them in step with the
  // list's own images. Stored resolutions may hold another number of
  // images than the list: blanks fill them up to aCount, TrimTo drops the
  // surplus, and moves and deletes leave out a resolution too short for
  // them.
  void AddBlankImagesUpTo(int aCount);
  void TrimTo(int aCount);
  void ImageMove(int aFrom, int aTo, bool aKeep);
  void ImageDelete(int aIndex);

  void Write(platform::rtl::TStream& aStream) const;
  // Replaces the resolutions by those stored, all or nothing: stored data is
  // untrusted, so anything that is not a well-formed list of records of
  // strictly ascending widths raises EReadError and leaves the list as it
  // was.
  void Read(platform::rtl::TStream& aStream, TSVGResolutionOwner* aOwner);

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TSVGImageListResolution>> FItems;
};

}  // namespace vekt::vcl
