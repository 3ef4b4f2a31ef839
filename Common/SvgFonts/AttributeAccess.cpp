/*
 * Reads attributes of the font elements by type, so that a missing attribute and one of another
 * type look the same to the caller.
 */
#include "Common/SvgFonts/AttributeAccess.h"

namespace vekt {

RefPtr<ISVGAttribute> SvgFontAttribute(TSVGElement& aElement, const char* aName,
                                       TSVGAttrDataType aDataType) {
  RefPtr<ISVGAttribute> attr;
  if (!aElement.TryGetAttribute(aName, attr) || !attr || attr->GetDataType() != aDataType)
    return nullptr;
  // Past this test the value has the asked type.
  return attr;
}

double SvgFontNumber(TSVGElement& aElement, const char* aName, double aDefault) {
  RefPtr<ISVGAttribute> attr = SvgFontAttribute(aElement, aName, adtNumber);
  return attr ? attr->GetAsNumber() : aDefault;
}

}  // namespace vekt
