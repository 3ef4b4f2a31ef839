#pragma once
// The process's font table: the fonts added from files and memory and the
// installed fonts fontconfig lists, shared by every device context.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/FontsInternal.h"

namespace vekt::platform::gdi {

class TFontTable {
 public:
  static TFontTable& Instance();
  TFontTable(const TFontTable&) = delete;
  TFontTable& operator=(const TFontTable&) = delete;

  // The face a logical font maps to, or null when no font can be read.
  RefPtr<TFaceData> Map(const LOGFONTW& aLogFont);
  int Enumerate(const LOGFONTW& aLogFont, FONTENUMPROCW aProc, LPARAM aParam);

  int AddFile(const std::string& aPath, DWORD aFlags);
  bool RemoveFile(const std::string& aPath, DWORD aFlags);
  // A handle (never 0) for the faces read from the data, 0 for none.
  uintptr_t AddMemory(const void* aData, DWORD aSize, DWORD& aFaceCount);
  bool RemoveMemory(uintptr_t aHandle);
  // The faces of a font file or of font data for a collection of its own:
  // nothing is added to the process. Empty when no usable face is found.
  std::vector<RefPtr<TFaceData>> ReadFile(const std::string& aPath);
  std::vector<RefPtr<TFaceData>> ReadMemory(const void* aData, DWORD aSize);

 private:
  struct TPrivateFont {
    std::vector<RefPtr<TFaceData>> Faces;
    std::string Path;
    uintptr_t Handle = 0;
    DWORD Flags = 0;
    bool Memory = false;
    int Count = 1;
  };

  TFontTable();
  ~TFontTable();
  std::vector<RefPtr<TFaceData>> LoadFaces(std::shared_ptr<const std::vector<uint8_t>> aData);
  RefPtr<TFaceData> MatchPrivate(std::u16string_view aFamily, LONG aWeight, bool aItalic);
  RefPtr<TFaceData> InstalledFace(const std::string& aPath, uint32_t aIndex);

  RefPtr<fontcore::TFreeTypeLibrary> FLibrary;
  RefPtr<fontcore::TFontConfig> FConfig;
  std::mutex FLock;
  std::vector<TPrivateFont> FPrivate;
  struct TInstalledFace {
    std::u16string Family;
    LONG Weight;
    bool Italic;
    bool Outline;
  };
  const std::vector<TInstalledFace>& InstalledList();
  RefPtr<TFaceData> MapInstalled(const std::u16string& aFamily, LONG aWeight, bool aItalic);

  std::unordered_map<std::string, RefPtr<TFaceData>> FInstalled;
  // The installed faces by family as fontconfig lists them, read once: the
  // configuration is never reloaded.
  std::once_flag FListed;
  std::vector<TInstalledFace> FInstalledList;
  // fontconfig's choices by family, weight and style.
  std::unordered_map<std::u16string, RefPtr<TFaceData>> FMapped;
  uintptr_t FNextHandle = 0;
};

}  // namespace vekt::platform::gdi
