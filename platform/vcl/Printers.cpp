#include "platform/vcl/Printers.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/DevMode.h"
#include "platform/gdi/Printer.h"

namespace vekt::platform::vcl {

namespace {

// A new block holding a copy of aSource's device mode, or the default one.
gdi::HGLOBAL CopyDeviceMode(gdi::HGLOBAL aSource) {
  gdi::DEVMODEW mode;
  if (aSource) {
    if (gdi::GlobalSize(aSource) < sizeof(gdi::DEVMODEW)) throw EPrinter("Invalid device mode");
    const void* source = gdi::GlobalLock(aSource);
    std::memcpy(&mode, source, sizeof mode);
    gdi::GlobalUnlock(aSource);
    // Only the record itself is copied: no driver data follows it here.
    mode.dmSize = sizeof mode;
    mode.dmDriverExtra = 0;
  } else {
    mode.dmFields = gdi::DM_ORIENTATION | gdi::DM_PAPERSIZE | gdi::DM_COPIES;
  }
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GHND, sizeof mode);
  if (!block) throw EPrinter("Out of memory for the device mode");
  std::memcpy(gdi::GlobalLock(block), &mode, sizeof mode);
  gdi::GlobalUnlock(block);
  return block;
}

}  // namespace

TPrinter::~TPrinter() {
  if (FDeviceMode) gdi::GlobalFree(FDeviceMode);
}

void TPrinter::SetPrinter(const std::string& aDevice, const std::string& aDriver, const std::string& aPort,
                          gdi::HGLOBAL aDeviceMode) {
  gdi::HGLOBAL mode = nullptr;
  if (!aDevice.empty()) {
    if (!gdi::IsPrinterName(aDevice)) throw EPrinter("Printer selected is not valid");
    mode = CopyDeviceMode(aDeviceMode);
  }
  std::lock_guard<std::mutex> lock(FLock);
  // A block still locked by a running print job is not freed under it.
  if (FDeviceMode && gdi::GlobalFree(FDeviceMode)) {
    if (mode) gdi::GlobalFree(mode);
    throw EPrinter("The printer is in use");
  }
  FDeviceMode = mode;
  FDevice = aDevice;
  FDriver = aDevice.empty() ? std::string() : aDriver;
  FPort = aDevice.empty() ? std::string() : aPort;
}

void TPrinter::GetPrinter(std::string& aDevice, std::string& aDriver, std::string& aPort,
                          gdi::HGLOBAL& aDeviceMode) const {
  std::lock_guard<std::mutex> lock(FLock);
  aDevice = FDevice;
  aDriver = FDriver;
  aPort = FPort;
  aDeviceMode = FDeviceMode;
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

}  // namespace vekt::platform::vcl
