// Keyword readers: one per keyword enumeration, reading with the same
// keyword tables the writers use (Enumerations.h), so every written keyword
// reads back as its value; the readers of a keyword or a length; and the
// dispatcher that reads a TSVGEnumeration by its data type.

#include "Common/Core/EnumerationValue.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/ValueRecords.h"

namespace vekt {

namespace {

// Tries the table's readable keywords in order (longer keywords come before
// their prefixes) with the parser's case rule.
template <typename T>
bool ReadKeyword(TSVGStringParser& aParser, const TKeywordTable& aTable, T& aOutput) {
  // Clears any error left by an earlier read, then takes the first entry that matches. Every entry
  // is tried from the same position, which requires that ReadValue does not move it when it fails.
  aParser.ResetError();
  for (const TKeyword& keyword : aTable.Keywords) {
    // A table entry without kuRead is never accepted as input, even if its text matches.
    if ((keyword.Usage & kuRead) == 0) continue;
    if (aParser.ReadValue(keyword.Text)) {
      // Written only on a match, so after a failed read the caller still has the value it passed
      // in.
      aOutput = static_cast<T>(keyword.Value);
      return true;
    }
  }
  return false;
}

}  // namespace

// Like the other readers that only call ReadKeyword, this one consumes just the keyword and does
// not test what follows it. When no keyword matches it returns false and leaves aOutput alone, so
// a default set beforehand stays in force.
bool TSVGStringParser::ReadAdditive(TSVGAdditive& aOutput) { return ReadKeyword(*this, AdditiveKeywords, aOutput); }

bool TSVGStringParser::ReadAccumulate(TSVGAccumulate& aOutput) {
  return ReadKeyword(*this, AccumulateKeywords, aOutput);
}

// ReadEnumeration calls this, and the fill mode and play state readers, only to check the text; a
// caller that needs the value has to call the reader directly.
bool TSVGStringParser::ReadAnimationDirection(TCSSAnimationDirection& aOutput) {
  return ReadKeyword(*this, AnimationDirectionKeywords, aOutput);
}

bool TSVGStringParser::ReadAnimationFillMode(TCSSAnimationFillMode& aOutput) {
  return ReadKeyword(*this, AnimationFillModeKeywords, aOutput);
}

bool TSVGStringParser::ReadAnimationPlayState(TCSSAnimationPlayState& aOutput) {
  return ReadKeyword(*this, AnimationPlayStateKeywords, aOutput);
}

bool TSVGStringParser::ReadArabicForm(TSVGGlyphArabicForm& aOutput) {
  return ReadKeyword(*this, ArabicFormKeywords, aOutput);
}

bool TSVGStringParser::ReadAttributeSource(TSVGAttrSource& aOutput) {
  return ReadKeyword(*this, AttributeSourceKeywords, aOutput);
}

// Knows the keywords only. A shift given as a length is handled by ReadBaselineShift, which calls
// this for the remaining forms.
bool TSVGStringParser::ReadBaselineShiftMode(TSVGBaseLineShiftMode& aOutput) {
  return ReadKeyword(*this, BaselineShiftModeKeywords, aOutput);
}

bool TSVGStringParser::ReadBlendMode(TSVGBlendMode& aOutput) { return ReadKeyword(*this, BlendModeKeywords, aOutput); }

bool TSVGStringParser::ReadBoolean(bool& aOutput) {
  // The table value is read as an int and any value but 0 counts as true. aOutput is set after the
  // success test, so a failed read does not turn it into false.
  int value = 0;
  if (!ReadKeyword(*this, BooleanKeywords, value)) return false;
  aOutput = value != 0;
  return true;
}

bool TSVGStringParser::ReadCalcMode(TSVGCalcMode& aOutput) { return ReadKeyword(*this, CalcModeKeywords, aOutput); }

bool TSVGStringParser::ReadColorComponent(TSVGColorComponent& aOutput) {
  return ReadKeyword(*this, ColorComponentKeywords, aOutput);
}

bool TSVGStringParser::ReadColorSpace(TSVGColorSpace& aOutput) {
  return ReadKeyword(*this, ColorSpaceKeywords, aOutput);
}

// Serves two data types in ReadEnumeration, adtColorMatrixType and adtColorMatrix, which store
// into the same member.
bool TSVGStringParser::ReadColorMatrixType(TSVGColorMatrixType& aOutput) {
  return ReadKeyword(*this, ColorMatrixTypeKeywords, aOutput);
}

bool TSVGStringParser::ReadCompositeOperator(TSVGCompositeOperator& aOutput) {
  return ReadKeyword(*this, CompositeOperatorKeywords, aOutput);
}

bool TSVGStringParser::ReadDirection(TSVGDirection& aOutput) { return ReadKeyword(*this, DirectionKeywords, aOutput); }

// Never returns false: a word that is not in the table, or even an empty text, gives dpOther. A
// caller cannot use the result to detect an unknown display value.
bool TSVGStringParser::ReadDisplay(TSVGDisplay& aOutput) {
  if (ReadKeyword(*this, DisplayKeywords, aOutput)) return true;
  // Every display value but none renders the same here; the word is
  // skipped so that a declaration list can go on after it.
  aOutput = dpOther;
  // Stops at white space or at the semicolon that ends a declaration, so what comes after the
  // unknown word can still be read.
  SkipDelimited(" \r\n\t;");
  return true;
}

bool TSVGStringParser::ReadEdgeMode(TSVGEdgeMode& aOutput) { return ReadKeyword(*this, EdgeModeKeywords, aOutput); }

bool TSVGStringParser::ReadFill(TSVGFill& aOutput) { return ReadKeyword(*this, FillKeywords, aOutput); }

bool TSVGStringParser::ReadFillRule(TSVGFillRule& aOutput) { return ReadKeyword(*this, FillRuleKeywords, aOutput); }

// Reads the name of the function alone; whatever follows it, such as arguments in parentheses, is
// left for the caller.
bool TSVGStringParser::ReadFilterFunctionType(TSVGFilterFunctionType& aOutput) {
  return ReadKeyword(*this, FilterFunctionTypeKeywords, aOutput);
}

// ReadEnumeration has no case that leads here, so a font size mode is read by calling this method
// directly.
bool TSVGStringParser::ReadFontSizeMode(TSVGFontSizeMode& aOutput) {
  return ReadKeyword(*this, FontSizeModeKeywords, aOutput);
}

bool TSVGStringParser::ReadFontStretch(TSVGFontStretch& aOutput) {
  return ReadKeyword(*this, FontStretchKeywords, aOutput);
}

bool TSVGStringParser::ReadFontStyle(TSVGFontStyle& aOutput) { return ReadKeyword(*this, FontStyleKeywords, aOutput); }

bool TSVGStringParser::ReadFontVariant(TSVGFontVariant& aOutput) {
  return ReadKeyword(*this, FontVariantKeywords, aOutput);
}

bool TSVGStringParser::ReadFontWeight(TSVGFontWeight& aOutput) {
  // Kept so that a rejected number can be given back whole, including the digits that matched a
  // keyword.
  const int32_t start = GetPos();
  // The match goes into a copy, because it may still be rejected below and aOutput must then keep
  // its value.
  TSVGFontWeight weight = aOutput;
  if (!ReadKeyword(*this, FontWeightKeywords, weight)) return false;
  // A numeric weight is the whole number: 1000 is not 100 and a zero
  // (which would give the thinnest face for the heaviest weight).
  const char32_t next = AtEnd() ? 0 : PeekChar();
  // For "1000" the keyword "100" matches and the next character is "0", so the position returns to
  // the start and the result is false. The test is limited to the values sfw100 to sfw900; a
  // weight outside this range is accepted whatever follows it.
  if (weight >= sfw100 && weight <= sfw900 && next >= U'0' && next <= U'9') {
    SetPos(start);
    return false;
  }
  aOutput = weight;
  return true;
}

bool TSVGStringParser::ReadGlyphOrientation(TSVGGlyphOrientation& aOutput) {
  return ReadKeyword(*this, GlyphOrientationKeywords, aOutput);
}

bool TSVGStringParser::ReadIsolationMode(TSVGIsolationMode& aOutput) {
  return ReadKeyword(*this, IsolationModeKeywords, aOutput);
}

bool TSVGStringParser::ReadLengthAdjust(TSVGLengthAdjust& aOutput) {
  return ReadKeyword(*this, LengthAdjustKeywords, aOutput);
}

bool TSVGStringParser::ReadMarkerUnits(TSVGMarkerUnits& aOutput) {
  return ReadKeyword(*this, MarkerUnitsKeywords, aOutput);
}

bool TSVGStringParser::ReadMorphologyOperator(TSVGMorphologyOperator& aOutput) {
  return ReadKeyword(*this, MorphologyOperatorKeywords, aOutput);
}

bool TSVGStringParser::ReadObjectUnits(TSVGObjectUnits& aOutput) {
  return ReadKeyword(*this, ObjectUnitsKeywords, aOutput);
}

bool TSVGStringParser::ReadOverflow(TSVGOverflow& aOutput) { return ReadKeyword(*this, OverflowKeywords, aOutput); }

bool TSVGStringParser::ReadPointerEvents(TSVGPointerEventsType& aOutput) {
  return ReadKeyword(*this, PointerEventsKeywords, aOutput);
}

bool TSVGStringParser::ReadRestart(TSVGRestart& aOutput) { return ReadKeyword(*this, RestartKeywords, aOutput); }

bool TSVGStringParser::ReadSpreadMethod(TSVGSpreadMethod& aOutput) {
  return ReadKeyword(*this, SpreadMethodKeywords, aOutput);
}

bool TSVGStringParser::ReadStitchTiles(TSVGStitchTiles& aOutput) {
  return ReadKeyword(*this, StitchTilesKeywords, aOutput);
}

bool TSVGStringParser::ReadStrokeCap(TSVGStrokeCap& aOutput) { return ReadKeyword(*this, StrokeCapKeywords, aOutput); }

bool TSVGStringParser::ReadStrokeJoin(TSVGStrokeJoin& aOutput) {
  return ReadKeyword(*this, StrokeJoinKeywords, aOutput);
}

bool TSVGStringParser::ReadTextAnchor(TSVGTextAnchor& aOutput) {
  return ReadKeyword(*this, TextAnchorKeywords, aOutput);
}

// Takes one keyword per call; a value that lists several has to be read by repeated calls.
bool TSVGStringParser::ReadTextDecoration(TSVGTextDecoration& aOutput) {
  return ReadKeyword(*this, TextDecorationKeywords, aOutput);
}

bool TSVGStringParser::ReadTransformBox(TSVGTransformBox& aOutput) {
  return ReadKeyword(*this, TransformBoxKeywords, aOutput);
}

// Reads only the name of the transformation. The position is then right behind it, where the
// caller finds the arguments.
bool TSVGStringParser::ReadTransformType(TSVGTransformType& aOutput) {
  return ReadKeyword(*this, TransformTypeKeywords, aOutput);
}

bool TSVGStringParser::ReadTurbulenceType(TSVGTurbulenceType& aOutput) {
  return ReadKeyword(*this, TurbulenceTypeKeywords, aOutput);
}

bool TSVGStringParser::ReadUnicodeBidi(TSVGUnicodeBidi& aOutput) {
  return ReadKeyword(*this, UnicodeBidiKeywords, aOutput);
}

bool TSVGStringParser::ReadVisibility(TSVGVisibility& aOutput) {
  return ReadKeyword(*this, VisibilityKeywords, aOutput);
}

bool TSVGStringParser::ReadWhiteSpace(TSVGWhiteSpace& aOutput) {
  return ReadKeyword(*this, WhiteSpaceKeywords, aOutput);
}

bool TSVGStringParser::ReadWritingMode(TSVGWritingMode& aOutput) {
  return ReadKeyword(*this, WritingModeKeywords, aOutput);
}

bool TSVGStringParser::ReadBaselineShift(TSVGBaselineShift& aOutput) {
  ResetError();
  // The next character decides between the two forms. Once it looks like a number, a dimension
  // that cannot be read is a failure, and the keywords are not tried as a second choice.
  if (NextCharIsNumber()) {
    TSVGDimension value;
    if (!ReadDimension(value)) return false;
    // The mode bsValue marks the shift as a length. For a keyword the dimension is undefined
    // instead, so the mode has to be checked before the dimension is used.
    aOutput = TSVGBaselineShift::Init(bsValue, value);
    return true;
  }
  TSVGBaseLineShiftMode mode = bsBaseLine;
  if (!ReadBaselineShiftMode(mode)) return false;
  aOutput = TSVGBaselineShift::Init(mode, SVGDimUndefined());
  return true;
}

bool TSVGStringParser::ReadSpacing(TSVGSpacing& aOutput) {
  ResetError();
  // "normal" and a length of zero carry the same amount of space and differ only in the flag: true
  // for the keyword, false for a length that was written out. Code that needs to tell them apart
  // must look at the flag.
  if (ReadValue("normal")) {
    aOutput = TSVGSpacing::Init(true, SVGDimZero());
    return true;
  }
  TSVGDimension space;
  // Read into a local, so that a failure leaves aOutput as it was.
  if (!ReadDimension(space)) return false;
  aOutput = TSVGSpacing::Init(false, space);
  return true;
}

// The caller must set FDataType before the call: it chooses the syntax to read and the member that
// receives the value, and it is not changed here. Success means that a value was read at the
// position, not that the text ends there; this method makes no such check.
bool TSVGStringParser::ReadEnumeration(TSVGEnumeration& aOutput) {
  ResetError();
  TSVGEnumeration& e = aOutput;
  // A new enumeration needs a case here besides its table and reader, otherwise it falls to the
  // default and is reported as not read.
  switch (e.FDataType) {
    case adtAdditive: return ReadAdditive(e.Additive);
    case adtAccumulate: return ReadAccumulate(e.Accumulate);
    case adtArabicForm: return ReadArabicForm(e.ArabicForm);
    case adtAttributeSource: return ReadAttributeSource(e.AttributeSource);
    // Goes to the reader of the complete value, keyword or length, and not to
    // ReadBaselineShiftMode, which would refuse a length.
    case adtBaselineShift: return ReadBaselineShift(e.BaselineShift);
    case adtBoolean: return ReadBoolean(e.Boolean);
    case adtBlendMode: return ReadBlendMode(e.BlendMode);
    case adtCalcMode: return ReadCalcMode(e.CalcMode);
    case adtColorComponent: return ReadColorComponent(e.ColorComponent);
    case adtColorMatrixType:
    case adtColorMatrix: return ReadColorMatrixType(e.ColorMatrixType);
    case adtColorSpace: return ReadColorSpace(e.ColorSpace);
    case adtCompositeOperator: return ReadCompositeOperator(e.CompositeOperator);
    // This case succeeds for any text, because ReadDisplay maps unknown words to dpOther.
    case adtDisplay: return ReadDisplay(e.Display);
    case adtDirection: return ReadDirection(e.Direction);
    case adtEdgeMode: return ReadEdgeMode(e.EdgeMode);
    case adtEnableBackground: return ReadEnableBackground(e.EnableBackground);
    case adtFill: return ReadFill(e.Fill);
    case adtFillRule: return ReadFillRule(e.FillRule);
    case adtFilterFunctionType: return ReadFilterFunctionType(e.FilterFunctionType);
    case adtFontStyle: return ReadFontStyle(e.FontStyle);
    case adtFontVariant: return ReadFontVariant(e.FontVariant);
    case adtFontWeight: return ReadFontWeight(e.FontWeight);
    case adtFontStretch: return ReadFontStretch(e.FontStretch);
    // The local keeps a failed read from disturbing the number already held in e.
    case adtInteger: {
      int32_t value = 0;
      if (!ReadInteger(value)) return false;
      e.Integer = value;
      return true;
    }
    case adtIsolationMode: return ReadIsolationMode(e.IsolationMode);
    case adtGlyphOrientation: return ReadGlyphOrientation(e.GlyphOrientation);
    case adtLengthAdjust: return ReadLengthAdjust(e.LengthAdjust);
    case adtMarkerOrient: return ReadMarkerOrient(e.MarkerOrient);
    case adtMarkerUnits: return ReadMarkerUnits(e.MarkerUnits);
    case adtMorphologyOperator: return ReadMorphologyOperator(e.MorphologyOperator);
    case adtObjectUnits: return ReadObjectUnits(e.ObjectUnits);
    case adtOverflow: return ReadOverflow(e.Overflow);
    case adtPointerEventsType: return ReadPointerEvents(e.PointerEventsType);
    case adtPreserveAspectRatio: return ReadPreserveAspectRatio(e.PreserveAspectRatio);
    case adtRestart: return ReadRestart(e.Restart);
    case adtSpacing: return ReadSpacing(e.Spacing);
    case adtSpreadMethod: return ReadSpreadMethod(e.SpreadMethod);
    case adtStitchTiles: return ReadStitchTiles(e.StitchTiles);
    case adtStrokeCap: return ReadStrokeCap(e.StrokeCap);
    // Free text: every string is a valid value.
    case adtString:
    // Nothing is read: the position and the holder stay as they are, so the caller has to take the
    // string from the text itself.
    case adtStringList:
    case adtUnicodeString: return true;
    // The CSS animation keywords are checked but kept as text: the style
    // record hands them on as strings, so the holder needs no slot for them.
    case adtAnimationDirection: {
      // The local only receives the result of the check and is then dropped. On success the
      // position is behind the keyword, but no member of e has changed.
      TCSSAnimationDirection direction;
      return ReadAnimationDirection(direction);
    }
    case adtAnimationFillMode: {
      TCSSAnimationFillMode fillMode;
      return ReadAnimationFillMode(fillMode);
    }
    case adtAnimationPlayState: {
      TCSSAnimationPlayState playState;
      return ReadAnimationPlayState(playState);
    }
    case adtStrokeJoin: return ReadStrokeJoin(e.StrokeJoin);
    case adtTextAnchor: return ReadTextAnchor(e.TextAnchor);
    case adtTextDecoration: return ReadTextDecoration(e.TextDecoration);
    case adtTransformBox: return ReadTransformBox(e.TransformBox);
    case adtTransformType: return ReadTransformType(e.TransformType);
    case adtTurbulenceType: return ReadTurbulenceType(e.TurbulenceType);
    case adtUnicodeBidi: return ReadUnicodeBidi(e.UnicodeBidi);
    case adtVisibility: return ReadVisibility(e.Visibility);
    case adtWhiteSpace: return ReadWhiteSpace(e.WhiteSpace);
    case adtWritingMode: return ReadWritingMode(e.WritingMode);
    // A data type without a case is refused before any character is consumed, so the caller can
    // still read the text in another way.
    default: return false;
  }
}

}  // namespace vekt
