#pragma once
// The update bracket of both widget sets' image lists: changes inside it
// only mark the images as due, and leaving the outermost level renders them
// once.

#include <functional>

namespace vekt {

// Leaves one level of the bracket (aUpdateCounter counts the open levels).
// Leaving the outermost level renders the images through aRecreateImages
// when a change asked for it (aNeedRecreateImages). The widget set's own end
// of update, aEndUpdate, runs last in every case, also when rendering
// raises, so its bracket never stays open.
void EndImageListUpdate(int& aUpdateCounter, bool aNeedRecreateImages, const std::function<void()>& aRecreateImages,
                        const std::function<void()>& aEndUpdate);

}  // namespace vekt
