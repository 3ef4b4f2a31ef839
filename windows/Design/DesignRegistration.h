#pragma once
// The desktop package's design-time registration: what the host's form
// designer offers for its components.

namespace vekt::vcl {

// Property editors for "RootID" and "FileName", "Load SVG from file..." and
// "Clear SVG" on the controls and TVektDoc, "Edit..." on the image lists,
// and the components on the palette page "Vekt", all as records of the
// package PackageName().
void Register();

}  // namespace vekt::vcl
