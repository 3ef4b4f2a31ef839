/*
 * Serves fonts from the one collection it is given, through the font source interface. Matching
 * goes from a list of family names to one family at a time, then to that family's own choice by
 * style, variant, weight and stretch. Requests to add, register or clear fonts change nothing.
 */
#pragma once
// A font source over one collection: the font-system factory of the tests,
// benchmarks and fuzz targets of an engine that no factory selects.

#include <string>
#include <vector>

#include "Common/Core/IntfText.h"

namespace vekt::testing_support {

class TCollectionFontSource : public TInterfacedObject, public virtual ISVGFontSource {
 public:
  explicit TCollectionFontSource(ISVGFontCollection* aCollection) : FCollection(aCollection) {}
  void ClearCollectionList() override {}
  // Appends to the list without clearing it, so entries already there stay.
  void GetFontCollectionList(std::vector<RefPtr<ISVGFontCollection>>& aList) override { aList.push_back(FCollection); }
  // Names are tried in order and the first that matches wins; an empty list gives false.
  bool SelectBestMatch(const platform::rtl::TStringList& aFamilyNames, TSVGFontStyle aStyle, TSVGFontVariant aVariant,
                       TSVGFontWeight aWeight, TSVGFontStretch aStretch, double aSize,
                       RefPtr<ISVGFontDescriptor>& aDescriptor) override {
    for (int i = 0; i < aFamilyNames.Count(); ++i)
      if (SelectBestMatch(aFamilyNames[i], aStyle, aVariant, aWeight, aStretch, aSize, aDescriptor)) return true;
    return false;
  }
  bool SelectBestMatch(const std::string& aFamily, TSVGFontStyle aStyle, TSVGFontVariant aVariant,
                       TSVGFontWeight aWeight, TSVGFontStretch aStretch, double,
                       RefPtr<ISVGFontDescriptor>& aDescriptor) override {
    RefPtr<ISVGFontFamily> family;
    // The second call runs only when the family was found, since family is null until then.
    return FCollection->SelectByFamilyName(aFamily, family) &&
           family->SelectBestMatch(aStyle, aVariant, aWeight, aStretch, aDescriptor);
  }
  void FontCollectionAddCustomFont(platform::rtl::TStream&) override {}
  bool FontCollectionAddCustomFont(platform::rtl::TStream&, const std::string&) override { return false; }
  void FontCollectionRegister(ISVGFontCollection*) override {}
  void FontCollectionUnRegister(ISVGFontCollection*) override {}

 private:
  RefPtr<ISVGFontCollection> FCollection;
};

}  // namespace vekt::testing_support
