/*
 * Turns a name into the single word an atom stores. The constructor first looks the name up among
 * the property rows of AttrTypes and the table below, and a match costs only a pointer to the
 * table entry. A name found in neither gets one counted heap block, marked by the low bit of the
 * word. Retain and Drop look at that bit, so copying or destroying an atom of a known name touches
 * no counter.
 */
#include "Common/Core/Atom.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Common/Core/AttrTypes.h"
#include "Common/Core/NameIndex.h"

namespace vekt {

namespace {

// Attribute names elements read that are not properties (those are in the
// table of AttrTypes), sorted by byte order.
constexpr std::string_view kKnownNames[] = {
    "accumulate", "additive", "amplitude", "arabic-form", "attributeName", "attributeType",
    "azimuth", "base", "baseFrequency", "baseProfile", "bbox", "begin", "bias", "by", "calcMode",
    "class", "clipPathUnits", "clipout", "cx", "cy", "d", "diffuseConstant", "divisor", "dur",
    "dx", "dy", "edgeMode", "elevation", "end", "exponent", "externalResourcesRequired",
    "filterRes", "filterUnits", "from", "fx", "fy", "g1", "g2", "glyph-name", "gradientTransform",
    "gradientUnits", "height", "horiz-adv-x", "horiz-origin-x", "horiz-origin-y", "href", "id",
    "in", "in2", "intercept", "k", "k1", "k2", "k3", "k4", "kernelMatrix", "kernelUnitLength",
    "keyPoints", "keySplines", "keyTimes", "lang", "lengthAdjust", "limitingConeAngle",
    "markerHeight", "markerUnits", "markerWidth", "maskContentUnits", "maskUnits", "max", "min",
    "mode", "name", "numOctaves", "offset", "operator", "order", "orient", "orientation",
    "panose-1", "path", "patternContentUnits", "patternTransform", "patternUnits", "points",
    "pointsAtX", "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio",
    "primitiveUnits", "r", "radius", "refX", "refY", "repeatCount", "repeatDur",
    "requiredExtensions", "requiredFeatures", "restart", "result", "rotate", "rx", "ry", "scale",
    "seed", "slope", "specularConstant", "specularExponent", "spreadMethod", "startOffset",
    "stdDeviation", "stitchTiles", "string", "style", "surfaceScale", "systemLanguage",
    "tableValues", "targetX", "targetY", "textLength", "to", "type", "u1", "u2", "unicode",
    "unicode-range", "values", "vectorEffectUnits", "version", "vert-adv-y", "vert-origin-x",
    "vert-origin-y", "viewBox", "width", "widths", "x", "x1", "x2", "xChannelSelector",
    "xlink:href", "xml:base", "xml:lang", "xml:space", "y", "y1", "y2", "yChannelSelector", "z",
};
// Byte order puts capitals before small letters, so "clipPathUnits" comes before "clipout"; a name
// inserted out of order stops the build.
static_assert(std::is_sorted(std::begin(kKnownNames), std::end(kKnownNames)));

// The heap copy of a name not in the tables; the characters follow it.
struct TOwnedName {
  // The lowest bit of its address is free for the kOwned mark because the alignment of a
  // string_view is above one.
  std::string_view View;  // first: an atom points at it like at a table entry
  std::atomic<uint32_t> Refs;
};

// The table entries of the known names, property names first.
struct TKnownNames {
  std::vector<const std::string_view*> Entries;
  // A position found here is the position in Entries as well, so both must be filled in the same
  // order.
  TSVGNameIndex Index;
};

TKnownNames MakeKnownNames() {
  // Addresses of the table entries themselves are gathered, not of copies, because atoms keep
  // these pointers for as long as they live.
  std::vector<const std::string_view*> entries;
  for (const TSVGAttrName& row : SVGAttrNames()) entries.push_back(&row.Name);
  for (const std::string_view& name : kKnownNames) entries.push_back(&name);
  std::vector<std::string_view> names;
  for (const std::string_view* entry : entries) names.push_back(*entry);
  return {std::move(entries), TSVGNameIndex(std::move(names))};
}

const std::string_view* FindKnown(std::string_view aName) {
  // Built once, on the first lookup, and shared by later ones.
  static const TKnownNames known = MakeKnownNames();
  const int found = known.Index.Find(aName);
  return found < 0 ? nullptr : known.Entries[static_cast<size_t>(found)];
}

// Clears the mark bit to get the block's real address; only meaningful for bits that have kOwned
// set.
TOwnedName* Owned(uintptr_t aBits) { return reinterpret_cast<TOwnedName*>(aBits & ~uintptr_t{1}); }

}  // namespace

TSVGAtom::TSVGAtom(std::string_view aName) {
  // An empty name leaves FBits at 0, which View reads as an empty view.
  if (aName.empty()) return;
  if (const std::string_view* known = FindKnown(aName)) {
    FBits = reinterpret_cast<uintptr_t>(known);
    return;
  }
  // One allocation holds head and characters, so a five-letter name takes sizeof(TOwnedName) + 5
  // bytes and a single delete frees both.
  void* block = ::operator new(sizeof(TOwnedName) + aName.size());
  char* text = static_cast<char*>(block) + sizeof(TOwnedName);
  std::memcpy(text, aName.data(), aName.size());
  // The view refers to the copied characters, not to the caller's, and the count starts at 1 for
  // this atom.
  auto* owned = new (block) TOwnedName{std::string_view(text, aName.size()), {1}};
  FBits = reinterpret_cast<uintptr_t>(owned) | kOwned;
}

void TSVGAtom::Retain() const noexcept {
  // Relaxed order is enough: the atom being copied already holds a reference, so the block cannot
  // go away meanwhile.
  if (FBits & kOwned) Owned(FBits)->Refs.fetch_add(1, std::memory_order_relaxed);
}

void TSVGAtom::Drop() noexcept {
  if (!(FBits & kOwned)) return;
  // FBits is zeroed before the count drops, so this atom no longer refers to a block that may be
  // freed.
  TOwnedName* owned = Owned(std::exchange(FBits, 0));
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  // The acquire and release order makes the other holders' use of the block finish before it is
  // freed.
  if (owned->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The head was made by placement new in raw memory, so its destructor is called by hand before
  // the memory is returned.
  owned->~TOwnedName();
  ::operator delete(owned);
}

}  // namespace vekt
