// The cross-platform widget-set deliverable. Its units arrive with the canvas
// back end and components; until then it links the engine in and runs the
// engine's start-up step.
#include "Common/Core/Exceptions.h"
#include "Common/Package.h"

namespace vekt::fmx {

const char* PackageName() { return "VektFmx"; }

// The package's start-up step; its roots and components call it before
// they create documents. Safe to call any number of times from any thread.
void InitializePackage() { RegisterVektElements(); }

}  // namespace vekt::fmx
