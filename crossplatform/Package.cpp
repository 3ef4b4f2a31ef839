// The cross-platform widget-set deliverable. Its units arrive with the canvas
// back end and components; until then it links the engine in and runs the
// engine's start-up step.
#include "crossplatform/Package.h"

#include "Common/Core/Exceptions.h"
#include "Common/Package.h"

namespace vekt::fmx {

const char* PackageName() { return "VektFmx"; }

void InitializePackage() { RegisterVektElements(); }

}  // namespace vekt::fmx
