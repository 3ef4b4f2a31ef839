#pragma once
// What form files store of where an image list's images come from, the
// same in both widget sets: a list's own items and styles (SVGItems,
// SVGStyles), or a linked list's parent, by name, and the parent's style it
// shows (ParentImageList, ParentStyleIndex). The parent may come later in
// the form than the list, so its name is kept while reading and looked up
// among the owner's components once the whole form is read.

#include <functional>
#include <optional>
#include <string>

#include "platform/rtl/Component.h"
#include "platform/rtl/Persistent.h"

namespace vekt {

void PublishListSources(platform::rtl::TPropertyPublisher& aPublisher, platform::rtl::TCollection& aItems,
                        platform::rtl::TCollection& aStyles);

// Writes the parent's name (none without a parent) and aParentStyleIndex;
// reading keeps the name in aParentName and sets the index through
// aSetParentStyleIndex.
void PublishParentLink(platform::rtl::TPropertyPublisher& aPublisher, const platform::rtl::TComponent* aParent,
                       int aParentStyleIndex, std::string& aParentName,
                       const std::function<void(int)>& aSetParentStyleIndex);

// Nothing when no name was read or there is no owner; else the component
// aOwner holds under the name, null when it holds none. The name is
// forgotten either way.
std::optional<platform::rtl::TComponent*> TakeStoredParent(const platform::rtl::TComponent* aOwner,
                                                           std::string& aParentName);

template <class TLinkedList>
void PublishParentLink(platform::rtl::TPropertyPublisher& aPublisher, TLinkedList& aList, std::string& aParentName) {
  PublishParentLink(aPublisher, aList.GetParentImageList(), aList.GetParentStyleIndex(), aParentName,
                    [&aList](int aValue) { aList.SetParentStyleIndex(aValue); });
}

// Once a form is read: a list whose form named a parent takes it, or no
// parent when the owner holds nothing of the parent's kind by that name.
template <class TParentList, class TLinkedList>
void LinkStoredParent(TLinkedList& aList, std::string& aParentName) {
  if (std::optional<platform::rtl::TComponent*> parent = TakeStoredParent(aList.GetOwner(), aParentName))
    aList.SetParentImageList(dynamic_cast<TParentList*>(*parent));
}

}  // namespace vekt
