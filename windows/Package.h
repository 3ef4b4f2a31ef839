#pragma once
// The desktop widget-set deliverable's start-up step.

namespace vekt::vcl {

const char* PackageName();
// Registers the element families; its roots and components call it before
// they create documents. Safe to call any number of times from any thread.
void InitializePackage();

}  // namespace vekt::vcl
