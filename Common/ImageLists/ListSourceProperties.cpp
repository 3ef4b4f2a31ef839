/*
 * Publishes an image list's own collections or its link to a parent list, and resolves the
 * parent's stored name after reading.
 */
#include "Common/ImageLists/ListSourceProperties.h"

#include <utility>

namespace vekt {

namespace rtl = platform::rtl;

void PublishListSources(rtl::TPropertyPublisher& aPublisher, rtl::TCollection& aItems, rtl::TCollection& aStyles) {
  aPublisher.Collection("SVGItems", aItems);
  aPublisher.Collection("SVGStyles", aStyles);
}

void PublishParentLink(rtl::TPropertyPublisher& aPublisher, const rtl::TComponent* aParent, int aParentStyleIndex,
                       std::string& aParentName, const std::function<void(int)>& aSetParentStyleIndex) {
  aPublisher.String("ParentImageList", aParent ? aParent->GetName() : std::string(), "",
                    [&aParentName](std::string aValue) { aParentName = std::move(aValue); });
  aPublisher.Int<int>("ParentStyleIndex", aParentStyleIndex, -1, aSetParentStyleIndex);
}

std::optional<rtl::TComponent*> TakeStoredParent(const rtl::TComponent* aOwner, std::string& aParentName) {
  std::optional<rtl::TComponent*> parent;
  // Assigning even a null result fills the optional, so LinkStoredParent can tell an unknown name,
  // which clears the parent, from no stored name, which leaves the list alone.
  if (!aParentName.empty() && aOwner) parent = aOwner->FindComponent(aParentName);
  aParentName.clear();
  return parent;
}

}  // namespace vekt
