#pragma once
// Font families, collections and face matching shared by every font engine.

#include <string>
#include <vector>

#include "Common/Core/IntfText.h"

namespace vekt {

using TSVGFontDescriptorList = std::vector<RefPtr<ISVGFontDescriptor>>;

// Narrows aList in place, keeping its order, to the faces that best match
// the request by CSS font matching: stretch first, then style, then weight.
// Each step keeps the faces of the best value present, so a non-empty list
// never becomes empty. The variant does not take part.
void SelectBestMatchingFontFace(TSVGFontDescriptorList& aList, TSVGFontStyle aFontStyle,
                                TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                                TSVGFontStretch aFontStretch);

// A named family of faces, in the order they were added.
class TSVGBaseFontFamily : public virtual ISVGFontFamily, public TInterfacedObject {
 public:
  explicit TSVGBaseFontFamily(std::string aFamilyName) : FFamilyName(std::move(aFamilyName)) {}

  void Add(ISVGFontDescriptor* aFontDescriptor);

  // ISVGFontFamily
  std::string GetFamilyName() override { return FFamilyName; }
  int32_t GetFontCount() override { return static_cast<int32_t>(FFontDescriptorList.size()); }
  // The first of the best matching faces; the size is not used.
  bool SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant,
                       TSVGFontWeight aFontWeight, TSVGFontStretch aFontStretch,
                       RefPtr<ISVGFontDescriptor>& aFontDescriptor) override;

 private:
  std::string FFamilyName;
  TSVGFontDescriptorList FFontDescriptorList;
};

// A set of families searchable by name; each engine supplies the search.
class TSVGBaseFontCollection : public virtual ISVGFontCollection, public TInterfacedObject {
 public:
  bool SelectByFamilyName(const std::string& aFamilyName,
                          RefPtr<ISVGFontFamily>& aFontFamily) override = 0;
};

}  // namespace vekt
