#pragma once
// The Unicode bidirectional algorithm for one paragraph: explicit embeddings,
// overrides and isolates (maximum depth 125), weak and neutral types and
// implicit levels, without paired-bracket resolution; plus the reordering of
// a line. Positions count UTF-16 code units.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "Common/Text/BidiTable.h"

namespace vekt {

using TBidiTypeArray = std::vector<TBidiType>;
using TByteArray = std::vector<uint8_t>;
using TSVGIntArray = std::vector<int32_t>;

class ESvgBidiException : public ESvgException {
 public:
  using ESvgException::ESvgException;
};

// The class of one code point; btON when no range holds it.
TBidiType BidiClassOf(char32_t aCodePoint);
// One class per UTF-16 code unit. A surrogate pair is classified as the
// character it encodes, and both units get that class.
TBidiTypeArray BidiClassify(std::u16string_view aText);
// "L", "R", ... to the class of that name; raises for any other name.
TBidiType BidiTypeNameToType(std::string_view aName);
// Rule L2 for one line: entry i is the index of the character shown at
// visual position i.
TSVGIntArray CalcBidiReordering(const TSVGIntArray& aLevels);

class TBidiReference {
 public:
  static constexpr int MaxDepth = 125;
  static constexpr uint8_t ImplicitEmbeddingLevel = 2;

  TBidiReference() = default;

  // Validates the input and runs the algorithm; the first form takes the
  // paragraph level from the text.
  void BuildReference(const TBidiTypeArray& aTypes, const TByteArray& aPairTypes,
                      const TSVGIntArray& aPairValues);
  void BuildReference(const TBidiTypeArray& aTypes, const TByteArray& aPairTypes,
                      uint8_t aParagraphEmbeddingLevel, const TSVGIntArray& aPairValues);

  // The visual order of the string as one line; empty for an empty string.
  TSVGIntArray DoBidi(std::u16string_view aValue);
  TSVGIntArray DoBidi(std::u16string_view aValue, uint8_t aParagraphEmbeddingLevel);

  // Resolved levels with rule L1 applied; aLineBreaks holds the exclusive end
  // of each line, strictly increasing, the last at the text length.
  TSVGIntArray GetLevels(const TSVGIntArray& aLineBreaks) const;
  // The visual order of every line, offset by the line start.
  TSVGIntArray GetReordering(const TSVGIntArray& aLineBreaks) const;

  uint8_t GetParagraphEmbeddingLevel() const { return FParagraphEmbeddingLevel; }
  // The resolved classes (after the weak and neutral rules).
  const TBidiTypeArray& GetResultTypes() const { return FResultTypes; }

 private:
  class TDirectionalStatusStack {
   public:
    void Clear() { FStackCounter = 0; }
    void Push(uint8_t aLevel, TBidiType aOverrideStatus, bool aIsolateStatus);
    void Pop() { --FStackCounter; }
    int Depth() const { return FStackCounter; }
    uint8_t LastEmbeddingLevel() const { return FEmbeddingLevelStack[FStackCounter - 1]; }
    TBidiType LastDirectionalOverrideStatus() const {
      return FOverrideStatusStack[FStackCounter - 1];
    }
    bool LastDirectionalIsolateStatus() const { return FIsolateStatusStack[FStackCounter - 1]; }

   private:
    int FStackCounter = 0;
    std::array<uint8_t, MaxDepth + 2> FEmbeddingLevelStack{};
    std::array<TBidiType, MaxDepth + 2> FOverrideStatusStack{};
    std::array<bool, MaxDepth + 2> FIsolateStatusStack{};
  };

  class TIsolatingRunSequence;

  void RunAlgorithm();
  void DetermineMatchingIsolates();
  uint8_t DetermineParagraphEmbeddingLevel(int aStart, int aEnd) const;
  void DetermineExplicitEmbeddingLevels();
  std::vector<TSVGIntArray> DetermineLevelRuns() const;
  std::vector<TSVGIntArray> DetermineIsolatingRunSequences() const;
  void AssignLevelsToCharactersRemovedByX9();
  void ValidateLineBreaks(const TSVGIntArray& aLineBreaks) const;

  TBidiTypeArray FInitialTypes;
  uint8_t FImplicitEmbeddingLevel = ImplicitEmbeddingLevel;
  uint8_t FParagraphEmbeddingLevel = 0;
  int32_t FTextLength = 0;
  TBidiTypeArray FResultTypes;
  TSVGIntArray FResultLevels;
  TSVGIntArray FMatchingPDI;
  TSVGIntArray FMatchingIsolateInitiator;
  TByteArray FPairTypes;
  TSVGIntArray FPairValues;
};

}  // namespace vekt
