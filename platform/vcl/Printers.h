#pragma once
// The widget set's printer. A printer is the path of a PDF file that print
// jobs write (platform/gdi/Printer.h); the printer selected here, with its
// device mode (paper, orientation, copies), is what print jobs of the
// rendering back ends take.

#include <mutex>
#include <string>

#include "platform/gdi/GlobalMemory.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::vcl {

class EPrinter : public rtl::Exception {
  using Exception::Exception;
};

class TPrinter {
 public:
  TPrinter() = default;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;
  ~TPrinter();

  // Selects the printer aDevice: a PDF file path that can be written, or
  // empty for none. The printer keeps a copy of aDeviceMode (a DEVMODEW
  // block; the caller keeps its own), or an A4 portrait mode of one copy
  // when it is null. Raises EPrinter "Printer selected is not valid" for
  // any other name and "Invalid device mode" for a block too small to hold
  // a device mode; the selection is then unchanged.
  void SetPrinter(const std::string& aDevice, const std::string& aDriver, const std::string& aPort,
                  gdi::HGLOBAL aDeviceMode);
  // The selected printer: its device name, driver, port and its device
  // mode's block, which stays the printer's (null while none is selected).
  void GetPrinter(std::string& aDevice, std::string& aDriver, std::string& aPort,
                  gdi::HGLOBAL& aDeviceMode) const;

 private:
  mutable std::mutex FLock;
  std::string FDevice;
  std::string FDriver;
  std::string FPort;
  gdi::HGLOBAL FDeviceMode = nullptr;
};

// The application's printer: none is selected at start.
TPrinter& Printer();

}  // namespace vekt::platform::vcl
