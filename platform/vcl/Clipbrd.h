#pragma once
// The clipboard: an in-process store of data blocks by format. The store
// owns every block handed to it and frees each once, when it is replaced
// or the clipboard is cleared.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/GlobalMemory.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::vcl {

inline constexpr uint16_t CF_TEXT = 1;
inline constexpr uint16_t CF_BITMAP = 2;
inline constexpr uint16_t CF_UNICODETEXT = 13;

class EClipboardException : public rtl::Exception {
  using Exception::Exception;
};

class TClipboard {
 public:
  TClipboard() = default;
  ~TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // Between Open and the matching Close, each SetAsHandle adds a format;
  // outside such a bracket it replaces the whole content.
  void Open();
  void Close();
  void Clear();

  // Takes the block (the store owns it from now on). Raises
  // EClipboardException for a null block or one the store holds for
  // another format.
  void SetAsHandle(uint16_t aFormat, gdi::HGLOBAL aData);
  // The block of a format (still owned by the store); null when none.
  gdi::HGLOBAL GetAsHandle(uint16_t aFormat) const;
  bool HasFormat(uint16_t aFormat) const { return GetAsHandle(aFormat) != nullptr; }
  std::vector<uint16_t> GetFormats() const;

  // UTF-8 text stored as zero-terminated UTF-16 (format 13). Reading stops
  // at the first zero or the end of the block, whichever comes first.
  void SetAsText(const std::string& aText);
  std::string GetAsText() const;

 private:
  struct TEntry {
    uint16_t Format;
    gdi::HGLOBAL Data;
  };
  static void FreeBlock(gdi::HGLOBAL aData);

  std::vector<TEntry> FEntries;
  int FOpenCount = 0;
};

// The clipboard of this process (main thread only).
TClipboard& Clipboard();
// The platform calls on the same store.
gdi::HGLOBAL SetClipboardData(uint32_t aFormat, gdi::HGLOBAL aData);
gdi::HGLOBAL GetClipboardData(uint32_t aFormat);

}  // namespace vekt::platform::vcl
