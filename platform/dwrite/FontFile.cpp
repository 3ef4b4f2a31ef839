// Font data: font files (a key and its loader), streams over memory and the
// local-file loader.

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/dwrite/DWriteInternal.h"

namespace vekt::platform::dwrite {

namespace {

// Larger font files are refused: no real font comes near it.
constexpr uint64_t kMaxFontFileSize = 256u * 1024 * 1024;

}  // namespace

// Hands out a pointer into FData rather than a copy, so a fragment stays readable only while the
// stream lives and there is nothing to release, hence the null context.
HRESULT TMemoryFontFileStream::ReadFileFragment(const void** aFragmentStart, uint64_t aFileOffset,
                                                uint64_t aFragmentSize, void** aFragmentContext) {
  if (aFragmentContext) *aFragmentContext = nullptr;
  // Subtracting after the offset check keeps the sum of offset and size from wrapping. With 100
  // bytes, offset 90 and size 20 fail because 20 > 10, while offset 100 with size 0 passes.
  if (aFileOffset > FData.size() || aFragmentSize > FData.size() - aFileOffset) {
    *aFragmentStart = nullptr;
    return E_FAIL;
  }
  *aFragmentStart = FData.data() + aFileOffset;
  return S_OK;
}

HRESULT TMemoryFontFileStream::GetFileSize(uint64_t* aFileSize) {
  *aFileSize = FData.size();
  return S_OK;
}

HRESULT TMemoryFontFileStream::GetLastWriteTime(uint64_t* aLastWriteTime) {
  *aLastWriteTime = 0;
  return E_NOTIMPL;
}

// The key is the path itself as raw bytes; its length comes from aKeySize, so no terminator is
// needed.
HRESULT TLocalFontFileLoader::CreateStreamFromKey(const void* aKey, uint32_t aKeySize,
                                                  RefPtr<IDWriteFontFileStream>& aStream) {
  aStream = nullptr;
  if (!aKey || aKeySize == 0) return E_INVALIDARG;
  const std::string path(static_cast<const char*>(aKey), aKeySize);
  // Opening at the end lets tellg report the size, and the seek back to 0 below is then needed
  // before reading.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return DWRITE_E_FILENOTFOUND;
  const std::streamoff size = file.tellg();
  // A failed tellg gives -1 and lands here with empty files. The check comes before the
  // allocation, so an oversized file never claims memory.
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxFontFileSize) return DWRITE_E_FILEFORMAT;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(data.data()), size)) return DWRITE_E_FILENOTFOUND;
  aStream = RefPtr<IDWriteFontFileStream>(new TMemoryFontFileStream(std::move(data)));
  return S_OK;
}

// The key bytes are copied into FKey, so the caller's buffer need not outlive the constructor.
TFontFile::TFontFile(TFreeTypeLibrary* aLibrary, const void* aKey, uint32_t aKeySize,
                     IDWriteFontFileLoader* aLoader)
    : FLibrary(aLibrary),
      FKey(static_cast<const uint8_t*>(aKey), static_cast<const uint8_t*>(aKey) + aKeySize),
      FLoader(aLoader) {}

// The returned pointer belongs to this object and must not be used after it is gone.
HRESULT TFontFile::GetReferenceKey(const void** aKey, uint32_t* aKeySize) {
  *aKey = FKey.data();
  *aKeySize = static_cast<uint32_t>(FKey.size());
  return S_OK;
}

HRESULT TFontFile::GetLoader(RefPtr<IDWriteFontFileLoader>& aLoader) {
  aLoader = FLoader;
  return S_OK;
}

HRESULT TFontFile::Analyze(bool* aIsSupportedFontType, uint32_t* aNumberOfFaces) {
  if (!aIsSupportedFontType || !aNumberOfFaces) return E_INVALIDARG;
  // Read exactly as a collection reads the file: through its first face.
  RefPtr<TFontFace> face;
  const HRESULT hr = TFontFace::Create(FLibrary.get(), this, 0, face);
  *aIsSupportedFontType = SUCCEEDED(hr);
  *aNumberOfFaces = SUCCEEDED(hr) ? face->FaceCount() : 0;
  // A file in an unknown format is a valid answer, not an error: the call succeeds with false and
  // 0 faces. Other failures, such as a missing file, reach the caller.
  return SUCCEEDED(hr) || hr == DWRITE_E_FILEFORMAT ? S_OK : hr;
}

// On success aData points into memory owned by the stream, so the caller must hold aStream as long
// as it reads aData.
HRESULT TFontFile::OpenStream(RefPtr<IDWriteFontFileStream>& aStream, const uint8_t*& aData,
                              uint64_t& aSize) {
  if (!FLoader) return E_FAIL;
  HRESULT hr = FLoader->CreateStreamFromKey(FKey.data(), static_cast<uint32_t>(FKey.size()), aStream);
  if (FAILED(hr)) return hr;
  if (!aStream) return E_FAIL;
  hr = aStream->GetFileSize(&aSize);
  if (FAILED(hr)) return hr;
  // The limit is tested again here because a loader other than the local one may have made the
  // stream.
  if (aSize == 0 || aSize > kMaxFontFileSize) return DWRITE_E_FILEFORMAT;
  const void* start = nullptr;
  void* context = nullptr;
  hr = aStream->ReadFileFragment(&start, 0, aSize, &context);
  if (FAILED(hr)) return hr;
  aData = static_cast<const uint8_t*>(start);
  return aData ? S_OK : E_FAIL;
}

void TLocalizedStrings::Add(std::u16string aLocale, std::u16string aText) {
  FItems.emplace_back(std::move(aLocale), std::move(aText));
}

HRESULT TLocalizedStrings::GetLocaleName(uint32_t aIndex, std::u16string& aLocaleName) {
  if (aIndex >= FItems.size()) return E_INVALIDARG;
  aLocaleName = FItems[aIndex].first;
  return S_OK;
}

HRESULT TLocalizedStrings::GetStringLength(uint32_t aIndex, uint32_t* aLength) {
  if (aIndex >= FItems.size()) return E_INVALIDARG;
  *aLength = static_cast<uint32_t>(FItems[aIndex].second.size());
  return S_OK;
}

HRESULT TLocalizedStrings::GetString(uint32_t aIndex, char16_t* aBuffer, uint32_t aSize) {
  if (aIndex >= FItems.size()) return E_INVALIDARG;
  const std::u16string& text = FItems[aIndex].second;
  // The buffer needs room for the terminator, which GetStringLength does not count: a text of 5
  // units needs aSize of at least 6.
  if (!aBuffer || aSize <= text.size()) return E_INVALIDARG;
  std::copy(text.begin(), text.end(), aBuffer);
  aBuffer[text.size()] = 0;
  return S_OK;
}

}  // namespace vekt::platform::dwrite
