/*
 * Turns a device mode's paper, orientation and copies into a short text ticket and parses such
 * text back into a TPrintTicket. A caller opens a provider, converts a device mode into a stream
 * with it and closes it; ReadPrintTicket needs no provider, only the stream. Writer and reader
 * share the header line and the key names, so a change to either must be made on both sides. Bad
 * settings are refused before anything is written.
 */
#include "platform/gdi/PrintTicket.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "platform/gdi/Printer.h"

namespace vekt::platform::gdi {

// Allocated by PTOpenProvider and owned by the caller until PTCloseProvider deletes it.
struct TPTProvider {
  std::string PrinterName;
};

namespace {

struct TPaper {
  int16_t Id;
  double Width, Height;
};
// Width and height in millimetres, portrait. A size not listed here is refused unless the device
// mode gives its own measurements.
constexpr TPaper kPapers[] = {
    {DMPAPER_LETTER, 215.9, 279.4}, {DMPAPER_LEGAL, 215.9, 355.6}, {DMPAPER_A3, 297, 420},
    {DMPAPER_A4, 210, 297},         {DMPAPER_A5, 148, 210},
};

// A ticket is a few "key value" lines after a first line that names the
// format.
constexpr std::string_view kHeader = "vekt-print-ticket 1\n";
// Tickets are tiny; anything longer is not one.
constexpr uint64_t kMaxTicketBytes = 4096;

// Writes the shortest text that reads back as the same double, whatever the locale: 215.9 stays
// "215.9" and 1 becomes "1". That form always fits the 32 characters.
void AppendNumber(std::string& aText, std::string_view aKey, double aValue) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
  aText.append(aKey).append(" ").append(buffer, result.ptr).append("\n");
}

// The number must fill the whole text, so "12x" and an empty value both fail.
bool ParseNumber(std::string_view aText, double& aValue) {
  const auto result = std::from_chars(aText.data(), aText.data() + aText.size(), aValue);
  return result.ec == std::errc() && result.ptr == aText.data() + aText.size();
}

}  // namespace

HRESULT PTOpenProvider(const std::string& aPrinterName, uint32_t aVersion, HPTPROVIDER* aProvider) {
  if (!aProvider) return E_POINTER;
  *aProvider = nullptr;
  if (aVersion != 1) return E_INVALIDARG;
  if (!IsPrinterName(aPrinterName)) return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
  *aProvider = new TPTProvider{aPrinterName};
  return S_OK;
}

HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER aProvider, uint32_t aDevModeSize, const DEVMODEW* aDevMode,
                                      EPrintTicketScope aScope, IStream* aPrintTicket) {
  if (!aProvider) return E_HANDLE;
  if (!aDevMode || !aPrintTicket) return E_POINTER;
  if (aScope > kPTJobScope) return E_INVALIDARG;
  // The caller's size is tested first, so that dmSize is read only once it is known to lie inside
  // the buffer. Then the record's own dmSize must also reach through dmCopies, the furthest field
  // used.
  if (aDevModeSize < offsetof(DEVMODEW, dmCopies) + sizeof(aDevMode->dmCopies) ||
      aDevModeSize < aDevMode->dmSize || aDevMode->dmSize < offsetof(DEVMODEW, dmCopies) + sizeof(aDevMode->dmCopies)) {
    return E_INVALIDARG;
  }
  TPrintTicket ticket;
  const uint32_t fields = aDevMode->dmFields;
  // Explicit measurements win over a paper id, but only when both are present. They come in tenths
  // of a millimetre: 2100 becomes 210. With neither form given, the ticket keeps its default of
  // 210 by 297.
  if ((fields & DM_PAPERWIDTH) && (fields & DM_PAPERLENGTH)) {
    if (aDevMode->dmPaperWidth <= 0 || aDevMode->dmPaperLength <= 0) return E_INVALIDARG;
    ticket.PaperWidth = aDevMode->dmPaperWidth / 10.0;
    ticket.PaperHeight = aDevMode->dmPaperLength / 10.0;
  } else if (fields & DM_PAPERSIZE) {
    const TPaper* paper = nullptr;
    for (const TPaper& p : kPapers) {
      if (p.Id == aDevMode->dmPaperSize) paper = &p;
    }
    if (!paper) return E_INVALIDARG;
    ticket.PaperWidth = paper->Width;
    ticket.PaperHeight = paper->Height;
  }
  if (fields & DM_ORIENTATION) {
    if (aDevMode->dmOrientation != DMORIENT_PORTRAIT && aDevMode->dmOrientation != DMORIENT_LANDSCAPE) {
      return E_INVALIDARG;
    }
    ticket.Landscape = aDevMode->dmOrientation == DMORIENT_LANDSCAPE;
  }
  if (fields & DM_COPIES) {
    if (aDevMode->dmCopies < 1) return E_INVALIDARG;
    ticket.Copies = aDevMode->dmCopies;
  }
  std::string text(kHeader);
  AppendNumber(text, "paper-width", ticket.PaperWidth);
  AppendNumber(text, "paper-height", ticket.PaperHeight);
  text.append("orientation ").append(ticket.Landscape ? "landscape" : "portrait").append("\n");
  AppendNumber(text, "copies", ticket.Copies);
  uint32_t written = 0;
  const HRESULT hr = aPrintTicket->Write(text.data(), static_cast<uint32_t>(text.size()), &written);
  if (FAILED(hr)) return hr;
  // A stream that accepts only part of the text counts as a failure.
  return written == text.size() ? S_OK : E_FAIL;
}

HRESULT PTCloseProvider(HPTPROVIDER aProvider) {
  if (!aProvider) return E_HANDLE;
  delete aProvider;
  return S_OK;
}

HRESULT ReadPrintTicket(IStream* aStream, TPrintTicket& aTicket) {
  if (!aStream) return E_POINTER;
  const uint64_t size = aStream->GetSize();
  // Checked before the text is allocated, so an oversized stream costs no memory.
  if (size > kMaxTicketBytes) return E_INVALIDARG;
  std::string text(static_cast<size_t>(size), '\0');
  uint32_t read = 0;
  if (FAILED(aStream->Seek(0, STREAM_SEEK_SET, nullptr)) ||
      FAILED(aStream->Read(text.data(), static_cast<uint32_t>(size), &read)) || read != size) {
    return E_FAIL;
  }
  if (!std::string_view(text).starts_with(kHeader)) return E_INVALIDARG;
  TPrintTicket ticket;
  std::string_view rest = std::string_view(text).substr(kHeader.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // Every line needs its newline, the last included, so a ticket cut off in mid-line is refused.
    if (end == std::string_view::npos) return E_INVALIDARG;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return E_INVALIDARG;
    const std::string_view key = line.substr(0, blank), value = line.substr(blank + 1);
    double number = 0;
    if (key == "orientation") {
      if (value != "portrait" && value != "landscape") return E_INVALIDARG;
      ticket.Landscape = value == "landscape";
    } else if (!ParseNumber(value, number) || !(number > 0) || number > 1e6) {
      return E_INVALIDARG;
    } else if (key == "paper-width") {
      ticket.PaperWidth = number;
    } else if (key == "paper-height") {
      ticket.PaperHeight = number;
    } else if (key == "copies") {
      ticket.Copies = static_cast<int>(number);
    }
  }
  // Assigned only after the whole text has parsed, so a failure leaves the caller's ticket
  // untouched. Keys missing from the text keep their defaults, and a repeated key takes its last
  // value.
  aTicket = ticket;
  return S_OK;
}

}  // namespace vekt::platform::gdi
