// The desktop widget-set deliverable. Its units arrive with the font engines,
// render contexts and components; until then it links the engine in and
// runs the engine's start-up step.
#include "windows/Package.h"

#include "Common/Core/Exceptions.h"
#include "Common/Package.h"

namespace vekt::vcl {

const char* PackageName() { return "VektVcl"; }

void InitializePackage() { RegisterVektElements(); }

}  // namespace vekt::vcl
