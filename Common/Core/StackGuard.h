#pragma once
// A guard for walks that nest as deep as the document does: they stop
// where the calling thread has little stack left, rather than overflow it,
// whatever the thread's stack size and however large the frames of the
// build (sanitized and unoptimized builds use several times more).

namespace vekt {

// True when the calling thread's stack has less left below the current
// frame than the drawing of one more element may need. False where the
// stack's bounds cannot be read (the walks' own depth limits still hold).
bool SVGStackNearlyFull() noexcept;

}  // namespace vekt
