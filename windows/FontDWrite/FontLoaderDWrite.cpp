// The process-wide loader of web fonts, the enumerator of one collection's
// files and the font stream over sfnt data in memory.

#include <cstring>

#include "windows/FontDWrite/FontDWrite.h"

namespace vekt {

namespace {

// Lets the font system read web fonts from memory by resolving small binary keys. A 4-byte
// collection key leads through CreateEnumeratorFromKey to an enumerator, which issues an 8-byte
// key for each font; CreateStreamFromKey turns that key back into a stream, and the stream hands
// out pointers into its sfnt data. The loader's key map is shared by all collections and guarded
// by its lock, so a collection has to be registered before its key can be resolved.
constexpr uint32_t kCollectionKeySize = 4;
// The collection key in the first four bytes, the font's index in the last four.
constexpr uint32_t kFileKeySize = 8;

}  // namespace

// Walks the streams of one collection with an index of its own, so two
// collections built at the same time never share a position.
class TSVGFontFileEnumerator : public TInterfacedObject, public virtual dwrite::IDWriteFontFileEnumerator {
 public:
  TSVGFontFileEnumerator(dwrite::IDWriteFactory* aFactory, TSVGCustomFontCollectionDWrite* aCollection,
                         int32_t aCount)
      : FFactory(aFactory), FCollection(aCollection), FCount(aCount) {}

  dwrite::HRESULT MoveNext(bool& aHasCurrentFile) override {
    // The index starts at -1, so the first call moves to font 0. With a count of 2 the answers are
    // true, true, false, and the index stays at 1. The count is fixed at creation, so fonts added
    // later are not walked.
    aHasCurrentFile = FFontFileIndex < FCount - 1;
    if (aHasCurrentFile) ++FFontFileIndex;
    return dwrite::S_OK;
  }

  // Call after MoveNext has reported a file; before that the index in the key is -1, which
  // CreateStreamFromKey rejects.
  dwrite::HRESULT GetCurrentFontFile(RefPtr<dwrite::IDWriteFontFile>& aFontFile) override {
    uint8_t key[kFileKeySize];
    const int32_t collectionKey = FCollection->GetKey();
    std::memcpy(key, &collectionKey, 4);
    std::memcpy(key + 4, &FFontFileIndex, 4);
    const dwrite::HRESULT hr = FFactory->CreateCustomFontFileReference(
        key, kFileKeySize, &TSVGFontLoader::Instance(), aFontFile);
    // Recorded on the collection as well as returned, so the failure can be seen there after
    // enumeration.
    if (dwrite::FAILED(hr)) FCollection->FFontFileFailed = true;
    return hr;
  }

 private:
  RefPtr<dwrite::IDWriteFactory> FFactory;
  // The collection building itself: alive while its factory enumerates.
  TSVGCustomFontCollectionDWrite* FCollection;
  int32_t FCount;
  int32_t FFontFileIndex = -1;
};

TSVGFontLoader& TSVGFontLoader::Instance() {
  // Held for the life of the process: custom collections register with it
  // until they go, and faces keep the streams it handed out.
  static TSVGFontLoader* const loader = [] {
    auto* created = new TSVGFontLoader;
    // This reference is never released, so counted references coming and going elsewhere cannot
    // bring the count to zero and delete the loader.
    created->AddRef();
    return created;
  }();
  return *loader;
}

int32_t TSVGFontLoader::NextKey() {
  std::lock_guard<std::mutex> lock(FLock);
  return FNextKey++;
}

void TSVGFontLoader::FontCollectionRegister(int32_t aKey, TSVGCustomFontCollectionDWrite* aCollection) {
  std::lock_guard<std::mutex> lock(FLock);
  // A plain pointer that keeps nothing alive: the collection must unregister before it is
  // destroyed. Registering a key again replaces its entry.
  FFontCollectionList[aKey] = aCollection;
}

void TSVGFontLoader::FontCollectionUnregister(int32_t aKey) {
  std::lock_guard<std::mutex> lock(FLock);
  FFontCollectionList.erase(aKey);
}

dwrite::HRESULT TSVGFontLoader::CreateEnumeratorFromKey(dwrite::IDWriteFactory* aFactory, const void* aKey,
                                                        uint32_t aKeySize,
                                                        RefPtr<dwrite::IDWriteFontFileEnumerator>& aEnumerator) {
  aEnumerator = nullptr;
  if (!aKey || aKeySize != kCollectionKeySize || !aFactory) return dwrite::E_INVALIDARG;
  int32_t key = 0;
  std::memcpy(&key, aKey, 4);
  // Held until return, so the collection cannot be unregistered while it is being asked for its
  // count. The mutex is not recursive: GetCount, and GetItem in CreateStreamFromKey, must not call
  // back into a loader method that locks.
  std::lock_guard<std::mutex> lock(FLock);
  const auto found = FFontCollectionList.find(key);
  if (found == FFontCollectionList.end()) return dwrite::E_INVALIDARG;
  aEnumerator = MakeRef<TSVGFontFileEnumerator>(aFactory, found->second, found->second->GetCount());
  return dwrite::S_OK;
}

dwrite::HRESULT TSVGFontLoader::CreateStreamFromKey(const void* aKey, uint32_t aKeySize,
                                                    RefPtr<dwrite::IDWriteFontFileStream>& aStream) {
  aStream = nullptr;
  if (!aKey || aKeySize != kFileKeySize) return dwrite::E_INVALIDARG;
  int32_t key = 0;
  int32_t index = 0;
  // Copied bytewise because the key arrives as raw memory with no promise of alignment.
  std::memcpy(&key, aKey, 4);
  std::memcpy(&index, static_cast<const uint8_t*>(aKey) + 4, 4);
  std::lock_guard<std::mutex> lock(FLock);
  const auto found = FFontCollectionList.find(key);
  if (found == FFontCollectionList.end()) return dwrite::E_INVALIDARG;
  auto* collection = dynamic_cast<ISVGCustomFontCollectionDWrite*>(found->second);
  if (!collection) return dwrite::E_FAIL;
  if (index < 0 || index >= collection->GetCount()) return dwrite::E_INVALIDARG;
  aStream = collection->GetItem(index);
  return aStream ? dwrite::S_OK : dwrite::E_FAIL;
}

dwrite::HRESULT TSVGFontStreamDWrite::ReadFileFragment(const void** aFragmentStart, uint64_t aFileOffset,
                                                       uint64_t aFragmentSize, void** aFragmentContext) {
  if (aFragmentContext) *aFragmentContext = nullptr;
  const auto size = static_cast<uint64_t>(FSFNTFontStream.Size());
  // Testing the offset first keeps the subtraction from wrapping, and comparing with the remainder
  // avoids a sum that could overflow. In 100 bytes, 20 from offset 90 fails because only 10
  // remain; an empty fragment at offset 100 passes.
  if (aFileOffset > size || aFragmentSize > size - aFileOffset) {
    *aFragmentStart = nullptr;
    return dwrite::E_FAIL;
  }
  *aFragmentStart = FSFNTFontStream.Memory() + aFileOffset;
  return dwrite::S_OK;
}

dwrite::HRESULT TSVGFontStreamDWrite::GetFileSize(uint64_t* aFileSize) {
  *aFileSize = static_cast<uint64_t>(FSFNTFontStream.Size());
  return dwrite::S_OK;
}

dwrite::HRESULT TSVGFontStreamDWrite::GetLastWriteTime(uint64_t* aLastWriteTime) {
  *aLastWriteTime = 0;
  // Memory has no write time, so the value is set to zero and reported as not implemented.
  return dwrite::E_NOTIMPL;
}

}  // namespace vekt
