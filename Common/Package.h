#pragma once
// The common deliverable's start-up step.

namespace vekt {

// Binds the tags of every element family above Common/Elements to their
// classes in the document tag registry, once per process; later calls and
// calls from other threads wait for the first to finish and then do
// nothing. Every program and widget-set deliverable that builds element
// trees calls it before it creates documents. A new family adds its
// registration call here.
void RegisterVektElements();

}  // namespace vekt
