// The desktop widget-set deliverable. Its units arrive with the font engines,
// render contexts and components; until then it links the engine in and
// runs the engine's start-up step.
#include "Common/Core/Exceptions.h"
#include "Common/Package.h"

namespace vekt::vcl {

const char* PackageName() { return "VektVcl"; }

// The package's start-up step; its roots and components call it before
// they create documents. Safe to call any number of times from any thread.
void InitializePackage() { RegisterVektElements(); }

}  // namespace vekt::vcl
