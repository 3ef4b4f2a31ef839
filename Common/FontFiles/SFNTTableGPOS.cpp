/*
 * Computes byte offsets of 16-bit array entries, rejecting an index not below the count.
 */
#include "Common/FontFiles/SFNTTableGPOS.h"

namespace vekt {

uint64_t TSFNTTableGPOSView::Entry(uint64_t aBase, uint16_t aIndex, uint16_t aCount) {
  if (aIndex >= aCount) RaiseIndexOutOfRange();
  return aBase + 2 * uint64_t{aIndex};
}

}  // namespace vekt
