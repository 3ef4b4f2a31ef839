/*
 * Gives a movable global memory block a read/write position, so that code written for IStream can
 * use it as a growing byte stream. The block itself holds the data and its length; the stream adds
 * just the position that reads, writes and seeks share. CreateStreamOnHGlobal wraps a given or new
 * block, and GetHGlobalFromStream hands the same block back, still owned as before.
 */
#include "platform/gdi/ComStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vekt::platform::gdi {

namespace {

class TGlobalStream : public IStream {
 public:
  TGlobalStream(HGLOBAL aGlobal, bool aDeleteOnRelease) : FGlobal(aGlobal), FDeleteOnRelease(aDeleteOnRelease) {}
  ~TGlobalStream() override {
    if (FDeleteOnRelease) GlobalFree(FGlobal);
  }
  HGLOBAL Global() const { return FGlobal; }

  HRESULT Read(void* aBuffer, uint32_t aCount, uint32_t* aRead) override {
    if (!aBuffer && aCount > 0) return E_POINTER;
    const uint64_t size = GlobalSize(FGlobal);
    // With 10 bytes in the block and the position at 8, a read of 4 gives 2; from position 12 it
    // gives 0. Both return S_OK, so callers find the end by the count.
    const uint64_t available = FPosition < size ? size - FPosition : 0;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(aCount, available));
    if (count > 0) {
      const auto* data = static_cast<const uint8_t*>(GlobalLock(FGlobal));
      std::memcpy(aBuffer, data + FPosition, count);
      GlobalUnlock(FGlobal);
    }
    FPosition += count;
    if (aRead) *aRead = count;
    return S_OK;
  }

  HRESULT Write(const void* aBuffer, uint32_t aCount, uint32_t* aWritten) override {
    if (aWritten) *aWritten = 0;
    if (!aBuffer && aCount > 0) return E_POINTER;
    const uint64_t end = FPosition + aCount;
    if (end > GlobalSize(FGlobal)) {
      if (end > std::numeric_limits<size_t>::max() / 2) return E_OUTOFMEMORY;
      if (!GlobalReAlloc(FGlobal, static_cast<size_t>(end), GMEM_MOVEABLE)) return E_OUTOFMEMORY;
    }
    if (aCount > 0) {
      // Locked only after the block has grown, since growing may move it.
      auto* data = static_cast<uint8_t*>(GlobalLock(FGlobal));
      std::memcpy(data + FPosition, aBuffer, aCount);
      GlobalUnlock(FGlobal);
    }
    FPosition = end;
    if (aWritten) *aWritten = aCount;
    return S_OK;
  }

  HRESULT Seek(int64_t aMove, STREAM_SEEK aOrigin, uint64_t* aNewPosition) override {
    int64_t base = 0;
    switch (aOrigin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(FPosition); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(GlobalSize(FGlobal)); break;
      default: return E_INVALIDARG;
    }
    // A negative move cannot overflow, as base is not negative. A positive one is checked by
    // subtraction, because the sum itself could overflow. Positions past the end are allowed.
    if ((aMove < 0 && base + aMove < 0) || (aMove > 0 && base > std::numeric_limits<int64_t>::max() - aMove)) {
      return E_INVALIDARG;
    }
    FPosition = static_cast<uint64_t>(base + aMove);
    if (aNewPosition) *aNewPosition = FPosition;
    return S_OK;
  }

  uint64_t GetSize() override { return GlobalSize(FGlobal); }

 private:
  HGLOBAL FGlobal;
  bool FDeleteOnRelease;
  uint64_t FPosition = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL aGlobal, BOOL aDeleteOnRelease, RefPtr<IStream>& aStream) {
  aStream = nullptr;
  if (!aGlobal) {
    aGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!aGlobal) return E_OUTOFMEMORY;
  }
  aStream = RefPtr<IStream>(new TGlobalStream(aGlobal, aDeleteOnRelease != 0));
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* aStream, HGLOBAL* aGlobal) {
  if (!aGlobal) return E_INVALIDARG;
  // Gives null both for a null stream and for any other IStream implementation.
  auto* stream = dynamic_cast<TGlobalStream*>(aStream);
  if (!stream) return E_INVALIDARG;
  *aGlobal = stream->Global();
  return S_OK;
}

}  // namespace vekt::platform::gdi
