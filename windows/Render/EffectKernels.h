#pragma once
// The effect classes whose pixels the engine's software kernels compute:
// registered with the Direct2D layer once, before the first effect is made.

namespace vekt {

// Registers one implementation per effect class identifier (idempotent).
void RegisterEffectKernels();

}  // namespace vekt
