/*
 * Holds a family's faces and picks one through the shared CSS matching; among equally good matches
 * the face added first wins.
 */
#include "Common/Text/FontFamily.h"

namespace vekt {

void TSVGBaseFontFamily::Add(ISVGFontDescriptor* aFontDescriptor) {
  FFontDescriptorList.emplace_back(aFontDescriptor);
}

bool TSVGBaseFontFamily::SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant,
                                         TSVGFontWeight aFontWeight,
                                         TSVGFontStretch aFontStretch,
                                         RefPtr<ISVGFontDescriptor>& aFontDescriptor) {
  // Matching erases faces from the list it is given, so it gets a copy and the family stays whole.
  TSVGFontDescriptorList faces = FFontDescriptorList;
  SelectBestMatchingFontFace(faces, aFontStyle, aFontVariant, aFontWeight, aFontStretch);
  if (faces.empty()) return false;
  aFontDescriptor = faces.front();
  return true;
}

}  // namespace vekt
