/*
 * Makes the element families known before a document root is used.
 */
#include "Common/Package.h"
#include "windows/ElementsVCL/ElementsVCL.h"

namespace vekt::vcl {

TSVGRootVCL::TSVGRootVCL() { RegisterVektElements(); }

}  // namespace vekt::vcl
