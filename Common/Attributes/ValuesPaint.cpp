// Colours, paint colours, paints and IRIs.

#include <cctype>
#include <cmath>

#include "Common/Attributes/Values.h"
#include "Common/Render/PixelMath.h"

namespace vekt {

// ---- colours ----

void TSVGValueColor::SetAsColor(uint32_t aValue) {
  FColor = aValue;
  FValid = true;
}

bool TSVGValueColor::ReadPayload(TSVGCssParser& aParser) {
  return aParser.ReadColor(FColor, 1.0) && NothingMoreFollows(aParser);
}

RefPtr<TSVGValue> TSVGValueColor::NewInstance() { return MakeRef<TSVGValueColor>(FCaseSensitive); }

void TSVGValueColor::AssignPayload(ISVGValue* aValue) { FColor = aValue->GetAsColor(); }

void TSVGValueColor::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  const TAlphaColor a = aValue1->GetAsColor();
  const TAlphaColor b = aValue2->GetAsColor();
  if (FColorInterpolation == csLinear) {
    FColor = SVGColorAdd(a, SVGColorMultiply(b, aRepeatCount));
  } else {
    // The same space Interpolate blends in: a from-by animation ends where
    // the from-to animation to their channel sums ends.
    FColor = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const double sum = static_cast<double>((a >> shift) & 0xFF) +
                         static_cast<double>(aRepeatCount) * static_cast<double>((b >> shift) & 0xFF);
      FColor |= static_cast<TAlphaColor>(ClampToByte(sum)) << shift;
    }
  }
  FValid = true;
}

double TSVGValueColor::Distance(ISVGValue* aToValue, ISVGRefDimensions*) {
  if (!aToValue) return -1;
  // Paced timing needs a length: the straight-line distance between the two
  // colours' red, green and blue values. The packed per-channel differences
  // read as one integer would let red outweigh blue by a factor of 65536.
  const TAlphaColor a = FColor;
  const TAlphaColor b = aToValue->GetAsColor();
  const auto channel = [&](int aShift) {
    return static_cast<double>((a >> aShift) & 0xFF) - static_cast<double>((b >> aShift) & 0xFF);
  };
  const double r = channel(16), g = channel(8), bl = channel(0);
  return std::sqrt(r * r + g * g + bl * bl);
}

void TSVGValueColor::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  const TAlphaColor a = aValue1->GetAsColor();
  const TAlphaColor b = aValue2->GetAsColor();
  const TAlphaColor srgb = SVGColorInterpolateSRGB(a, b, aX);
  if (FColorInterpolation == csLinear) {
    // Opacity is not a light intensity: only the colour channels go
    // through linear light.
    const TAlphaColor linear = SVGColorInterpolateLinear(a, b, aX);
    FColor = (linear & 0x00FFFFFFu) | (srgb & 0xFF000000u);
  } else {
    FColor = srgb;
  }
  FValid = true;
}

// ---- paint colours ----

bool SVGIsCurrentColor(ISVGValue* aValue) {
  auto* paint = dynamic_cast<TSVGValuePaintColor*>(aValue);
  return paint && paint->GetAsPaintColor().Kind == pkCurrentColor;
}

RefPtr<ISVGValue> SVGResolveCurrentColor(ISVGValue* aValue, TAlphaColor aColor) {
  if (!SVGIsCurrentColor(aValue)) return RefPtr<ISVGValue>(aValue);
  RefPtr<ISVGValue> solid = aValue->Clone();
  solid->SetAsPaintColor(TSVGPaintColor{pkSolid, aColor});
  return solid;
}

TSVGPaintColor TSVGValuePaintColor::GetAsPaintColor() { return TSVGPaintColor{FKind, FColor}; }

void TSVGValuePaintColor::SetAsPaintColor(const TSVGPaintColor& aValue) {
  SetAsColor(aValue.Color);
  FKind = aValue.Kind;
}

void TSVGValuePaintColor::Clear() {
  TSVGValueColor::Clear();
  FKind = pkSolid;
}

void TSVGValuePaintColor::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX,
                                      ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  // A kind cannot blend: it switches half way.
  const TSVGPaintKind kind = (aX < 0.5 ? aValue1 : aValue2)->GetAsPaintColor().Kind;
  TSVGValueColor::Interpolate(aValue1, aValue2, aX, aRef);
  FKind = kind;
}

bool TSVGValuePaintColor::ReadPayload(TSVGCssParser& aParser) {
  TSVGPaintColor paintColor;
  if (!aParser.ReadPaintColor(paintColor) || !NothingMoreFollows(aParser)) return false;
  SetAsPaintColor(paintColor);
  return true;
}

RefPtr<TSVGValue> TSVGValuePaintColor::NewInstance() { return MakeRef<TSVGValuePaintColor>(FCaseSensitive); }

void TSVGValuePaintColor::AssignPayload(ISVGValue* aValue) {
  // The kind travels with the colour when the source has one: a copy of
  // "none" must not paint black.
  if (auto* source = dynamic_cast<TSVGValuePaintColor*>(aValue)) {
    FColor = source->FColor;
    FKind = source->FKind;
    return;
  }
  TSVGValueColor::AssignPayload(aValue);
}

// ---- paints ----

void TSVGValuePaint::SetIri(const TSVGIri& aIri) {
  const bool blank = aIri == TSVGIri::Empty() && aIri.GetMimeType() == mtUnknown;
  if (blank) {
    if (!FExtras) return;
    FExtras->PaintServer.reset();
    DropEmptyExtras();
    return;
  }
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  if (FExtras->PaintServer)
    *FExtras->PaintServer = aIri;
  else
    FExtras->PaintServer = std::make_unique<TSVGIri>(aIri);
}

