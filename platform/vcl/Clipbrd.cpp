/*
 * Keeps data blocks in a list with at most one entry per format and hands them out without giving
 * up ownership. The text calls convert between UTF-8 and a UTF-16 block and go through the same
 * handle calls as other data. The open count, shared by all users of the store, decides whether a
 * new block joins the list or replaces it.
 */
#include "platform/vcl/Clipbrd.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Unicode.h"

namespace vekt::platform::vcl {

TClipboard::~TClipboard() { Clear(); }

void TClipboard::FreeBlock(gdi::HGLOBAL aData) {
  // A block left locked by a reader is still the store's to free.
  while (gdi::GlobalFlags(aData) & gdi::GMEM_LOCKCOUNT) gdi::GlobalUnlock(aData);
  gdi::GlobalFree(aData);
}

void TClipboard::Open() { ++FOpenCount; }

void TClipboard::Close() {
  if (FOpenCount > 0) --FOpenCount;
}

void TClipboard::Clear() {
  // The list is emptied before the blocks are freed, so no entry refers to a freed block.
  std::vector<TEntry> entries = std::move(FEntries);
  FEntries.clear();
  for (const TEntry& entry : entries) FreeBlock(entry.Data);
}

void TClipboard::SetAsHandle(uint16_t aFormat, gdi::HGLOBAL aData) {
  if (!aData) throw EClipboardException("Cannot put an empty block on the clipboard");
  // Checked before anything changes, so a refused block leaves the store as it was. One block
  // under two formats would be freed twice.
  for (const TEntry& entry : FEntries) {
    if (entry.Data == aData && entry.Format != aFormat)
      throw EClipboardException("The block is on the clipboard in another format");
  }
  if (FOpenCount == 0) {
    // Keep the block being set, if the store has it already.
    std::vector<TEntry> old = std::move(FEntries);
    FEntries.clear();
    for (const TEntry& entry : old)
      if (entry.Data != aData) FreeBlock(entry.Data);
    FEntries.push_back({aFormat, aData});
    return;
  }
  // With formats 1 and 13 held, setting 13 here frees only the old 13 block; outside a bracket the
  // format 1 block would go too.
  auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.Format == aFormat; });
  if (it == FEntries.end()) {
    FEntries.push_back({aFormat, aData});
    return;
  }
  if (it->Data != aData) FreeBlock(it->Data);
  it->Data = aData;
}

gdi::HGLOBAL TClipboard::GetAsHandle(uint16_t aFormat) const {
  for (const TEntry& entry : FEntries) {
    if (entry.Format == aFormat) return entry.Data;
  }
  return nullptr;
}

std::vector<uint16_t> TClipboard::GetFormats() const {
  std::vector<uint16_t> formats;
  for (const TEntry& entry : FEntries) formats.push_back(entry.Format);
  return formats;
}

void TClipboard::SetAsText(const std::string& aText) {
  const std::u16string text = rtl::Utf8ToUtf16(aText);
  // The extra unit is the terminating zero: "Hi" takes (2 + 1) * 2 = 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GHND, bytes);
  if (!block) throw EClipboardException("Out of memory for the clipboard text");
  void* memory = gdi::GlobalLock(block);
  std::memcpy(memory, text.c_str(), bytes);
  gdi::GlobalUnlock(block);
  SetAsHandle(CF_UNICODETEXT, block);
}

std::string TClipboard::GetAsText() const {
  gdi::HGLOBAL block = GetAsHandle(CF_UNICODETEXT);
  if (!block) return std::string();
  const auto* memory = static_cast<const unsigned char*>(gdi::GlobalLock(block));
  // A trailing odd byte is dropped: 5 bytes give 2 units.
  const size_t units = gdi::GlobalSize(block) / sizeof(char16_t);
  std::u16string text;
  for (size_t i = 0; memory && i < units; ++i) {
    char16_t unit;
    std::memcpy(&unit, memory + i * sizeof(char16_t), sizeof unit);
    if (unit == 0) break;
    text.push_back(unit);
  }
  gdi::GlobalUnlock(block);
  return rtl::Utf16ToUtf8(text);
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

gdi::HGLOBAL SetClipboardData(uint32_t aFormat, gdi::HGLOBAL aData) {
  // Refused before the cast, which would turn 0x1000D into 13; the caller then still owns the
  // block.
  if (aFormat > 0xFFFF) return nullptr;
  Clipboard().SetAsHandle(static_cast<uint16_t>(aFormat), aData);
  return aData;
}

gdi::HGLOBAL GetClipboardData(uint32_t aFormat) {
  return aFormat > 0xFFFF ? nullptr : Clipboard().GetAsHandle(static_cast<uint16_t>(aFormat));
}

}  // namespace vekt::platform::vcl
