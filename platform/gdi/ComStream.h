#pragma once
// Counted byte streams as the print-ticket and print-document calls pass
// them, and the stream over a global memory block.

#include <cstdint>

#include "platform/gdi/GlobalMemory.h"
#include "platform/rtl/Interface.h"

namespace vekt::platform::gdi {

using rtl::IInterface;
using rtl::RefPtr;

enum STREAM_SEEK : uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

class IStream : public virtual IInterface {
 public:
  // Reads up to aCount bytes from the position; aRead (when given) gets
  // the number read, fewer at the end.
  virtual HRESULT Read(void* aBuffer, uint32_t aCount, uint32_t* aRead) = 0;
  virtual HRESULT Write(const void* aBuffer, uint32_t aCount, uint32_t* aWritten) = 0;
  virtual HRESULT Seek(int64_t aMove, STREAM_SEEK aOrigin, uint64_t* aNewPosition) = 0;
  virtual uint64_t GetSize() = 0;
};

// A stream over the block aGlobal (a new empty block when null), growing
// it as it is written past its end; with aDeleteOnRelease the stream frees
// the block when it goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL aGlobal, BOOL aDeleteOnRelease, RefPtr<IStream>& aStream);
// The block under a stream made by CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(IStream* aStream, HGLOBAL* aGlobal);

}  // namespace vekt::platform::gdi
