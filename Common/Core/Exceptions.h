#pragma once
// Roots of the engine's own exceptions. Other failures (font files, keyword
// writers, pixel maps, unsupported operations) raise the runtime's general
// Exception with a fixed English message.

#include "Common/Core/Base.h"

namespace vekt {

class ESvgException : public Exception {
 public:
  using Exception::Exception;
};

// Failures of a render context; each back-end family derives its own class.
class ESvgRcException : public ESvgException {
 public:
  using ESvgException::ESvgException;
};

}  // namespace vekt
