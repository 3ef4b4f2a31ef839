#include "Common/Masking/MaskingUtil.h"

namespace vekt {

TSVGObjectUnits ObjectUnitsAttribute(TSVGElement& aElement, const std::string& aName, TSVGObjectUnits aDefault) {
  RefPtr<ISVGAttribute> attr;
  if (!aElement.TryGetAttribute(aName, attr) || attr->GetDataType() != adtObjectUnits || !attr->GetValid()) return aDefault;
  return attr->GetAsObjectUnits();
}

void LogCycleOnce(TSVGElement& aElement, bool& aLogged, const std::string& aTag) {
  if (aLogged) return;
  aLogged = true;
  aElement.LogMsg(aTag + " \"" + aElement.GetID() + "\" refers back to itself while it is drawn: reference refused");
}

}  // namespace vekt
