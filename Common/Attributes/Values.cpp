/*
 * Implements the plain string value and the machinery the typed values inherit: creation by data
 * type, text storage, the read cycle, copying, and typed accessors that throw until a class
 * overrides them. Text enters through SetText, which also refreshes a parser given out earlier;
 * SetAsString then calls ParseText, which sets the state flags, tries "inherit" and hands other
 * text to the virtual ReadPayload. Clone and Assign copy text and validity without reading again
 * and leave the typed part to AssignPayload. Reading borrows a per-thread parser, so an ordinary
 * value holds no parser of its own.
 */
#include "Common/Attributes/Values.h"

#include <optional>

#include "Common/Attributes/ValuesList.h"

namespace vekt {

TSVGValue::TSVGValue(bool aCaseSensitive) : FCaseSensitive(aCaseSensitive) {}

TSVGValue::~TSVGValue() = default;

RefPtr<ISVGValue> TSVGValue::CreateValue(TSVGAttrDataType aDataType, bool aCaseSensitive) {
  // List types must be caught before the switch, whose default would turn them into enumeration
  // values.
  if (SVGIsListDataType(aDataType)) return SVGCreateListValue(aDataType, aCaseSensitive);
  switch (aDataType) {
    case adtColor: return MakeRef<TSVGValueColor>(aCaseSensitive);
    case adtDimension: return MakeRef<TSVGValueDimension>(aCaseSensitive);
    case adtFontSize: return MakeRef<TSVGValueFontSize>(aCaseSensitive);
    case adtIri: return MakeRef<TSVGValueIri>(aCaseSensitive);
    case adtNumber: return MakeRef<TSVGValueNumber>(aCaseSensitive);
    case adtPaint: return MakeRef<TSVGValuePaint>(aCaseSensitive);
    case adtPaintColor: return MakeRef<TSVGValuePaintColor>(aCaseSensitive);
    case adtRepeatCount: return MakeRef<TSVGValueRepeatCount>(aCaseSensitive);
    case adtRotate: return MakeRef<TSVGValueRotate>(aCaseSensitive);
    case adtString: return MakeRef<TSVGValue>(aCaseSensitive);
    case adtTime: return MakeRef<TSVGValueTime>(aCaseSensitive);
    case adtTimingList: return MakeRef<TSVGValueTimingList>(aCaseSensitive);
    // One class serves all remaining kinds, so it is told the data type. A new kind with its own
    // class needs a case above, or it silently ends up here.
    default: return MakeRef<TSVGValueEnumeration>(aDataType, aCaseSensitive);
  }
}

std::string TSVGValue::GetErrorMsg() {
  if (!FParsed) return "Not parsed";
  return FExtras && FExtras->ErrorMsg ? *FExtras->ErrorMsg : std::string();
}

void TSVGValue::SetErrorMsg(const std::string& aMessage) {
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  FExtras->ErrorMsg = std::make_unique<std::string>(aMessage);
}

// The block survives when it also holds a parser or a paint server, so a parser handed out by
// GetParser outlives later reads.
void TSVGValue::ClearErrorMsg() noexcept {
  if (!FExtras) return;
  FExtras->ErrorMsg.reset();
  DropEmptyExtras();
}

void TSVGValue::DropEmptyExtras() noexcept {
  // The test has to name every member of TExtras: one left out would be destroyed along with a
  // block that looks empty.
  if (FExtras && !FExtras->ErrorMsg && !FExtras->Parser && !FExtras->PaintServer) FExtras.reset();
}

// Being [[noreturn]], it lets the getters below end without a return value.
void TSVGValue::InvalidCast() { throw Exception("Invalid cast"); }

TAlphaColor TSVGValue::GetAsColor() { InvalidCast(); }
TSVGDimArray TSVGValue::GetAsDimArray() { InvalidCast(); }
TSVGDimension TSVGValue::GetAsDimension() { InvalidCast(); }
TSVGDimRect TSVGValue::GetAsDimRect() { InvalidCast(); }
TSVGEnumeration TSVGValue::GetAsEnumeration() { InvalidCast(); }
TSVGFontSize TSVGValue::GetAsFontSize() { InvalidCast(); }
TSVGIri TSVGValue::GetAsIri() { InvalidCast(); }
double TSVGValue::GetAsNumber() { InvalidCast(); }
TSVGNumberArray TSVGValue::GetAsNumberArray() { InvalidCast(); }
TSVGPaint TSVGValue::GetAsPaint() { InvalidCast(); }
TSVGPaintColor TSVGValue::GetAsPaintColor() { InvalidCast(); }
RefPtr<ISVGPathDataList> TSVGValue::GetAsPathData() { InvalidCast(); }
TSVGRect TSVGValue::GetAsRect() { InvalidCast(); }
TSMILRepeatCount TSVGValue::GetAsRepeatCount() { InvalidCast(); }
TSVGRotate TSVGValue::GetAsRotate() { InvalidCast(); }
TSMILTime TSVGValue::GetAsTime() { InvalidCast(); }
std::vector<TSMILTiming> TSVGValue::GetAsTimingList() { InvalidCast(); }
TSVGTransform TSVGValue::GetAsTransform() { InvalidCast(); }
TSVGTransformList TSVGValue::GetAsTransformList() { InvalidCast(); }
TSVGTransformOrigin TSVGValue::GetAsTransformOrigin() { InvalidCast(); }

void TSVGValue::SetAsColor(uint32_t) { InvalidCast(); }
void TSVGValue::SetAsDimArray(const TSVGDimArray&) { InvalidCast(); }
void TSVGValue::SetAsDimension(const TSVGDimension&) { InvalidCast(); }
void TSVGValue::SetAsDimRect(const TSVGDimRect&) { InvalidCast(); }
void TSVGValue::SetAsEnumeration(const TSVGEnumeration&) { InvalidCast(); }
void TSVGValue::SetAsFontSize(const TSVGFontSize&) { InvalidCast(); }
void TSVGValue::SetAsIri(const TSVGIri&) { InvalidCast(); }
void TSVGValue::SetAsNumber(double) { InvalidCast(); }
void TSVGValue::SetAsNumberArray(const TSVGNumberArray&) { InvalidCast(); }
void TSVGValue::SetAsPaint(const TSVGPaint&) { InvalidCast(); }
void TSVGValue::SetAsPaintColor(const TSVGPaintColor&) { InvalidCast(); }
void TSVGValue::SetAsPathData(ISVGPathDataList*) { InvalidCast(); }
void TSVGValue::SetAsRect(const TSVGRect&) { InvalidCast(); }
void TSVGValue::SetAsRepeatCount(const TSMILRepeatCount&) { InvalidCast(); }
void TSVGValue::SetAsRotate(const TSVGRotate&) { InvalidCast(); }
void TSVGValue::SetAsTime(const TSMILTime&) { InvalidCast(); }
void TSVGValue::SetAsTimingList(const std::vector<TSMILTiming>&) { InvalidCast(); }
void TSVGValue::SetAsTransform(const TSVGTransform&) { InvalidCast(); }
void TSVGValue::SetAsTransformList(const TSVGTransformList&) { InvalidCast(); }
void TSVGValue::SetAsTransformOrigin(const TSVGTransformOrigin&) { InvalidCast(); }

TSVGCssParser& TSVGValue::GetParser() {
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  if (!FExtras->Parser) FExtras->Parser = std::make_unique<TSVGCssParser>(FText.View(), FCaseSensitive, false);
  return *FExtras->Parser;
}

// Replaces the text without reading it: validity, the inherit flag and the payload stay as they
// were. Assign depends on this.
void TSVGValue::SetText(const std::string& aText) {
  FText.Assign(aText);
  TSVGCssParser* parser = Parser();
  if (!parser) return;
  // Runs after FText has changed, so the view appended is that of the new text.
  parser->Clear();
  parser->Append(FText.View());
}

void TSVGValue::SetAsString(const std::string& aValue) {
  SetText(aValue);
  ParseText();
}

bool TSVGValue::Parse(const std::string& aValue) {
  SetAsString(aValue);
  return FValid;
}

bool TSVGValue::Parse(ISVGRoot*, const std::string& aValue) { return Parse(aValue); }

namespace {

// The parser ParseText reads with. Values are read once per attribute of
// every element, so each thread keeps one parser and only points it at a new
// text, which it reads in place; a read that starts while another runs on
// the same thread gets a parser of its own.
class TReadingParser {
 public:
  TReadingParser(std::string_view aText, bool aCaseSensitive) {
    // A payload reader may start another read on this thread. Repointing the shared parser would
    // lose the outer read's text and position, so the inner one uses FOwn and leaves Busy to the
    // outer.
    if (Busy()) {
      FParser = &FOwn.emplace(std::string_view(), aCaseSensitive, false);
      FParser->Borrow(aText);
      return;
    }
    std::optional<TSVGCssParser>& shared = Shared();
    if (!shared) shared.emplace(std::string_view(), aCaseSensitive, false);
    TSVGCssParser& parser = *shared;
    parser.Borrow(aText);
    // The shared parser still carries the previous read's position, case rule and error state, so
    // each is set again here. Further state that a reader can change needs the same treatment.
    parser.SetPos(0);
    parser.SetCaseSensitive(aCaseSensitive);
    parser.SetExceptions(false);
    parser.ResetError();
    parser.SetErrorState(0);
    FParser = &parser;
    FShared = true;
    // Set last: if a step above throws, the destructor does not run, and a flag raised earlier
    // would stay raised for the thread.
    Busy() = true;
  }
  ~TReadingParser() {
    if (!FShared) return;
    Busy() = false;
    // The text read is the value's: the parser lets go of it, and of a
    // buffer that grew when a reader changed a long text.
    FParser->Borrow(std::string_view());
  }
  // A copy could point into another object's FOwn, and would clear Busy a second time.
  TReadingParser(const TReadingParser&) = delete;
  TReadingParser& operator=(const TReadingParser&) = delete;

