#pragma once
// The desktop widget-set deliverable's start-up step.

namespace vekt::vcl {

const char* PackageName();
// Registers the element families, the picture format "svg" and the
// components form files name (controls, image lists, the linked image, the
// animation timer); programs call it before they create documents, load
// pictures or read forms. Safe to call any number of times.
void InitializePackage();
// Removes the picture format again.
void FinalizePackage();

}  // namespace vekt::vcl
