#include "Common/Text/Bidi.h"

#include <algorithm>

#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

constexpr std::string_view BidiTypeNames[BidiTypeCount] = {
    "L", "LRE", "LRO", "R", "AL", "RLE", "RLO", "PDF", "EN", "ES", "ET", "AN",
    "CS", "NSM", "BN", "B", "S", "WS", "ON", "LRI", "RLI", "FSI", "PDI"};

bool IsRemovedByX9(TBidiType aType) {
  return aType == btLRE || aType == btRLE || aType == btLRO || aType == btRLO ||
         aType == btPDF || aType == btBN;
}

bool IsIsolateInitiator(TBidiType aType) {
  return aType == btLRI || aType == btRLI || aType == btFSI;
}

// Characters whose level rule L1 resets before a separator or a line end.
bool IsWhitespace(TBidiType aType) {
  return aType == btWS || aType == btBN || aType == btLRI || aType == btRLI ||
         aType == btFSI || aType == btPDI || IsRemovedByX9(aType);
}

bool IsNeutral(TBidiType aType) {
  return aType == btB || aType == btS || aType == btWS || aType == btON ||
         IsIsolateInitiator(aType) || aType == btPDI;
}

TBidiType TypeForLevel(int aLevel) { return (aLevel & 1) ? btR : btL; }

std::string IntText(int64_t aValue) { return std::to_string(aValue); }

}  // namespace

TBidiType BidiClassOf(char32_t aCodePoint) {
  const TBidiClassRange* first = BidiClassTable;
  const TBidiClassRange* last = BidiClassTable + BidiClassTableCount;
  const TBidiClassRange* found = std::upper_bound(
      first, last, uint32_t{aCodePoint},
      [](uint32_t aValue, const TBidiClassRange& aRange) { return aValue < aRange.First; });
  if (found == first) return btON;
  --found;
  return aCodePoint <= found->Last ? static_cast<TBidiType>(found->Type) : btON;
}

TBidiTypeArray BidiClassify(std::u16string_view aText) {
  TBidiTypeArray result(aText.size());
  for (size_t pos = 0; pos < aText.size();) {
    const size_t start = pos;
    const TBidiType type = BidiClassOf(platform::rtl::Utf16Decode(aText, pos));
    result[start] = type;
    if (pos - start == 2) result[start + 1] = type;
  }
  return result;
}

TBidiType BidiTypeNameToType(std::string_view aName) {
  for (int i = 0; i < BidiTypeCount; ++i) {
    if (BidiTypeNames[i] == aName) return static_cast<TBidiType>(i);
  }
  throw ESvgBidiException("Unknown bidi type name " + std::string(aName));
}

