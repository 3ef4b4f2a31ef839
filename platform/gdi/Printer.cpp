/*
 * Treats the path of a PDF file as a printer: a name check decides whether a handle is made, and
 * the handle is a heap record that holds just the path. Nothing here creates or opens the PDF
 * itself. A handle from a successful open must be closed once, as closing deletes the record.
 */
#include "platform/gdi/Printer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vekt::platform::gdi {

struct TPrinter {
  std::string FileName;
};

bool IsPrinterName(const std::string& aPrinterName) {
  namespace fs = std::filesystem;
  static constexpr std::string_view kSuffix = ".pdf";
  // The name needs something before the suffix: ".pdf" alone has 4 characters, and 4 <= 4 returns
  // false.
  if (aPrinterName.size() <= kSuffix.size()) return false;
  const std::string_view tail = std::string_view(aPrinterName).substr(aPrinterName.size() - kSuffix.size());
  if (!std::equal(tail.begin(), tail.end(), kSuffix.begin(),
                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
    return false;
  }
  std::error_code ec;
  const fs::path path(aPrinterName);
  if (fs::is_directory(path, ec)) return false;
  fs::path folder = path.parent_path();
  // A bare name such as "out.pdf" has no parent path, so the current directory is tested.
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return false;
  return ::access(folder.c_str(), W_OK) == 0;
}

BOOL OpenPrinterW(const std::string& aPrinterName, HANDLE* aPrinter, PRINTER_DEFAULTSW* /*aDefault*/) {
  if (!aPrinter) return 0;
  *aPrinter = nullptr;
  if (!IsPrinterName(aPrinterName)) return 0;
  *aPrinter = new TPrinter{aPrinterName};
  return 1;
}

BOOL ClosePrinter(HANDLE aPrinter) {
  if (!aPrinter) return 0;
  delete static_cast<TPrinter*>(aPrinter);
  return 1;
}

std::string GetPrinterFileName(HANDLE aPrinter) {
  return aPrinter ? static_cast<TPrinter*>(aPrinter)->FileName : std::string();
}

}  // namespace vekt::platform::gdi
