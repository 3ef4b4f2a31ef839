#pragma once
// The bidi classes and the class table they are looked up in.

#include <cstdint>

namespace vekt {

// Bidi classes; the ordinal is the stored class.
enum TBidiType : uint8_t {
  btL, btLRE, btLRO, btR, btAL, btRLE, btRLO, btPDF, btEN, btES, btET, btAN,
  btCS, btNSM, btBN, btB, btS, btWS, btON, btLRI, btRLI, btFSI, btPDI
};
inline constexpr int BidiTypeCount = btPDI + 1;

// One run of code points [First, Last] of one class.
struct TBidiClassRange {
  uint32_t First;
  uint32_t Last;
  uint32_t Type;
};

// Sorted by first code point; generated from the Unicode Character Database.
extern const TBidiClassRange BidiClassTable[];
extern const int BidiClassTableCount;

}  // namespace vekt