TSVGIntArray CalcBidiReordering(const TSVGIntArray& aLevels) {
  const int length = static_cast<int>(aLevels.size());
  TSVGIntArray result(aLevels.size());
  for (int i = 0; i < length; ++i) result[i] = i;
  int highestLevel = 0;
  int lowestOddLevel = 127;
  for (int level : aLevels) {
    highestLevel = std::max(highestLevel, level);
    if ((level & 1) && level < lowestOddLevel) lowestOddLevel = level;
  }
  for (int level = highestLevel; level >= lowestOddLevel; --level) {
    for (int i = 0; i < length; ++i) {
      if (aLevels[i] < level) continue;
      int limit = i + 1;
      while (limit < length && aLevels[limit] >= level) ++limit;
      std::reverse(result.begin() + i, result.begin() + limit);
      i = limit;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Directional status stack

void TBidiReference::TDirectionalStatusStack::Push(uint8_t aLevel, TBidiType aOverrideStatus,
                                                   bool aIsolateStatus) {
  FEmbeddingLevelStack[FStackCounter] = aLevel;
  FOverrideStatusStack[FStackCounter] = aOverrideStatus;
  FIsolateStatusStack[FStackCounter] = aIsolateStatus;
  ++FStackCounter;
}

// ---------------------------------------------------------------------------
// Isolating run sequences: the weak, neutral and implicit rules

class TBidiReference::TIsolatingRunSequence {
 public:
  TIsolatingRunSequence(TBidiReference& aParent, TSVGIntArray aIndexes);
  void ResolveWeakTypes();
  void ResolveNeutralTypes();
  void ResolveImplicitLevels();
  void ApplyLevelsAndTypes();

 private:
  TBidiReference& FParent;
  TSVGIntArray FIndexes;
  TBidiTypeArray FTypes;
  TSVGIntArray FResolvedLevels;
  int FLength = 0;
  int FLevel = 0;
  TBidiType FSos = btL;
  TBidiType FEos = btL;
};

TBidiReference::TIsolatingRunSequence::TIsolatingRunSequence(TBidiReference& aParent,
                                                             TSVGIntArray aIndexes)
    : FParent(aParent), FIndexes(std::move(aIndexes)) {
  FLength = static_cast<int>(FIndexes.size());
  FTypes.resize(FIndexes.size());
  for (int i = 0; i < FLength; ++i) FTypes[i] = FParent.FResultTypes[FIndexes[i]];
  FLevel = FParent.FResultLevels[FIndexes[0]];
  FResolvedLevels.assign(FIndexes.size(), FLevel);

  int prevChar = FIndexes[0] - 1;
  while (prevChar >= 0 && IsRemovedByX9(FParent.FInitialTypes[prevChar])) --prevChar;
  int prevLevel = prevChar >= 0 ? FParent.FResultLevels[prevChar] : FParent.FParagraphEmbeddingLevel;
  FSos = TypeForLevel(std::max(prevLevel, FLevel));

  int succLevel = FParent.FParagraphEmbeddingLevel;
  if (!IsIsolateInitiator(FTypes[FLength - 1])) {
    int limit = FIndexes[FLength - 1] + 1;
    while (limit < FParent.FTextLength && IsRemovedByX9(FParent.FInitialTypes[limit])) ++limit;
    if (limit < FParent.FTextLength) succLevel = FParent.FResultLevels[limit];
  }
  FEos = TypeForLevel(std::max(succLevel, FLevel));
}

void TBidiReference::TIsolatingRunSequence::ResolveWeakTypes() {
  // W1: a non-spacing mark takes the class before it.
  TBidiType preceding = FSos;
  for (TBidiType& type : FTypes) {
    if (type == btNSM) {
      type = preceding;
    } else {
      preceding = (IsIsolateInitiator(type) || type == btPDI) ? btON : type;
    }
  }
  // W2, W3: European digits after Arabic letters are Arabic digits; Arabic
  // letters are right-to-left.
  TBidiType lastStrong = FSos;
  for (TBidiType& type : FTypes) {
    if (type == btL || type == btR || type == btAL) lastStrong = type;
    if (type == btEN && lastStrong == btAL) type = btAN;
  }
  for (TBidiType& type : FTypes) {
    if (type == btAL) type = btR;
  }
  // W4: one separator between two numbers of one kind joins them.
  for (int i = 1; i < FLength - 1; ++i) {
    TBidiType before = FTypes[i - 1];
    TBidiType after = FTypes[i + 1];
    if (FTypes[i] == btES && before == btEN && after == btEN) {
      FTypes[i] = btEN;
    } else if (FTypes[i] == btCS && before == btEN && after == btEN) {
      FTypes[i] = btEN;
    } else if (FTypes[i] == btCS && before == btAN && after == btAN) {
      FTypes[i] = btAN;
    }
  }
  // W5: terminators next to European digits become digits.
  for (int i = 0; i < FLength; ++i) {
    if (FTypes[i] != btET) continue;
    int limit = i;
    while (limit < FLength && FTypes[limit] == btET) ++limit;
    TBidiType before = i == 0 ? FSos : FTypes[i - 1];
    TBidiType after = limit == FLength ? FEos : FTypes[limit];
    if (before == btEN || after == btEN) std::fill(FTypes.begin() + i, FTypes.begin() + limit, btEN);
    i = limit - 1;
  }
  // W6: remaining separators and terminators are neutral.
  for (TBidiType& type : FTypes) {
    if (type == btES || type == btET || type == btCS) type = btON;
  }
  // W7: European digits after left-to-right text are left-to-right.
  lastStrong = FSos;
  for (TBidiType& type : FTypes) {
    if (type == btL || type == btR) lastStrong = type;
    if (type == btEN && lastStrong == btL) type = btL;
  }
}

void TBidiReference::TIsolatingRunSequence::ResolveNeutralTypes() {
  auto strongOf = [](TBidiType aType) {
    return (aType == btEN || aType == btAN) ? btR : aType;
  };
  for (int i = 0; i < FLength; ++i) {
    if (!IsNeutral(FTypes[i])) continue;
    int limit = i;
    while (limit < FLength && IsNeutral(FTypes[limit])) ++limit;
    TBidiType leading = i == 0 ? FSos : strongOf(FTypes[i - 1]);
    TBidiType trailing = limit == FLength ? FEos : strongOf(FTypes[limit]);
    TBidiType resolved = leading == trailing ? leading : TypeForLevel(FLevel);
    std::fill(FTypes.begin() + i, FTypes.begin() + limit, resolved);
    i = limit - 1;
  }
}

void TBidiReference::TIsolatingRunSequence::ResolveImplicitLevels() {
  for (int i = 0; i < FLength; ++i) {
    TBidiType type = FTypes[i];
    if ((FLevel & 1) == 0) {
      if (type == btR) {
        FResolvedLevels[i] += 1;
      } else if (type == btAN || type == btEN) {
        FResolvedLevels[i] += 2;
      }
    } else if (type == btL || type == btEN || type == btAN) {
      FResolvedLevels[i] += 1;
    }
  }
}

void TBidiReference::TIsolatingRunSequence::ApplyLevelsAndTypes() {
  for (int i = 0; i < FLength; ++i) {
    FParent.FResultTypes[FIndexes[i]] = FTypes[i];
    FParent.FResultLevels[FIndexes[i]] = FResolvedLevels[i];
  }
}

// ---------------------------------------------------------------------------
// The algorithm

void TBidiReference::BuildReference(const TBidiTypeArray& aTypes, const TByteArray& aPairTypes,
                                    const TSVGIntArray& aPairValues) {
  BuildReference(aTypes, aPairTypes, FImplicitEmbeddingLevel, aPairValues);
}

void TBidiReference::BuildReference(const TBidiTypeArray& aTypes, const TByteArray& aPairTypes,
                                    uint8_t aParagraphEmbeddingLevel,
                                    const TSVGIntArray& aPairValues) {
  if (aTypes.empty()) throw ESvgBidiException("Types is empty.");
  for (size_t i = 0; i + 1 < aTypes.size(); ++i) {
    if (aTypes[i] == btB)
      throw ESvgBidiException("B type before end of paragraph at index: " + IntText(i));
  }
  if (aPairTypes.empty()) throw ESvgBidiException("PairTypes is empty.");
  if (aPairValues.empty()) throw ESvgBidiException("PairValues is empty.");
  if (aPairTypes.size() != aPairValues.size())
    throw ESvgBidiException("PairTypes is different length from PairValues.");
  if (aParagraphEmbeddingLevel > FImplicitEmbeddingLevel)
    throw ESvgBidiException("Illegal paragraph embedding level: " +
                            IntText(aParagraphEmbeddingLevel));
  if (aTypes.size() > size_t{INT32_MAX}) throw ESvgBidiException("Text too long.");
  FInitialTypes = aTypes;
  FTextLength = static_cast<int32_t>(aTypes.size());
  FParagraphEmbeddingLevel = aParagraphEmbeddingLevel;
  FPairTypes = aPairTypes;
  FPairValues = aPairValues;
  RunAlgorithm();
}

void TBidiReference::RunAlgorithm() {
  FResultTypes = FInitialTypes;
  DetermineMatchingIsolates();
  if (FParagraphEmbeddingLevel == FImplicitEmbeddingLevel)
    FParagraphEmbeddingLevel = DetermineParagraphEmbeddingLevel(0, FTextLength);
  FResultLevels.assign(FInitialTypes.size(), FParagraphEmbeddingLevel);
  DetermineExplicitEmbeddingLevels();
  // Every sequence takes its sos and eos from the explicit levels, so all are
  // set up before any of them writes its resolved levels back.
  std::vector<TIsolatingRunSequence> sequences;
  for (TSVGIntArray& indexes : DetermineIsolatingRunSequences())
    sequences.emplace_back(*this, std::move(indexes));
  for (TIsolatingRunSequence& sequence : sequences) {
    sequence.ResolveWeakTypes();
    sequence.ResolveNeutralTypes();
    sequence.ResolveImplicitLevels();
    sequence.ApplyLevelsAndTypes();
  }
  AssignLevelsToCharactersRemovedByX9();
}

// One pass with a stack of open initiators: each PDI closes the innermost
// open isolate, which is the initiator whose nesting count it brings back to
// zero.
void TBidiReference::DetermineMatchingIsolates() {
  FMatchingPDI.assign(FInitialTypes.size(), -1);
  FMatchingIsolateInitiator.assign(FInitialTypes.size(), -1);
  TSVGIntArray open;
  for (int i = 0; i < FTextLength; ++i) {
    TBidiType type = FResultTypes[i];
    if (IsIsolateInitiator(type)) {
      FMatchingPDI[i] = FTextLength;
      open.push_back(i);
    } else if (type == btPDI && !open.empty()) {
      FMatchingPDI[open.back()] = i;
      FMatchingIsolateInitiator[i] = open.back();
      open.pop_back();
    }
  }
}

uint8_t TBidiReference::DetermineParagraphEmbeddingLevel(int aStart, int aEnd) const {
  for (int i = aStart; i < aEnd; ++i) {
    TBidiType type = FResultTypes[i];
    if (type == btR || type == btAL) return 1;
    if (type == btL) return 0;
    if (IsIsolateInitiator(type)) i = FMatchingPDI[i];
  }
  return 0;
}

void TBidiReference::DetermineExplicitEmbeddingLevels() {
  TDirectionalStatusStack stack;
  stack.Push(FParagraphEmbeddingLevel, btON, false);
  int overflowIsolateCount = 0;
  int overflowEmbeddingCount = 0;
  int validIsolateCount = 0;
  for (int i = 0; i < FTextLength; ++i) {
    TBidiType type = FResultTypes[i];
    switch (type) {
      case btRLE:
      case btLRE:
      case btRLO:
      case btLRO:
      case btRLI:
      case btLRI:
      case btFSI: {
        bool isIsolate = IsIsolateInitiator(type);
        bool isRtl = type == btRLE || type == btRLO || type == btRLI;
        if (type == btFSI) isRtl = DetermineParagraphEmbeddingLevel(i + 1, FMatchingPDI[i]) == 1;
        if (isIsolate) {
          FResultLevels[i] = stack.LastEmbeddingLevel();
          if (stack.LastDirectionalOverrideStatus() != btON)
            FResultTypes[i] = stack.LastDirectionalOverrideStatus();
        }
        int current = stack.LastEmbeddingLevel();
        int newLevel = isRtl ? ((current + 1) | 1) : ((current + 2) & ~1);
        if (newLevel <= MaxDepth && overflowIsolateCount == 0 && overflowEmbeddingCount == 0) {
          if (isIsolate) ++validIsolateCount;
          TBidiType status = type == btLRO ? btL : type == btRLO ? btR : btON;
          stack.Push(static_cast<uint8_t>(newLevel), status, isIsolate);
          if (!isIsolate) FResultLevels[i] = newLevel;
        } else if (isIsolate) {
          ++overflowIsolateCount;
        } else if (overflowIsolateCount == 0) {
          ++overflowEmbeddingCount;
        }
        break;
      }
      case btPDI:
        if (overflowIsolateCount > 0) {
          --overflowIsolateCount;
        } else if (validIsolateCount > 0) {
          overflowEmbeddingCount = 0;
          while (!stack.LastDirectionalIsolateStatus()) stack.Pop();
          stack.Pop();
          --validIsolateCount;
        }
        FResultLevels[i] = stack.LastEmbeddingLevel();
        if (stack.LastDirectionalOverrideStatus() != btON)
          FResultTypes[i] = stack.LastDirectionalOverrideStatus();
        break;
      case btPDF:
        FResultLevels[i] = stack.LastEmbeddingLevel();
        if (overflowIsolateCount > 0) break;
        if (overflowEmbeddingCount > 0) {
          --overflowEmbeddingCount;
        } else if (!stack.LastDirectionalIsolateStatus() && stack.Depth() >= 2) {
          stack.Pop();
        }
        break;
      case btB:
        stack.Clear();
        stack.Push(FParagraphEmbeddingLevel, btON, false);
        overflowIsolateCount = overflowEmbeddingCount = validIsolateCount = 0;
        FResultLevels[i] = FParagraphEmbeddingLevel;
        break;
      default:
        FResultLevels[i] = stack.LastEmbeddingLevel();
        if (stack.LastDirectionalOverrideStatus() != btON)
          FResultTypes[i] = stack.LastDirectionalOverrideStatus();
        break;
    }
  }
}

std::vector<TSVGIntArray> TBidiReference::DetermineLevelRuns() const {
  std::vector<TSVGIntArray> runs;
  int currentLevel = -1;
  for (int i = 0; i < FTextLength; ++i) {
    if (IsRemovedByX9(FInitialTypes[i])) continue;
    if (FResultLevels[i] != currentLevel) {
      runs.emplace_back();
      currentLevel = FResultLevels[i];
    }
    runs.back().push_back(i);
  }
  return runs;
}

std::vector<TSVGIntArray> TBidiReference::DetermineIsolatingRunSequences() const {
  std::vector<TSVGIntArray> levelRuns = DetermineLevelRuns();
  TSVGIntArray runForCharacter(FInitialTypes.size(), 0);
  for (size_t run = 0; run < levelRuns.size(); ++run) {
    for (int index : levelRuns[run]) runForCharacter[index] = static_cast<int>(run);
  }
  std::vector<TSVGIntArray> sequences;
  for (const TSVGIntArray& levelRun : levelRuns) {
    int first = levelRun.front();
    if (FInitialTypes[first] == btPDI && FMatchingIsolateInitiator[first] != -1) continue;
    TSVGIntArray sequence;
    const TSVGIntArray* run = &levelRun;
    while (true) {
      sequence.insert(sequence.end(), run->begin(), run->end());
      int last = sequence.back();
      if (!IsIsolateInitiator(FInitialTypes[last]) || FMatchingPDI[last] == FTextLength) break;
      run = &levelRuns[runForCharacter[FMatchingPDI[last]]];
    }
    sequences.push_back(std::move(sequence));
  }
  return sequences;
}

void TBidiReference::AssignLevelsToCharactersRemovedByX9() {
  for (int i = 0; i < FTextLength; ++i) {
    if (!IsRemovedByX9(FInitialTypes[i])) continue;
    FResultTypes[i] = FInitialTypes[i];
    FResultLevels[i] = i == 0 ? FParagraphEmbeddingLevel : FResultLevels[i - 1];
  }
}

// ---------------------------------------------------------------------------
// Lines

void TBidiReference::ValidateLineBreaks(const TSVGIntArray& aLineBreaks) const {
  int previous = 0;
  for (size_t i = 0; i < aLineBreaks.size(); ++i) {
    if (aLineBreaks[i] <= previous)
      throw ESvgBidiException("Bad linebreak: " + IntText(aLineBreaks[i]) +
                              " at index: " + IntText(i));
    previous = aLineBreaks[i];
  }
  if (aLineBreaks.empty() || aLineBreaks.back() != FTextLength)
    throw ESvgBidiException("Last linebreak must be at " + IntText(FTextLength));
}

TSVGIntArray TBidiReference::GetLevels(const TSVGIntArray& aLineBreaks) const {
  ValidateLineBreaks(aLineBreaks);
  TSVGIntArray result = FResultLevels;
  for (int i = 0; i < FTextLength; ++i) {
    TBidiType type = FInitialTypes[i];
    if (type != btB && type != btS) continue;
    result[i] = FParagraphEmbeddingLevel;
    for (int j = i - 1; j >= 0 && IsWhitespace(FInitialTypes[j]); --j)
      result[j] = FParagraphEmbeddingLevel;
  }
  int start = 0;
  for (int limit : aLineBreaks) {
    for (int j = limit - 1; j >= start && IsWhitespace(FInitialTypes[j]); --j)
      result[j] = FParagraphEmbeddingLevel;
    start = limit;
  }
  return result;
}

TSVGIntArray TBidiReference::GetReordering(const TSVGIntArray& aLineBreaks) const {
  TSVGIntArray levels = GetLevels(aLineBreaks);
  TSVGIntArray result;
  result.reserve(levels.size());
  int start = 0;
  for (int limit : aLineBreaks) {
    TSVGIntArray line(levels.begin() + start, levels.begin() + limit);
    for (int index : CalcBidiReordering(line)) result.push_back(index + start);
    start = limit;
  }
  return result;
}

TSVGIntArray TBidiReference::DoBidi(std::u16string_view aValue) {
  return DoBidi(aValue, FImplicitEmbeddingLevel);
}

TSVGIntArray TBidiReference::DoBidi(std::u16string_view aValue, uint8_t aParagraphEmbeddingLevel) {
  if (aValue.empty()) return {};
  BuildReference(BidiClassify(aValue), TByteArray{0}, aParagraphEmbeddingLevel, TSVGIntArray{0});
  return GetReordering(TSVGIntArray{static_cast<int32_t>(aValue.size())});
}

}  // namespace vekt