TSVGPaint TSVGValuePaint::GetAsPaint() {
  const TSVGIri* server = PaintServer();
  return TSVGPaint{GetAsPaintColor(), server ? *server : TSVGIri::Empty()};
}

void TSVGValuePaint::SetAsPaint(const TSVGPaint& aValue) {
  SetAsPaintColor(aValue.Paint);
  SetIri(aValue.HRef);
}

void TSVGValuePaint::Clear() {
  TSVGValuePaintColor::Clear();
  SetIri(TSVGIri::Empty());
}

void TSVGValuePaint::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  const TSVGIri iri = (aX < 0.5 ? aValue1 : aValue2)->GetAsPaint().HRef;
  TSVGValuePaintColor::Interpolate(aValue1, aValue2, aX, aRef);
  SetIri(iri);
}

bool TSVGValuePaint::ReadPayload(TSVGCssParser& aParser) {
  TSVGPaint paint;
  if (!aParser.ReadPaint(paint) || !NothingMoreFollows(aParser)) return false;
  SetAsPaint(paint);
  return true;
}

RefPtr<TSVGValue> TSVGValuePaint::NewInstance() { return MakeRef<TSVGValuePaint>(FCaseSensitive); }

void TSVGValuePaint::AssignPayload(ISVGValue* aValue) {
  TSVGValuePaintColor::AssignPayload(aValue);
  if (auto* source = dynamic_cast<TSVGValuePaint*>(aValue)) {
    const TSVGIri* server = source->PaintServer();
    SetIri(server ? *server : TSVGIri::Empty());
  }
}

// ---- IRIs ----

namespace {

constexpr std::string_view kDataScheme = "data:";

// True when a further function follows ("url(#f) blur(2)": a filter list,
// whose first filter is the one used).
bool FunctionFollows(TSVGCssParser& aParser) {
  const std::string rest = aParser.RemainderToString();
  size_t i = 0;
  while (i < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[i])) || rest[i] == '-' || rest[i] == '_'))
    ++i;
  return i > 0 && i < rest.size() && rest[i] == '(';
}

}  // namespace

void TSVGValueIri::SetAsIri(const TSVGIri& aValue) {
  if (FTextInIri) TSVGValueIri::SetText(GetAsString());
  FIri = aValue;
  FValid = true;
}

void TSVGValueIri::Clear() {
  if (FTextInIri) TSVGValueIri::SetText(GetAsString());
  FIri = TSVGIri::Empty();
}

std::string TSVGValueIri::GetAsString() {
  if (!FTextInIri) return FText.Str();
  std::string text;
  text.reserve(kDataScheme.size() + FIri.GetPath().size());
  text += kDataScheme;
  text += FIri.GetPath();
  return text;
}

std::string_view TSVGValueIri::TextView() {
  if (FTextInIri) TSVGValueIri::SetText(GetAsString());
  return TSVGValue::TextView();
}

TSVGCssParser& TSVGValueIri::GetParser() {
  if (FTextInIri && !Parser()) TSVGValueIri::SetText(GetAsString());
  return TSVGValue::GetParser();
}

void TSVGValueIri::SetText(const std::string& aText) {
  FTextInIri = false;
  TSVGValue::SetText(aText);
}

void TSVGValueIri::SetAsString(const std::string& aValue) {
  // A parser handed out keeps the text as it is.
  if (Parser() || aValue.compare(0, kDataScheme.size(), kDataScheme) != 0) {
    TSVGValue::SetAsString(aValue);
    return;
  }
  // What the IRI reader makes of it: the rest of the text is the path.
  SetText(std::string());
  FIri = TSVGIri::Create(isData, std::string_view(aValue).substr(kDataScheme.size()), "");
  FValid = true;
  FParsed = true;
  FInherit = false;
  ClearErrorMsg();
  if (FIri.GetPath().size() + kDataScheme.size() == aValue.size() &&
      aValue.compare(kDataScheme.size(), std::string::npos, FIri.GetPath()) == 0) {
    FTextInIri = true;
  } else {
    SetText(aValue);
  }
}

void TSVGValueIri::ShareTextWithIri() {
  if (FTextInIri || Parser() || FIri.GetScheme() != isData) return;
  const std::string& path = FIri.GetPath();
  const std::string_view text = FText.View();
  if (text.size() != kDataScheme.size() + path.size() || !text.starts_with(kDataScheme) ||
      text.substr(kDataScheme.size()) != path)
    return;
  FText.Clear();
  FTextInIri = true;
}

bool TSVGValueIri::ReadPayload(TSVGCssParser& aParser) {
  const int32_t start = aParser.GetPos();
  std::string url;
  if (aParser.ReadUrl(url)) {
    if (!aParser.ReadValue(")")) return false;
    // After the url only what ends a value or a further function may
    // follow. Anything else ("url(#c) view-box", "url(#c), url(#d)",
    // "url(#c)junk") spoils the whole value, so the clip path, mask, filter
    // or marker is not applied; a spoilt value names nothing.
    const bool ends = NothingMoreFollows(aParser) || FunctionFollows(aParser);
    FIri = ends ? TSVGIri::Create(url) : TSVGIri::Empty();
    return ends;
  }
  aParser.SetPos(start);
  return aParser.ReadIri(FIri);
}

RefPtr<TSVGValue> TSVGValueIri::NewInstance() { return MakeRef<TSVGValueIri>(FCaseSensitive); }

void TSVGValueIri::AssignPayload(ISVGValue* aValue) {
  FIri = aValue->GetAsIri();
  ShareTextWithIri();
}

}  // namespace vekt
