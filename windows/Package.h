#pragma once
// The desktop widget-set deliverable's start-up step.

namespace vekt::vcl {

const char* PackageName();
// Registers the element families and the picture format "svg"; programs
// call it before they create documents or load pictures. Safe to call any
// number of times.
void InitializePackage();
// Removes the picture format again.
void FinalizePackage();

}  // namespace vekt::vcl
