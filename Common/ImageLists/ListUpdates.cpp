/*
 * Closes one update level and renders due images at the outermost.
 */
#include "Common/ImageLists/ListUpdates.h"

namespace vekt {

void EndImageListUpdate(int& aUpdateCounter, bool aNeedRecreateImages, const std::function<void()>& aRecreateImages,
                        const std::function<void()>& aEndUpdate) {
  if (aUpdateCounter > 1) {
    --aUpdateCounter;
  } else {
    // Covers a call with no open level too, so the counter never turns negative.
    aUpdateCounter = 0;
    if (aNeedRecreateImages) {
      try {
        aRecreateImages();
      } catch (...) {
        aEndUpdate();
        throw;
      }
    }
  }
  aEndUpdate();
}

}  // namespace vekt