  TSVGCssParser& operator*() const { return *FParser; }

 private:
  static bool& Busy() {
    thread_local bool busy = false;
    return busy;
  }
  static std::optional<TSVGCssParser>& Shared() {
    thread_local std::optional<TSVGCssParser> parser;
    return parser;
  }

  TSVGCssParser* FParser = nullptr;
  std::optional<TSVGCssParser> FOwn;
  bool FShared = false;
};

}  // namespace

void TSVGValue::ParseText() {
  // The "inherit" path returns early and relies on this being true already.
  FValid = true;
  FParsed = true;
  ClearErrorMsg();
  FInherit = false;
  // Only callers of GetParser pay for a parser that lives as long as the
  // value.
  TReadingParser reading(FText.View(), FCaseSensitive);
  // The parser reads FText in place, so ReadPayload must not replace the text while it runs.
  TSVGCssParser& parser = *reading;
  try {
    // White space around a value is not part of it, as in a style sheet:
    // visibility=" hidden " hides.
    parser.SkipWhiteSpace();
    const int32_t start = parser.GetPos();
    if (parser.ReadValue("inherit")) {
      FInherit = true;
      return;
    }
    // Undoes whatever the attempt consumed: for "  red" the payload reader starts at the "r".
    parser.SetPos(start);
    FValid = ReadPayload(parser);
  } catch (const Exception& e) {
    // A reader can also return false without throwing; the value is then invalid with an empty
    // message.
    FValid = false;
    SetErrorMsg(e.Message());
  }
}

bool TSVGValue::ReadPayload(TSVGCssParser&) { return true; }

// Looks only at the next character after white space and does not consume it: after "red", the
// rest " !important" gives true at "!", while " junk" gives false at "j".
bool TSVGValue::NothingMoreFollows(TSVGCssParser& aParser) {
  aParser.SkipWhiteSpace();
  if (aParser.AtEnd()) return true;
  const char32_t next = aParser.PeekChar();
  return next == U'!' || next == U';';
}

void TSVGValue::Clear() { SetText(std::string()); }

// Typed classes override this; otherwise Clone would produce a plain string value.
RefPtr<TSVGValue> TSVGValue::NewInstance() { return MakeRef<TSVGValue>(FCaseSensitive); }

RefPtr<ISVGValue> TSVGValue::Clone() {
  RefPtr<TSVGValue> copy = NewInstance();
  copy->Assign(this);
  return copy;
}

// A null or identical source changes nothing. The payload comes last, so AssignPayload finds text
// and validity already in place.
void TSVGValue::Assign(ISVGValue* aValue) {
  if (!aValue || aValue == this) return;
  SetText(aValue->GetAsString());
  FValid = aValue->GetValid();
  AssignPayload(aValue);
}

void TSVGValue::AssignPayload(ISVGValue*) {}

void TSVGValue::Add(ISVGValue*, ISVGValue*, int32_t, ISVGRefDimensions*) {}

double TSVGValue::Distance(ISVGValue*, ISVGRefDimensions*) { return -1; }

void TSVGValue::Interpolate(ISVGValue*, ISVGValue*, double, ISVGRefDimensions*) {}

}  // namespace vekt
