#pragma once
// The cross-platform package's design-time registration: what the host's
// form designer offers for its components.

namespace vekt::fmx {

// Property editors for "RootID" and "FileName", "Load SVG from file..." and
// "Clear SVG" on the controls and TVektDoc, "Edit..." on the image lists,
// and the components on the palette page "Vekt", all as records of the
// package PackageName(); installs the package's image-list dialog.
void Register();

}  // namespace vekt::fmx
