/*
 * Reads and writes the OS/2 values that are byte arrays, the ten Panose digits and the vendor id,
 * by their offsets in the table.
 */
#include "Common/FontFiles/SFNTTableOS2.h"

#include "platform/rtl/Exception.h"

namespace vekt {

uint8_t TSFNTTableOS2::GetPanose(int aIndex) const {
  if (aIndex < 0 || aIndex >= 10) throw platform::rtl::Exception("Index out of range");
  return GetU8(32 + static_cast<uint64_t>(aIndex));
}

void TSFNTTableOS2::SetPanose(int aIndex, uint8_t aValue) {
  // Index 10 would land on offset 42, the first byte of UlUnicodeRange1.
  if (aIndex >= 0 && aIndex < 10) SetU8(32 + static_cast<uint64_t>(aIndex), aValue);
}

TTableTag TSFNTTableOS2::GetAchVendId() const {
  TTableTag tag;
  for (int i = 0; i < 4; ++i) tag[i] = GetU8(58 + static_cast<uint64_t>(i));
  return tag;
}

void TSFNTTableOS2::SetAchVendId(const TTableTag& aValue) {
  FData->WriteBytes(aValue.data(), At(58, 4), 4);
}

}  // namespace vekt
