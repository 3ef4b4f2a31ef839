#pragma once
// Movable global memory blocks: a block is reached through its handle and
// locked to get a pointer; the lock count is kept, so callers that lock and
// unlock in pairs can be checked.

#include <cstddef>
#include <cstdint>

#include "platform/gdi/WinTypes.h"

namespace vekt::platform::gdi {

struct TGlobalBlock;
using HGLOBAL = TGlobalBlock*;

inline constexpr uint32_t GMEM_MOVEABLE = 0x2;
inline constexpr uint32_t GMEM_ZEROINIT = 0x40;
inline constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// GlobalFlags: the low byte is the lock count.
inline constexpr uint32_t GMEM_LOCKCOUNT = 0xFF;
inline constexpr uint32_t GMEM_INVALID_HANDLE = 0x8000;

// A new block of aBytes (zeroed with GMEM_ZEROINIT); null when it cannot be
// had.
HGLOBAL GlobalAlloc(uint32_t aFlags, size_t aBytes);
// A block of another size (its first bytes kept); null when locked or out
// of memory, the old block then unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL aMem, size_t aBytes, uint32_t aFlags);
// The block's memory, counting one lock; null for a null handle.
void* GlobalLock(HGLOBAL aMem);
// Drops one lock; nonzero while the block stays locked, 0 once it is not
// (also when it was not locked).
BOOL GlobalUnlock(HGLOBAL aMem);
// The lock count in the low byte; GMEM_INVALID_HANDLE for a null handle.
uint32_t GlobalFlags(HGLOBAL aMem);
size_t GlobalSize(HGLOBAL aMem);
// Frees the block; null on success, else the handle (a locked block is not
// freed).
HGLOBAL GlobalFree(HGLOBAL aMem);

}  // namespace vekt::platform::gdi
