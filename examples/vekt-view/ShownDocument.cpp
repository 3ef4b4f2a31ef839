/*
 * Prints an SVG event as one line, the type's name and the target's id, such as "click button1". A
 * null event or unlisted type reads "event"; a missing target leaves the id empty.
 */
#include "ShownDocument.h"

namespace vekt::view {

namespace {

const char* EventTypeName(TSVGEventType aType) {
  switch (aType) {
    case etClick: return "click";
    case etMouseDown: return "mousedown";
    case etMouseUp: return "mouseup";
    case etMouseOut: return "mouseout";
    case etMouseMove: return "mousemove";
    case etMouseOver: return "mouseover";
    case etBegin: return "begin";
    case etRepeat: return "repeat";
    case etEnd: return "end";
    default: return "event";
  }
}

}  // namespace

void PrintEvent(std::ostream& aEvents, ISVGEvent* aEvent) {
  RefPtr<ISVGElement> target = aEvent ? aEvent->GetTarget() : nullptr;
  // Flushed per line, so a reader on a pipe sees events as they happen.
  aEvents << (aEvent ? EventTypeName(aEvent->GetEventType()) : "event") << ' '
          << (target ? target->GetID() : std::string()) << std::endl;
}

}  // namespace vekt::view
