#pragma once
// Print tickets: a printer's settings as a stream. A provider opened on a
// printer turns a device mode into a ticket that keeps paper, orientation
// and copies, and a print job reads them back from the ticket.

#include <cstdint>
#include <string>

#include "platform/gdi/ComStream.h"
#include "platform/gdi/DevMode.h"

namespace vekt::platform::gdi {

struct TPTProvider;
using HPTPROVIDER = TPTProvider*;

enum EPrintTicketScope : uint32_t { kPTPageScope = 0, kPTDocumentScope = 1, kPTJobScope = 2 };

// A ticket's settings. Paper sizes are in millimetres, portrait (the
// orientation says how the paper is turned).
struct TPrintTicket {
  double PaperWidth = 210;
  double PaperHeight = 297;
  bool Landscape = false;
  int Copies = 1;
};

// Only version 1 exists; a name that is not a printer fails with
// HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME).
HRESULT PTOpenProvider(const std::string& aPrinterName, uint32_t aVersion, HPTPROVIDER* aProvider);
// Writes the ticket of the first aDevModeSize bytes of aDevMode to
// aPrintTicket at its position. Fails with E_INVALIDARG for a record shorter
// than its dmSize or than the fields read, or with settings out of range
// (an unknown paper, copies below 1, an unknown orientation).
HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER aProvider, uint32_t aDevModeSize, const DEVMODEW* aDevMode,
                                      EPrintTicketScope aScope, IStream* aPrintTicket);
HRESULT PTCloseProvider(HPTPROVIDER aProvider);

// Reads a ticket from aStream's start; E_INVALIDARG when it is not one.
HRESULT ReadPrintTicket(IStream* aStream, TPrintTicket& aTicket);

}  // namespace vekt::platform::gdi
