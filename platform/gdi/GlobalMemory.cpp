/*
 * Each handle is a pointer to a heap block that holds its bytes in a vector and a count of locks.
 * While the count is above zero the block can be neither resized nor freed, which keeps the
 * pointer from GlobalLock valid. GlobalFree ends the handle's life.
 */
#include "platform/gdi/GlobalMemory.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace vekt::platform::gdi {

struct TGlobalBlock {
  std::vector<uint8_t> Data;
  uint32_t Locks = 0;
};

HGLOBAL GlobalAlloc(uint32_t /*aFlags*/, size_t aBytes) {
  // Blocks are always zeroed: handing out stale heap bytes helps nobody.
  try {
    auto block = std::make_unique<TGlobalBlock>();
    block->Data.resize(aBytes);
    return block.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

HGLOBAL GlobalReAlloc(HGLOBAL aMem, size_t aBytes, uint32_t /*aFlags*/) {
  // Resizing may move the bytes, which would leave a locked caller's pointer dangling.
  if (!aMem || aMem->Locks > 0) return nullptr;
  try {
    aMem->Data.resize(aBytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
  return aMem;
}

void* GlobalLock(HGLOBAL aMem) {
  if (!aMem) return nullptr;
  // The count stops at 255, the largest value GlobalFlags can report in its low byte.
  if (aMem->Locks < GMEM_LOCKCOUNT) ++aMem->Locks;
  // A block of 0 bytes still has an address while locked.
  return aMem->Data.empty() ? static_cast<void*>(aMem) : aMem->Data.data();
}

BOOL GlobalUnlock(HGLOBAL aMem) {
  if (!aMem || aMem->Locks == 0) return 0;
  --aMem->Locks;
  return aMem->Locks > 0 ? 1 : 0;
}

uint32_t GlobalFlags(HGLOBAL aMem) {
  if (!aMem) return GMEM_INVALID_HANDLE;
  return aMem->Locks & GMEM_LOCKCOUNT;
}

size_t GlobalSize(HGLOBAL aMem) { return aMem ? aMem->Data.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL aMem) {
  if (!aMem) return nullptr;
  if (aMem->Locks > 0) return aMem;
  delete aMem;
  return nullptr;
}

}  // namespace vekt::platform::gdi
