/*
 * Each keyword enumeration is joined to its text by an array of TKeyword entries and a
 * TKeywordTable that spans that array. Reading runs from text through MatchKeyword or
 * FindKeywordText to an entry whose Value is cast back to the enumeration, while writing runs from
 * a value through FindKeyword or WriteKeyword to the first writable entry. Entry order decides
 * which keyword a prefix scan accepts, and the usage flags decide which direction may use an
 * entry. The Convert overloads taking an enumeration produce text, and those taking an int turn an
 * animated ordinal back into a valid value. The enumerations near the end have no table and serve
 * only as in-memory tags or set members.
 */
#pragma once
// The closed vocabularies of the engine: SVG and CSS keyword enumerations with
// the one keyword table per enumeration that both the writers below and the
// string parser's keyword readers use, so a written keyword reads back as the
// value it came from, plus the plain enumerations shared across subsystems.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Common/Core/Dimensions.h"
#include "Common/Core/EnumSet.h"
#include "Common/Core/Types.h"

namespace vekt {

// ---------------------------------------------------------------------------
// Keyword tables

// Who may use a keyword: some are only accepted when reading (aliases such as
// "preserve" for pre), some only written (values no reader accepts).
enum TKeywordUsage : uint8_t {
  // These are bits, not ordinals, so an entry's usage is tested with a mask. An alias marked
  // kuRead must never come out of a writer, and a kuWrite entry must be skipped by the readers.
  kuRead = 1,
  kuWrite = 2,
  // 1 | 2 gives 3, so an entry with this usage passes both the read test and the write test.
  kuBoth = kuRead | kuWrite,
};

// One line of a keyword table. The value is held as a plain int so that a single entry type, and a
// single set of lookup functions, serves every enumeration here; callers cast it back to the
// enumeration they asked about.
struct TKeyword {
  // A view, not a copy. The tables below point it at string literals, which live as long as the
  // program; an entry built from a temporary string would dangle.
  std::string_view Text;
  // Several entries may share one value, as "pre" and "preserve" do. A writer takes the first
  // writable one, so the preferred spelling must come before any other writable spelling.
  int Value;
  // Entries that name no usage can be both read and written, so only the one-way keywords spell
  // this out.
  uint8_t Usage = kuBoth;
};

// Entries are in reader trial order: a keyword always comes before any
// shorter keyword that is a prefix of it, because readers take the first
// entry whose text starts the input.
struct TKeywordTable {
  // Does not own the entries: the array behind it must outlive the table. The span takes its
  // length from the array, so adding a spelling needs no change to any count.
  std::span<const TKeyword> Keywords;
  // Counts enumerators, not entries, and the two often differ: blend modes have 16 values but 20
  // entries because four are aliases, and glyph orientation has 3 values but 2 entries. It has to
  // change when an enumerator is added, not when a spelling is.
  int ValueCount;                  // number of values of the enumeration
  // Also a view, so it must refer to text that outlives the table; the tables below use literals.
  std::string_view UnknownMessage;  // raised by the writer for other values
};

// The first writable keyword of the value, or nullptr.
const TKeyword* FindKeyword(const TKeywordTable& table, int value);
// The keyword of the value; raises Exception(table.UnknownMessage) when the
// value has no writable keyword.
std::string WriteKeyword(const TKeywordTable& table, int value);
// The first readable entry whose text is a prefix of text (ASCII case folding
// when caseSensitive is false); nullptr when none matches. Nothing after the
// keyword is examined.
const TKeyword* MatchKeyword(const TKeywordTable& table, std::string_view text,
                             bool caseSensitive);
// The readable entry whose text equals text exactly (case-sensitive), or
// nullptr: for callers that convert a whole word rather than scan a prefix.
const TKeyword* FindKeywordText(const TKeywordTable& table, std::string_view text);
// Clamps an interpolated ordinal into 0..count-1.
constexpr int ClampOrdinal(int value, int count) {
  // Covers values that undershoot the first enumerator, so -1 becomes 0 rather than wrapping round
  // in an 8-bit enumeration.
  if (value < 0) return 0;
  // With a count of 3, a value of 2 is kept and 5 becomes 2. The count must be at least 1, since a
  // count of 0 would turn a value of 0 into -1.
  return value >= count ? count - 1 : value;
}

// ---------------------------------------------------------------------------
// Keyword enumerations

enum TSVGAdditive : uint8_t { adReplace, adSum };
// These enumerations are unscoped, so their enumerators share the namespace and convert to int
// without a cast, which the keyword tables rely on. The prefixes keep the names apart, but some
// are shared: "ad" serves both additive and animation direction, and "cm" both calc mode and color
// matrix type. A new enumerator must be unique across all of them.
enum TSVGAccumulate : uint8_t { acNone, acSum };
enum TSVGGlyphArabicForm : uint8_t { gafInitial, gafMedial, gafTerminal, gafIsolated };
// Zero is asXML, whereas SVG treats a missing attributeType as auto, so a field of this type needs
// an explicit asAuto to get the standard default.
enum TSVGAttrSource : uint8_t { asXML, asCSS, asAuto };
enum TSVGBlendMode : uint8_t {
  bmNormal, bmMultiply, bmScreen, bmOverlay, bmDarken, bmLighten, bmColorDodge, bmColorBurn,
  bmHardLight, bmSoftLight, bmDifference, bmExclusion, bmHue, bmSaturation, bmColor,
  bmLuminosity
};
enum TSVGDirection : uint8_t { drLtr, drRtl };
// Zero is cmDiscrete, while SVG's usual default is linear. A zeroed field would therefore jump
// between values instead of interpolating.
enum TSVGCalcMode : uint8_t { cmDiscrete, cmLinear, cmPaced, cmSpline };
// Numbered blue, green, red, alpha from 0 to 3, which is not the R, G, B, A order of the keyword
// table. Lookups go by Value, so the two orders are independent, but code that uses the number as
// an index sees blue first.
enum TSVGColorComponent : uint8_t { ccBlue, ccGreen, ccRed, ccAlpha };
enum TSVGColorMatrixType : uint8_t { cmMatrix, cmSaturate, cmHueRotate, cmLuminanceToAlpha };
enum TSVGColorSpace : uint8_t { csSRGB, csLinear };
enum TSVGCompositeOperator : uint8_t {
  coOver, coIn, coOut, coTop, coXor, coLighter, coArithmetic
};
// Reduces display to whether an element is shown at all: every keyword except "none" collapses
// into dpOther, so the original spelling cannot be recovered from the value.
enum TSVGDisplay : uint8_t { dpNone, dpOther };
enum TSVGEdgeMode : uint8_t { emDuplicate, emWrap, emNone };
// Zero is flFreeze, but an SVG animation without a fill attribute behaves as remove, so the
// default has to be set explicitly.
enum TSVGFill : uint8_t { flFreeze, flRemove };
enum TSVGFillRule : uint8_t { frNonZero, frEvenOdd };
enum TSVGFilterFunctionType : uint8_t { ffIdentity, ffTable, ffDiscrete, ffLinear, ffGamma };
// The numbers do not rank the widths: sfstNormal is 0, the two relative keywords follow, and
// sfstSemiCondensed (5) comes before sfstCondensed (6). Comparing two values with < says nothing
// about which face is wider, and an interpolated ordinal steps through the values in this order.
enum TSVGFontStretch : uint8_t {
  sfstNormal, sfstWider, sfstNarrower, sfstUltraCondensed, sfstExtraCondensed,
  sfstSemiCondensed, sfstCondensed, sfstSemiExpanded, sfstExpanded, sfstExtraExpanded,
  sfstUltraExpanded, sfstAll
};
enum TSVGFontStyle : uint8_t { sfsNormal, sfsItalic, sfsOblique, sfsAll };
enum TSVGFontVariant : uint8_t { sfvNormal, sfvSmallCaps };
// sfwNormal and sfwBold are separate from sfw400 and sfw700, so comparing enumerators does not
// treat equal weights as equal. The numeric weights are consecutive from sfw100 = 4 to sfw900 =
// 12, so halfway between those two is ordinal 8, which is sfw500. An animation from sfwNormal (0)
// to sfw900 passes through bold, bolder and lighter on the way.
enum TSVGFontWeight : uint8_t {
  sfwNormal, sfwBold, sfwBolder, sfwLighter, sfw100, sfw200, sfw300, sfw400, sfw500, sfw600,
  sfw700, sfw800, sfw900, sfwAll
};
enum TSVGGlyphOrientation : uint8_t { goBoth, goHorizontal, goVertical };
enum TSVGIsolationMode : uint8_t { imAuto, imIsolate };
enum TSVGLengthAdjust : uint8_t { laSpacing, laSpacingAndGlyphs };
enum TSVGMarkerUnits : uint8_t { muStrokeWidth, muUserSpaceOnUse };
enum TSVGMorphologyOperator : uint8_t { moErode, moDilate };
// ouUndefined stands for no choice having been made. It is the last value, not zero, so a zeroed
// field means ouUserSpaceOnUse.
enum TSVGObjectUnits : uint8_t { ouUserSpaceOnUse, ouObjectBoundingBox, ouUndefined };
enum TSVGOverflow : uint8_t { ofVisible, ofHidden, ofScroll, ofAuto };
enum TSVGPointerEventsType : uint8_t {
  peVisiblePainted, peVisibleFill, peVisibleStroke, peVisible, pePainted, peFill, peStroke,
  peAll, peNone
};
enum TSVGRestart : uint8_t { rsAlways, rsWhenNotActive, rsNever };
enum TSVGSpreadMethod : uint8_t { smPad, smReflect, smRepeat, smUndefined };
// Zero is stStitch, while SVG's default for stitchTiles is noStitch, so relying on zero
// initialization would turn stitching on.
enum TSVGStitchTiles : uint8_t { stStitch, stNoStitch };
// This order matters to animation, where ordinals are interpolated: going from scButt (0) to
// scSquare (2) passes through scRound (1).
enum TSVGStrokeCap : uint8_t { scButt, scRound, scSquare };
enum TSVGStrokeJoin : uint8_t { sjMiter, sjRound, sjBevel };
enum TSVGTextAlign : uint8_t { taCenter, taLeading, taTrailing };
enum TSVGTextAnchor : uint8_t { taStart, taMiddle, taEnd };
enum TSVGTextDecoration : uint8_t { tdNone, tdUnderline, tdOverline, tdLineThrough, tdBlink };
enum TSVGTransformBox : uint8_t { tbContentBox, tbBorderBox, tbFillBox, tbStrokeBox, tbViewBox };
// Zero is ttFractalNoise, although SVG uses turbulence when the type attribute is absent.
enum TSVGTurbulenceType : uint8_t { ttFractalNoise, ttTurbulence };
enum TSVGUnicodeBidi : uint8_t { ubNormal, ubEmbed, ubBidiOverride };
enum TSVGVisibility : uint8_t { vbVisible, vbHidden, vbCollapse };
enum TSVGWhiteSpace : uint8_t { wsNormal, wsPre, wsNoWrap, wsPreWrap, wsPreLine };
enum TSVGWritingMode : uint8_t { wmLrTb, wmRlTb, wmTbRl, wmLr, wmRl, wmTb };

// Keyword enumerations that only the readers use (their text forms are
// written by the records that hold them).
enum TCSSAnimationDirection : uint8_t { adNormal, adReverse, adAlternate, adAlternateReverse };
enum TCSSAnimationFillMode : uint8_t { afmNone, afmForwards, afmBackwards, afmBoth };
enum TCSSAnimationPlayState : uint8_t { apsRunning, apsPaused };
// bsValue says that the shift is a length. The length itself must be kept beside the mode, because
// the enumeration cannot carry it.
enum TSVGBaseLineShiftMode : uint8_t { bsBaseLine, bsSub, bsSuper, bsValue };
// fsMedium is placed first, so zero is the CSS initial size, but the numbers therefore do not run
// from small to large. fsSmaller and fsLarger depend on the parent's size, and with fsValue the
// size has to be stored separately.
enum TSVGFontSizeMode : uint8_t {
  fsMedium, fsXXSmall, fsXSmall, fsSmall, fsLarge, fsXLarge, fsXXLarge, fsSmaller, fsLarger,
  fsInitial, fsValue
};

// The tables, in reader trial order.
inline constexpr TKeyword AdditiveKeywordList[] = {{"sum", adSum}, {"replace", adReplace}};
inline constexpr TKeyword AccumulateKeywordList[] = {{"sum", acSum}, {"none", acNone}};
inline constexpr TKeyword ArabicFormKeywordList[] = {
    {"initial", gafInitial}, {"medial", gafMedial}, {"terminal", gafTerminal},
    {"isolated", gafIsolated}};
// The first two keywords are upper case, so a case-sensitive match accepts "XML" but not "xml".
inline constexpr TKeyword AttributeSourceKeywordList[] = {
    {"XML", asXML}, {"CSS", asCSS}, {"auto", asAuto}};
// Blend modes read and write their CSS spelling; the camel-case forms are
// still read, so older documents keep their modes.
inline constexpr TKeyword BlendModeKeywordList[] = {
    {"normal", bmNormal},
    {"multiply", bmMultiply},
    {"screen", bmScreen},
    {"overlay", bmOverlay},
    {"darken", bmDarken},
    {"lighten", bmLighten},
    {"color-dodge", bmColorDodge},
    {"color-burn", bmColorBurn},
    {"hard-light", bmHardLight},
    {"soft-light", bmSoftLight},
    {"colorDodge", bmColorDodge, kuRead},
    {"colorBurn", bmColorBurn, kuRead},
    {"hardLight", bmHardLight, kuRead},
    {"softLight", bmSoftLight, kuRead},
    {"difference", bmDifference},
    {"exclusion", bmExclusion},
    {"hue", bmHue},
    {"saturation", bmSaturation},
    {"color", bmColor},
    {"luminosity", bmLuminosity}};
inline constexpr TKeyword DirectionKeywordList[] = {{"ltr", drLtr}, {"rtl", drRtl}};
inline constexpr TKeyword CalcModeKeywordList[] = {
    {"discrete", cmDiscrete}, {"linear", cmLinear}, {"paced", cmPaced}, {"spline", cmSpline}};
// Single letters, combined with prefix matching, accept more than the letter: "Red" matches "R"
// and leaves "ed" unread. A caller that wants a whole word should use FindKeywordText or check
// what follows.
inline constexpr TKeyword ColorComponentKeywordList[] = {
    {"R", ccRed}, {"G", ccGreen}, {"B", ccBlue}, {"A", ccAlpha}};
inline constexpr TKeyword ColorMatrixTypeKeywordList[] = {
    {"matrix", cmMatrix}, {"saturate", cmSaturate}, {"hueRotate", cmHueRotate},
    {"luminanceToAlpha", cmLuminanceToAlpha}};
// "auto" is read as linear RGB but never written.
inline constexpr TKeyword ColorSpaceKeywordList[] = {
    {"auto", csLinear, kuRead}, {"sRGB", csSRGB}, {"linearRGB", csLinear}};
// coTop is spelled "atop" in text; the other names follow their keywords.
inline constexpr TKeyword CompositeOperatorKeywordList[] = {
    {"over", coOver}, {"in", coIn},           {"out", coOut},
    {"atop", coTop},  {"xor", coXor},         {"lighter", coLighter},
    {"arithmetic", coArithmetic}};
// Any display keyword but "none" reads as dpOther; "other" is only written.
inline constexpr TKeyword DisplayKeywordList[] = {{"none", dpNone}, {"other", dpOther, kuWrite}};
inline constexpr TKeyword EdgeModeKeywordList[] = {
    {"wrap", emWrap}, {"none", emNone}, {"duplicate", emDuplicate}};
inline constexpr TKeyword FillKeywordList[] = {{"freeze", flFreeze}, {"remove", flRemove}};
inline constexpr TKeyword FillRuleKeywordList[] = {{"nonzero", frNonZero}, {"evenodd", frEvenOdd}};
inline constexpr TKeyword FilterFunctionTypeKeywordList[] = {
    {"identity", ffIdentity}, {"table", ffTable}, {"discrete", ffDiscrete},
    {"linear", ffLinear},     {"gamma", ffGamma}};
// "all" can be read here, unlike in the font-weight table, where it is only written. The
// hyphenated names never clash with "condensed" or "expanded", because a prefix match starts at
// the beginning of the text.
inline constexpr TKeyword FontStretchKeywordList[] = {
    {"all", sfstAll},
    {"ultra-condensed", sfstUltraCondensed},
    {"extra-condensed", sfstExtraCondensed},
    {"condensed", sfstCondensed},
    {"semi-condensed", sfstSemiCondensed},
    {"semi-expanded", sfstSemiExpanded},
    {"expanded", sfstExpanded},
    {"extra-expanded", sfstExtraExpanded},
    {"ultra-expanded", sfstUltraExpanded},
    {"wider", sfstWider},
    {"narrower", sfstNarrower},
    {"normal", sfstNormal}};
inline constexpr TKeyword FontStyleKeywordList[] = {
    {"all", sfsAll}, {"italic", sfsItalic}, {"oblique", sfsOblique}, {"normal", sfsNormal}};
inline constexpr TKeyword FontVariantKeywordList[] = {
    {"small-caps", sfvSmallCaps}, {"normal", sfvNormal}};
// "all" is written for font matching but is not a weight a document may give.
inline constexpr TKeyword FontWeightKeywordList[] = {
    {"bolder", sfwBolder}, {"bold", sfwBold},       {"100", sfw100},       {"200", sfw200},
    {"300", sfw300},       {"400", sfw400},         {"500", sfw500},       {"600", sfw600},
    {"700", sfw700},       {"800", sfw800},         {"900", sfw900},       {"lighter", sfwLighter},
    {"normal", sfwNormal}, {"all", sfwAll, kuWrite}};
// goBoth has no keyword: writing it raises.
inline constexpr TKeyword GlyphOrientationKeywordList[] = {
    {"h", goHorizontal}, {"v", goVertical}};
inline constexpr TKeyword IsolationModeKeywordList[] = {{"auto", imAuto}, {"isolate", imIsolate}};
// The longer keyword has to stay first. Were "spacing" tried first, "spacingAndGlyphs" would read
// as laSpacing and leave "AndGlyphs" behind.
inline constexpr TKeyword LengthAdjustKeywordList[] = {
    {"spacingAndGlyphs", laSpacingAndGlyphs}, {"spacing", laSpacing}};
inline constexpr TKeyword MarkerUnitsKeywordList[] = {
    {"strokeWidth", muStrokeWidth}, {"userSpaceOnUse", muUserSpaceOnUse}};
inline constexpr TKeyword MorphologyOperatorKeywordList[] = {
    {"erode", moErode}, {"dilate", moDilate}};
// ouUndefined has no entry, so no text reads as it and writing it raises.
inline constexpr TKeyword ObjectUnitsKeywordList[] = {
    {"objectBoundingBox", ouObjectBoundingBox}, {"userSpaceOnUse", ouUserSpaceOnUse}};
inline constexpr TKeyword OverflowKeywordList[] = {
    {"visible", ofVisible}, {"hidden", ofHidden}, {"scroll", ofScroll}, {"auto", ofAuto}};
// The three longer "visible..." keywords come before "visible"; in the other order "visibleFill"
// would read as peVisible with "Fill" left over.
inline constexpr TKeyword PointerEventsKeywordList[] = {
    {"visiblePainted", peVisiblePainted}, {"visibleFill", peVisibleFill},
    {"visibleStroke", peVisibleStroke},   {"visible", peVisible},
    {"painted", pePainted},               {"fill", peFill},
    {"stroke", peStroke},                 {"all", peAll},
    {"none", peNone}};
inline constexpr TKeyword RestartKeywordList[] = {
    {"always", rsAlways}, {"whenNotActive", rsWhenNotActive}, {"never", rsNever}};
// smUndefined is left out on purpose of lookups: no text yields it, and a writer given it raises.
inline constexpr TKeyword SpreadMethodKeywordList[] = {
    {"reflect", smReflect}, {"repeat", smRepeat}, {"pad", smPad}};
inline constexpr TKeyword StitchTilesKeywordList[] = {
    {"stitch", stStitch}, {"noStitch", stNoStitch}};
inline constexpr TKeyword StrokeCapKeywordList[] = {
    {"round", scRound}, {"butt", scButt}, {"square", scSquare}};
inline constexpr TKeyword StrokeJoinKeywordList[] = {
    {"miter", sjMiter}, {"round", sjRound}, {"bevel", sjBevel}};
inline constexpr TKeyword TextAlignKeywordList[] = {
    {"center", taCenter}, {"leading", taLeading}, {"trailing", taTrailing}};
inline constexpr TKeyword TextAnchorKeywordList[] = {
    {"start", taStart}, {"middle", taMiddle}, {"end", taEnd}};
// "blink" is written but not accepted when reading.
inline constexpr TKeyword TextDecorationKeywordList[] = {
    {"none", tdNone},
    {"underline", tdUnderline},
    {"overline", tdOverline},
    {"line-through", tdLineThrough},
    {"blink", tdBlink, kuWrite}};
inline constexpr TKeyword TransformBoxKeywordList[] = {
    {"content-box", tbContentBox}, {"border-box", tbBorderBox}, {"fill-box", tbFillBox},
    {"stroke-box", tbStrokeBox},   {"view-box", tbViewBox}};
inline constexpr TKeyword TurbulenceTypeKeywordList[] = {
    {"fractalNoise", ttFractalNoise}, {"turbulence", ttTurbulence}};
inline constexpr TKeyword UnicodeBidiKeywordList[] = {
    {"normal", ubNormal}, {"embed", ubEmbed}, {"bidi-override", ubBidiOverride}};
inline constexpr TKeyword VisibilityKeywordList[] = {
    {"visible", vbVisible}, {"hidden", vbHidden}, {"collapse", vbCollapse}};
// The xml:space keywords read as CSS values: "preserve" as pre, "default"
// as normal.
inline constexpr TKeyword WhiteSpaceKeywordList[] = {
    {"normal", wsNormal},        {"pre-wrap", wsPreWrap}, {"pre-line", wsPreLine},
    {"preserve", wsPre, kuRead}, {"default", wsNormal, kuRead}, {"pre", wsPre}, {"nowrap", wsNoWrap}};
// The two-part names come before their one-part prefixes, so "lr-tb" is not taken for "lr". The
// CSS aliases are read-only and come back in the older spelling: "vertical-rl" reads as wmTbRl and
// is written as "tb-rl", and "vertical-lr" reads as wmTb and is written as "tb".
inline constexpr TKeyword WritingModeKeywordList[] = {
    {"lr-tb", wmLrTb}, {"rl-tb", wmRlTb}, {"tb-rl", wmTbRl},
    {"lr", wmLr},      {"rl", wmRl},      {"tb", wmTb},
    // The CSS names of the same modes read as their SVG 1.1 names; a line of
    // SVG text runs the same way whichever side the next line would go.
    {"horizontal-tb", wmLrTb, kuRead}, {"vertical-rl", wmTbRl, kuRead}, {"vertical-lr", wmTb, kuRead}};
// Transform kinds as named in a transform list (matrix and rotation about a
// point are read by the transform-list reader itself).
inline constexpr TKeyword TransformTypeKeywordList[] = {
    {"translate", ttTranslate}, {"scale", ttScale}, {"rotate", ttRotate}, {"skewX", ttSkewX},
    {"skewY", ttSkewY}};
// The values 0 and 1 match what a bool converts to, so a bool can be passed straight into a
// lookup. Only these two words are known; "1" or "yes" matches nothing.
inline constexpr TKeyword BooleanKeywordList[] = {{"false", 0}, {"true", 1}};

// "alternate-reverse" must precede "alternate", or the scan would stop at the shorter word and
// lose the reversal.
inline constexpr TKeyword AnimationDirectionKeywordList[] = {
    {"normal", adNormal}, {"reverse", adReverse}, {"alternate-reverse", adAlternateReverse},
    {"alternate", adAlternate}};
inline constexpr TKeyword AnimationFillModeKeywordList[] = {
    {"none", afmNone}, {"forwards", afmForwards}, {"backwards", afmBackwards}, {"both", afmBoth}};
inline constexpr TKeyword AnimationPlayStateKeywordList[] = {
    {"paused", apsPaused}, {"running", apsRunning}};
// bsValue is a length, not a keyword.
inline constexpr TKeyword BaselineShiftModeKeywordList[] = {
    {"baseline", bsBaseLine}, {"sub", bsSub}, {"super", bsSuper}};
// fsValue is a length, not a keyword.
inline constexpr TKeyword FontSizeModeKeywordList[] = {
    {"medium", fsMedium},   {"xx-small", fsXXSmall}, {"x-small", fsXSmall}, {"smaller", fsSmaller},
    {"small", fsSmall},     {"larger", fsLarger},    {"large", fsLarge},    {"x-large", fsXLarge},
    {"xx-large", fsXXLarge}, {"initial", fsInitial}};

// Being inline, each table is one object shared by every source file that includes this header,
// and being constexpr it is ready before any dynamic initialization runs. Static objects elsewhere
// can therefore use the tables in their constructors.
inline constexpr TKeywordTable AdditiveKeywords{AdditiveKeywordList, 2, "Unknown additive"};
inline constexpr TKeywordTable AccumulateKeywords{AccumulateKeywordList, 2, "Unknown accumulate"};
inline constexpr TKeywordTable ArabicFormKeywords{ArabicFormKeywordList, 4, "Unknown Arabic form"};
inline constexpr TKeywordTable AttributeSourceKeywords{AttributeSourceKeywordList, 3,
                                                       "Unknown aatribute source value"};
// The count is 16 although the list has 20 entries, since the four camel-case aliases repeat
// values. Writing bmColorDodge gives "color-dodge", because the camel-case entry is not writable.
inline constexpr TKeywordTable BlendModeKeywords{BlendModeKeywordList, 16, "Unknown blend mode"};
inline constexpr TKeywordTable DirectionKeywords{DirectionKeywordList, 2, "Unknown direction"};
inline constexpr TKeywordTable CalcModeKeywords{CalcModeKeywordList, 4, "Unknown calc mode"};
inline constexpr TKeywordTable ColorComponentKeywords{ColorComponentKeywordList, 4,
                                                      "Unknown color-component"};
inline constexpr TKeywordTable ColorMatrixTypeKeywords{ColorMatrixTypeKeywordList, 4,
                                                       "Unknown color-matrix-type"};
// A round trip can change the text without changing the meaning: "auto" reads as csLinear, which
// is written as "linearRGB".
inline constexpr TKeywordTable ColorSpaceKeywords{ColorSpaceKeywordList, 2, "Uknown color-space"};
inline constexpr TKeywordTable CompositeOperatorKeywords{CompositeOperatorKeywordList, 7,
                                                         "Unknown composite-operator"};
inline constexpr TKeywordTable DisplayKeywords{DisplayKeywordList, 2, "Unknown display value"};
inline constexpr TKeywordTable EdgeModeKeywords{EdgeModeKeywordList, 3, "Unknown edge-mode value"};
inline constexpr TKeywordTable FillKeywords{FillKeywordList, 2, "Unknown fill value"};
inline constexpr TKeywordTable FillRuleKeywords{FillRuleKeywordList, 2, "Unknown fill-rule value"};
inline constexpr TKeywordTable FilterFunctionTypeKeywords{FilterFunctionTypeKeywordList, 5,
                                                          "Unknown filter-function value"};
inline constexpr TKeywordTable FontStretchKeywords{FontStretchKeywordList, 12,
                                                   "Unknown font-stretch value."};
inline constexpr TKeywordTable FontStyleKeywords{FontStyleKeywordList, 4,
                                                 "Unknown font-style value"};
inline constexpr TKeywordTable FontVariantKeywords{FontVariantKeywordList, 2,
                                                   "Unknown font-variant value"};
// The 14 values include sfwAll, which has an ordinal and a written form but cannot be read.
// Clamping with this count can therefore yield sfwAll for an ordinal of 13 or more.
inline constexpr TKeywordTable FontWeightKeywords{FontWeightKeywordList, 14,
                                                  "Unknown font-weight value"};
// Three values but two entries, because goBoth is counted and has no text.
inline constexpr TKeywordTable GlyphOrientationKeywords{GlyphOrientationKeywordList, 3,
                                                        "Unknown glyph-orientation value"};
inline constexpr TKeywordTable IsolationModeKeywords{IsolationModeKeywordList, 2,
                                                     "Unknown isolation-mode value"};
inline constexpr TKeywordTable LengthAdjustKeywords{LengthAdjustKeywordList, 2,
                                                    "Unknown length-adjust value"};
inline constexpr TKeywordTable MarkerUnitsKeywords{MarkerUnitsKeywordList, 2,
                                                   "Unknown marker-units value"};
inline constexpr TKeywordTable MorphologyOperatorKeywords{MorphologyOperatorKeywordList, 2,
                                                          "Unknown morphology-operator value"};
// The count of 3 includes ouUndefined, which has no entry.
inline constexpr TKeywordTable ObjectUnitsKeywords{ObjectUnitsKeywordList, 3,
                                                   "Unknown object-units value"};
inline constexpr TKeywordTable OverflowKeywords{OverflowKeywordList, 4, "Unknown overflow value"};
inline constexpr TKeywordTable PointerEventsKeywords{PointerEventsKeywordList, 9,
                                                     "Unknown pointer-events value"};
inline constexpr TKeywordTable RestartKeywords{RestartKeywordList, 3, "Unknown restart value"};
// Four values and three entries: smUndefined has an ordinal but no keyword.
inline constexpr TKeywordTable SpreadMethodKeywords{SpreadMethodKeywordList, 4,
                                                    "Unknown spread-method value"};
inline constexpr TKeywordTable StitchTilesKeywords{StitchTilesKeywordList, 2,
                                                   "Unknown stitich value"};
inline constexpr TKeywordTable StrokeCapKeywords{StrokeCapKeywordList, 3,
                                                 "Unknkown stroke-cap value"};
inline constexpr TKeywordTable StrokeJoinKeywords{StrokeJoinKeywordList, 3,
                                                  "Unknown stroke-join value"};
inline constexpr TKeywordTable TextAlignKeywords{TextAlignKeywordList, 3,
                                                 "Unknown text-align value"};
inline constexpr TKeywordTable TextAnchorKeywords{TextAnchorKeywordList, 3,
                                                  "Unknown text-anchor value"};
inline constexpr TKeywordTable TextDecorationKeywords{TextDecorationKeywordList, 5,
                                                      "Unknown text-decoration value"};
inline constexpr TKeywordTable TransformBoxKeywords{TransformBoxKeywordList, 5,
                                                    "Unknown transform-box value"};
inline constexpr TKeywordTable TurbulenceTypeKeywords{TurbulenceTypeKeywordList, 2,
                                                      "Unknown turbulence-type"};
inline constexpr TKeywordTable UnicodeBidiKeywords{UnicodeBidiKeywordList, 3,
                                                   "Unknown unicode-bidi value"};
inline constexpr TKeywordTable VisibilityKeywords{VisibilityKeywordList, 3,
                                                  "Unknown visibility value"};
// The lists hold seven spellings for five values. "preserve", "pre-wrap" and "pre-line" all
// precede "pre", so none is cut short, and "preserve" is written back as "pre" and "default" as
// "normal".
inline constexpr TKeywordTable WhiteSpaceKeywords{WhiteSpaceKeywordList, 5,
                                                  "Unknown white-space value"};
inline constexpr TKeywordTable WritingModeKeywords{WritingModeKeywordList, 6,
                                                   "Unknown writing-mode value"};
// The enumeration is declared elsewhere, so the count is derived: values 0 through ttSkewY make
// ttSkewY + 1. This holds as long as ttSkewY remains the last enumerator. Values without an entry
// in the list raise when written.
inline constexpr TKeywordTable TransformTypeKeywords{TransformTypeKeywordList, ttSkewY + 1,
                                                     "Unknown transform type"};
inline constexpr TKeywordTable BooleanKeywords{BooleanKeywordList, 2, "Unknown boolean value"};
inline constexpr TKeywordTable AnimationDirectionKeywords{AnimationDirectionKeywordList, 4,
                                                          "Unknown animation-direction value"};
inline constexpr TKeywordTable AnimationFillModeKeywords{AnimationFillModeKeywordList, 4,
                                                         "Unknown animation-fill-mode value"};
inline constexpr TKeywordTable AnimationPlayStateKeywords{AnimationPlayStateKeywordList, 2,
                                                          "Unknown animation-play-state value"};
// Counts bsValue as the fourth value, although only three keywords exist. A reader that finds no
// match should go on to try a length.
inline constexpr TKeywordTable BaselineShiftModeKeywords{BaselineShiftModeKeywordList, 4,
                                                         "Unknown baseline-shift value"};
// Eleven values and ten keywords, the extra one being fsValue. In the list "smaller" and "larger"
// come before "small" and "large", since otherwise "smaller" would read as fsSmall with "er" left
// over.
inline constexpr TKeywordTable FontSizeModeKeywords{FontSizeModeKeywordList, 11,
                                                    "Unknown font-size value"};

// ---------------------------------------------------------------------------
// Writers: the keyword of a value; a value outside the table raises
// Exception with the table's "Unknown ..." message.

std::string ConvertAdditive(TSVGAdditive value);
std::string ConvertAccumulate(TSVGAccumulate value);
std::string ConvertArabicForm(TSVGGlyphArabicForm value);
std::string ConvertAttributeSource(TSVGAttrSource value);
std::string ConvertBlendMode(TSVGBlendMode value);
std::string ConvertDirection(TSVGDirection value);
std::string ConvertCalcMode(TSVGCalcMode value);
std::string ConvertColorComponent(TSVGColorComponent value);
std::string ConvertColorMatrixType(TSVGColorMatrixType value);
std::string ConvertColorSpace(TSVGColorSpace value);
std::string ConvertCompositeOperator(TSVGCompositeOperator value);
std::string ConvertDisplay(TSVGDisplay value);
std::string ConvertEdgeMode(TSVGEdgeMode value);
std::string ConvertFill(TSVGFill value);
std::string ConvertFillRule(TSVGFillRule value);
std::string ConvertFilterFunctionType(TSVGFilterFunctionType value);
std::string ConvertFontStretch(TSVGFontStretch value);
std::string ConvertFontStyle(TSVGFontStyle value);
std::string ConvertFontVariant(TSVGFontVariant value);
std::string ConvertFontWeight(TSVGFontWeight value);
// A caller that may hold goBoth must deal with it before calling, because there is no keyword to
// return.
std::string ConvertGlyphOrientation(TSVGGlyphOrientation value);
std::string ConvertIsolationMode(TSVGIsolationMode value);
std::string ConvertLengthAdjust(TSVGLengthAdjust value);
std::string ConvertMarkerUnits(TSVGMarkerUnits value);
std::string ConvertMorphologyOperator(TSVGMorphologyOperator value);
// Check for ouUndefined first and leave the attribute out in that case; passing it here raises.
std::string ConvertObjectUnits(TSVGObjectUnits value);
std::string ConvertOverflow(TSVGOverflow value);
std::string ConvertPointerEventsType(TSVGPointerEventsType value);
std::string ConvertRestart(TSVGRestart value);
// The same applies to smUndefined, which is a state of the program rather than something a
// document can say.
std::string ConvertSpreadMethod(TSVGSpreadMethod value);
std::string ConvertStitchTiles(TSVGStitchTiles value);
std::string ConvertStrokeCap(TSVGStrokeCap value);
std::string ConvertStrokeJoin(TSVGStrokeJoin value);
std::string ConvertTextAlign(TSVGTextAlign value);
std::string ConvertTextAnchor(TSVGTextAnchor value);
std::string ConvertTextDecoration(TSVGTextDecoration value);
std::string ConvertTurbulenceType(TSVGTurbulenceType value);
std::string ConvertUnicodeBidi(TSVGUnicodeBidi value);
std::string ConvertVisibility(TSVGVisibility value);
std::string ConvertWhiteSpace(TSVGWhiteSpace value);
std::string ConvertWritingMode(TSVGWritingMode value);
std::string ConvertBoolean(bool value);

// Timing state names for diagnostics; any other value writes "Unknown".
enum TSMILElementState : uint8_t;  // defined with the timing values
// The enumeration is only declared above, with its underlying type, which is enough to pass it by
// value. Its definition must name the same uint8_t type or the two declarations conflict.
std::string ConvertSMILElementState(TSMILElementState value);

// Integer overloads: an animated enumeration is interpolated as an integer
// and mapped back here; below range gives the first value, beyond it the last.
TSVGColorSpace ConvertColorSpace(int value);
// Several names have both a writer and an integer overload, and the argument's type picks one:
// ConvertDisplay(dpOther) returns the text "other", while ConvertDisplay(1) returns dpOther.
// Arithmetic on an enumerator yields an int, so dpNone + 1 selects this form. An enumerator of a
// different enumeration also promotes to int and compiles without an error.
TSVGDisplay ConvertDisplay(int value);
TSVGEnableBackgroundMode ConvertEnableBackground(int value);
TSVGFillRule ConvertFillRule(int value);
TSVGFontStyle ConvertFontStyle(int value);
TSVGFontVariant ConvertFontVariant(int value);
// The ordinal is a position in the enumeration, not a CSS weight. 400 lies far beyond the last
// value and is clamped to sfwAll, whereas sfw400 is ordinal 7.
TSVGFontWeight ConvertFontWeight(int value);
TSVGFontStretch ConvertFontStretch(int value);
TSVGIsolationMode ConvertIsolationMode(int value);
TSVGOverflow ConvertOverflow(int value);
TSVGPointerEventsType ConvertPointerEventsType(int value);
TSVGStrokeCap ConvertStrokeCap(int value);
TSVGStrokeJoin ConvertStrokeJoin(int value);
TSVGTextAnchor ConvertTextAnchor(int value);
TSVGVisibility ConvertVisibility(int value);
TSVGWritingMode ConvertWritingMode(int value);

// ---------------------------------------------------------------------------
// Enumerations without a text form

enum TSVGElementType : uint8_t {
  // Zero, so a value-initialized type means no element.
  elNone,
  elRect, elLine, elCircle, elEllipse, elPolyline, elPolygon, elPath, elText, elTSpan,
  elTextPath, elTRef, elDefs, elG, elA, elClippath, elSymbol, elMarker, elUse, elImage,
  // The elFe names run without a break from elFeBlend to elFeTurbulence. A range test over them
  // also takes in the light sources, elFeFunc and elFeMergeNode, which in SVG are children of
  // filter primitives rather than primitives themselves.
  elSwitch, elSVG, elFilter, elFeBlend, elFeColorMatrix, elFeComponentTransfer, elFeComposite,
  elFeConvolveMatrix, elFeDiffuseLighting, elFeDisplacementMap, elFeSpecularLighting,
  elFeFlood, elFeDistantLight, elFePointLight, elFeSpotLight, elFeFunc, elFeGaussianBlur,
  elFeImage, elFeMerge, elFeMergeNode, elFeMorphology, elFeOffset, elFeTile, elFeTurbulence,
  elFont, elFontFace, elGlyph, elStop, elLinearGradient, elRadialGradient, elPattern, elMask,
  elStyle, elHKern, elVKern, elFontFaceSrc, elFontFaceUri, elFontFaceFormat, elFontFaceName,
  elTitle, elDesc, elAnimate, elAnimateColor, elSet, elAnimateMotion, elMPath,
  elAnimateTransform, elVectorEffect, elVeFill, elVeStroke, elVeStrokePath, elVeMarker
};

enum TSVGEventType : uint8_t {
  etNone, etClick, etMouseDown, etMouseUp, etMouseOut, etMouseMove, etMouseOver, etBegin,
  etRepeat, etEnd
};
// Counts from 0, while the DOM's eventPhase counts from 1: epAtTarget is 1 here and 2 there. Add
// one when passing the phase to anything that expects DOM numbers.
enum TSVGEventPhase : uint8_t { epCapturing, epAtTarget, epBubbling };

// avtIllegal is last and avtValues is zero, so a field that was never set looks like a valid list
// of values, not an error.
enum TSVGAnimationValueType : uint8_t { avtValues, avtFromTo, avtFromBy, avtBy, avtTo, avtIllegal };
enum TSVGRotationMode : uint8_t { rmAuto, rmAutoReverse, rmValue };

enum TCSSSelectorType : uint8_t { csstAll, csstElement };
// In CSS the nth-child, nth-of-type and language pseudo-classes take an argument. The enumeration
// records only the kind, so the argument has to be stored alongside it.
enum TCSSPseudoClassType : uint8_t {
  csspcNone, csspcFirstChild, csspcNthChild, csspcLastChild, csspcFirstOfType, csspcNthOfType,
  csspcLastOfType, csspcLanguage
};
enum TCSSCombinator : uint8_t {
  cssoNone, csscDescendant, csscDirectDescendant, csscAdjacent, csscPreceding
};

// motAngle is zero and needs the angle kept separately; the two auto forms take their direction
// from the path.
enum TSVGMarkerOrientType : uint8_t { motAngle, motAuto, motAutoStartReverse };
enum TSVGMarkerPosition : uint8_t { mpStart, mpMid, mpEnd };
enum TSVGPaintKind : uint8_t { pkNone, pkSolid, pkCurrentColor };
enum TSVGDashType : uint8_t { dtSolid, dtDash, dtDot, dtDashDot, dtDashDotDot };
// Zero is fftSvg, not fftUnsupported, so an unrecognized font format must be assigned explicitly.
enum TSVGFontFileType : uint8_t { fftSvg, fftTrueType, fftUnsupported };
enum TSVGOuterSVGType : uint8_t {
  ostNone, ostCustom, ostOpacity, ostSaturate, ostGlow, ostDropShadow
};
enum TSVGChunkKind : uint8_t { ckGlyphsToPaths, ckText };

// Not interchangeable with the brush type that follows, though the first three numbers agree:
// bkBitmap is 3, which as a TSVGBrushType would be btLinearGradient, while btBitmap is 5.
enum TSVGBrushKind : uint8_t { bkNone, bkSolid, bkGradient, bkBitmap, bkResource };
// The brush interface a brush's class implements (ISVGBrush::GetBrushType).
enum TSVGBrushType : uint8_t { btUnknown, btSolid, btGradient, btLinearGradient, btRadialGradient, btBitmap };
enum TSVGBufferQuality : uint8_t { bqHighPerformance, bqHighQuality };
// Plain positions, not bits, so corners are combined through the set type below. Or-ing them gives
// another corner instead: crTopRight | crBottomLeft is 1 | 2 = 3, which is crBottomRight.
enum TSVGCorner : uint8_t { crTopLeft, crTopRight, crBottomLeft, crBottomRight };
using TSVGCorners = TSet<TSVGCorner>;
enum TSVGCornerType : uint8_t { ctRound, ctBevel, ctInnerRound, ctInnerLine };
// fiFilterPrimitiveReference says only that the input is another primitive's result; the name of
// that result must be held next to it.
enum TSVGFilterIn : uint8_t {
  fiUndefined, fiSourceGraphic, fiSourceAlpha, fiBackgroundImage, fiBackgroundAlpha,
  fiFillPaint, fiStrokePaint, fiFilterPrimitiveReference
};
// Unlike the keyword usage flags, these are not bits: maRead is 0 and maReadWrite is 2. A mask
// test for maRead can never succeed, so compare for equality.
enum TSVGMapAccess : uint8_t { maRead, maWrite, maReadWrite };
// Maybe is zero, so a fresh state counts as undecided. Compare by name and never use it as a
// condition, because No is 2 and would test as true.
enum TSVGUncertainState : uint8_t { Maybe, Yes, No };

// Every back end has a value on every platform, since nothing here is compiled conditionally.
// Having a value does not mean that the back end can be used on the machine at hand.
enum TSVGRenderContextType : uint8_t {
  rcNone, rcGDIPlus, rcDirect2D, rcAgg, rcGR32, rcFMXCanvas, rcQuartz, rcBGRA, rcSkia
};
// Members of the set type below, numbered by position. They have to be tested through the set, as
// rccCommandList | rccDrawText would equal rccPrintJob.
enum TSVGRenderContextCapability : uint8_t {
  rccClipRect, rccCommandList, rccDrawText, rccPrintJob
};
using TSVGRenderContextCapabilities = TSet<TSVGRenderContextCapability>;
// These share the names filters and clippath with the parse options, but are a separate type with
// separate sets, so setting one does not set the other.
enum TSVGRenderOption : uint8_t {
  sroFilters, sroClippath, sroEvents, sroPersistentBuffers, sroTextToPath, sroSchema
};
using TSVGRenderOptions = TSet<TSVGRenderOption>;
enum TSVGParseOption : uint8_t { spoFilters, spoClippath };
using TSVGParseOptions = TSet<TSVGParseOption>;
enum TSVGTextFormattingOption : uint8_t { tfoStrings, tfoStringsWithPlacedCharacters };
using TSVGTextFormattingOptions = TSet<TSVGTextFormattingOption>;

}  // namespace vekt
