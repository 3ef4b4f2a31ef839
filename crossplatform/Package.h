#pragma once
// The cross-platform widget-set deliverable's start-up and shut-down steps.

namespace vekt::fmx {

const char* PackageName();
// Registers the element families, the ".svg" bitmap codec ("SVG files")
// and the component classes form files name; roots and components call it before they create documents.
// Safe to call any number of times from any thread.
void InitializePackage();
// Unregisters the ".svg" codec; a later InitializePackage registers it
// again.
void FinalizePackage();

}  // namespace vekt::fmx
