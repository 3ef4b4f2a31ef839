// The cross-platform widget-set deliverable. Its units arrive with the canvas
// back end and components; until then it only links the engine in.
#include "Common/Core/Exceptions.h"

namespace vekt::fmx {

const char* PackageName() { return "VektFmx"; }

}  // namespace vekt::fmx
