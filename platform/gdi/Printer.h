#pragma once
// Printers. A printer is the path of a PDF file (name ending in ".pdf") in
// a folder that exists and can be written; print jobs on it write that
// file. Any other name is a printer that cannot be opened. There are no
// queues: a job's output is written when it ends.

#include <string>

#include "platform/gdi/WinTypes.h"

namespace vekt::platform::gdi {

struct PRINTER_DEFAULTSW;

// True when aPrinterName names a PDF file path that can be written.
bool IsPrinterName(const std::string& aPrinterName);

// Opens the printer into aPrinter (nonzero result); 0 and a null handle
// when the name is not a printer.
BOOL OpenPrinterW(const std::string& aPrinterName, HANDLE* aPrinter, PRINTER_DEFAULTSW* aDefault);
BOOL ClosePrinter(HANDLE aPrinter);
// The file the printer writes (empty for a null handle).
std::string GetPrinterFileName(HANDLE aPrinter);

}  // namespace vekt::platform::gdi
