#pragma once
// The runtime's general exception class and the few descendants that the
// library raises or lets pass (stream, conversion and list errors).

#include <exception>
#include <string>

namespace vekt::platform::rtl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

class EStreamError : public Exception {
  using Exception::Exception;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
// Errors of writing and reading form files.
class EFilerError : public EStreamError {
  using EStreamError::EStreamError;
};
class EReadError : public EFilerError {
  using EFilerError::EFilerError;
};
class EWriteError : public EFilerError {
  using EFilerError::EFilerError;
};
class EConvertError : public Exception {
  using Exception::Exception;
};
class EListError : public Exception {
  using Exception::Exception;
};
class EArgumentException : public Exception {
  using Exception::Exception;
};
class EEncodingError : public Exception {
  using Exception::Exception;
};

}  // namespace vekt::platform::rtl
