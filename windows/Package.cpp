// The desktop widget-set deliverable. Its units arrive with the font engines,
// render contexts and components; until then it only links the engine in.
#include "Common/Core/Exceptions.h"

namespace vekt::vcl {

const char* PackageName() { return "VektVcl"; }

}  // namespace vekt::vcl
