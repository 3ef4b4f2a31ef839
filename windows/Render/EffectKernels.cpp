// Each effect class computes its output with the software kernel the
// software filter operation runs, on the effect's input pixels, so both
// paths give the same pixels. Kernels that read neighbourhoods (blur,
// morphology, convolution, lighting) keep their input's bounds: the filter
// operations hand them inputs over the whole output.
//
// Kernels work on the bytes as they are, as the software operations work
// on the bytes as mapped; only the colour matrix in premultiplied alpha
// mode unpremultiplies its input and premultiplies its result.

#include "windows/Render/EffectKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "Common/Render/FilterBlur.h"
#include "Common/Render/FilterConvolve.h"
#include "Common/Render/FilterKernels.h"
#include "Common/Render/FilterLighting.h"
#include "Common/Render/FilterMorphology.h"
#include "Common/Render/FilterTurbulence.h"
#include "Common/Render/MapData.h"
#include "platform/d2d/D2D1EffectModel.h"

namespace vekt {

namespace {

using namespace platform::d2d;
using TState = TD2D1EffectState;
using TRect = TD2D1PixelRect;

// The map is a view of aPixels' own buffer, not a copy, so the pixels must outlive it. The csSRGB
// label is the same for every input and says nothing about the space the pixels are really in.
std::unique_ptr<TSVGMapData> Wrap(const TD2D1Pixels& aPixels, TSVGMapAccess aAccess) {
  return std::make_unique<TSVGMapData>(aPixels.Data(), static_cast<int>(aPixels.Size()), aPixels.Stride(),
                                       aPixels.Width(), aPixels.Height(), csSRGB, aPixels.Premultiplied(), aAccess);
}

// Where the output's pixel (0, 0) lies in aIn's pixels.
TPoint Offset(const TRect& aOut, const TD2D1Pixels& aIn) {
  // An output starting at x = 10 over an input starting at x = 4 gives 6: the kernel reads the
  // input from its column 6 for output column 0.
  return {aOut.Left - aIn.Rect().Left, aOut.Top - aIn.Rect().Top};
}

// A copy of the input's pixels, converted by aConvert(band map) a band of
// rows at a time while the band is still in cache; aColorSpace and
// aPremultiplied label the band maps.
template <class Conversion>
HRESULT ConvertedCopy(const TD2D1Pixels& aIn, TSVGColorSpace aColorSpace, bool aPremultiplied, TD2D1Pixels& aCopy,
                      Conversion aConvert) {
  constexpr int kBandRows = 16;
  TD2D1Pixels out;
  // The copy covers the input's whole rectangle, which need not be the one a caller was asked for,
  // and starts with the input's alpha flag.
  if (const HRESULT hr = TD2D1Pixels::Create(aIn.Rect(), aIn.Premultiplied(), out); FAILED(hr)) return hr;
  const size_t rowBytes = static_cast<size_t>(aIn.Width()) * 4;
  // An input 40 rows high is handled as bands of 16, 16 and 8 rows. Zero width skips the loop.
  for (int top = 0; rowBytes > 0 && top < aIn.Height(); top += kBandRows) {
    const int rows = std::min(kBandRows, aIn.Height() - top);
    uint8_t* band = out.Data() + static_cast<size_t>(top) * out.Stride();
    // Copied row by row because the two buffers may have different strides.
    for (int y = 0; y < rows; ++y)
      std::memcpy(band + static_cast<size_t>(y) * out.Stride(),
                  aIn.Data() + static_cast<size_t>(top + y) * aIn.Stride(), rowBytes);
    // The map covers only this band, so aConvert must treat pixels independently: it cannot see
    // the rows of neighbouring bands.
    TSVGMapData map(band, rows * out.Stride(), out.Stride(), out.Width(), rows, aColorSpace, aPremultiplied,
                    maReadWrite);
    aConvert(map);
  }
  // Assigned last, because aCopy may be the very object aIn refers to, as in RunOne; an earlier
  // assignment would replace the input while it is still being read.
  aCopy = out;
  return S_OK;
}

// A private copy of the input's pixels, straight.
HRESULT StraightCopy(const TD2D1Pixels& aIn, TD2D1Pixels& aCopy) {
  const HRESULT hr =
      ConvertedCopy(aIn, csSRGB, aIn.Premultiplied(), aCopy, [](TSVGMapData& aMap) { SVGUnPremultiply(aMap); });
  if (FAILED(hr)) return hr;
  // ConvertedCopy passed on the input's flag, which no longer fits the pixels.
  aCopy.SetPremultiplied(false);
  return S_OK;
}

// Runs a one-input kernel made by aMake(in map, out map, offset) over aRect.
template <class Make>
HRESULT RunOne(const TState& s, const TRect& r, TD2D1Pixels& out, bool aStraightInput, Make aMake) {
  TD2D1Pixels in;
  // The input may cover a different rectangle than r, so the kernel is given the offset between
  // the two and not a shared origin.
  if (HRESULT hr = s.InputPixels(0, &r, in); FAILED(hr)) return hr;
  if (aStraightInput) {
    // The conversion works on a copy that then replaces the local handle, so the pixels
    // InputPixels handed out are not changed.
    if (HRESULT hr = StraightCopy(in, in); FAILED(hr)) return hr;
  }
  // Takes the alpha mode of the input as the kernel sees it, so after StraightCopy the output
  // starts out marked straight.
  if (HRESULT hr = TD2D1Pixels::Create(r, in.Premultiplied(), out); FAILED(hr)) return hr;
  auto inMap = Wrap(in, maRead);
  auto outMap = Wrap(out, maWrite);
  aMake(*inMap, *outMap, Offset(r, in)).Execute();
  // The kernel wrote straight values, so the result is premultiplied again and its flag set to
  // match. Without aStraightInput the output simply keeps the input's mode.
  if (aStraightInput) {
    SVGPremultiply(*outMap);
    out.SetPremultiplied(true);
  }
  return S_OK;
}

// Runs aRun(in map, out map) over the input's own pixels.
template <class Run>
HRESULT RunInPlace(const TState& s, const TRect& r, TD2D1Pixels& out, Run aRun) {
  TD2D1Pixels in;
  if (HRESULT hr = s.InputPixels(0, &r, in); FAILED(hr)) return hr;
  // The output takes the input's rectangle and not r, so both maps share an origin and aRun needs
  // no offset. The caller finds the actual bounds in out.
  if (HRESULT hr = TD2D1Pixels::Create(in.Rect(), in.Premultiplied(), out); FAILED(hr)) return hr;
  auto inMap = Wrap(in, maRead);
  auto outMap = Wrap(out, maWrite);
  // Unlike RunOne, the kernel's own result is passed on, so a kernel that refuses its parameters
  // can fail the effect.
  return aRun(*inMap, *outMap);
}

D2D1_RECT_F Union(const D2D1_RECT_F& a, const D2D1_RECT_F& b) {
  // An empty rectangle adds nothing: {0, 0, 0, 0} joined with {10, 10, 20, 20} stays {10, 10, 20,
  // 20} instead of reaching back to 0. The negated comparisons make a NaN edge count as empty as
  // well.
  if (!(a.right > a.left) || !(a.bottom > a.top)) return b;
  if (!(b.right > b.left) || !(b.bottom > b.top)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Serves the blend and composite effects, whose result can be non-empty wherever either input is.
D2D1_RECT_F UnionOfInputs(const TState& s) { return Union(s.InputBounds(0), s.InputBounds(1)); }

// Two inputs: destination (input 0) and source (input 1), as the
// platform's composite effects take them; aMake(source map, destination
// map, out map, source offset, destination offset).
template <class Make>
HRESULT RunTwo(const TState& s, const TRect& r, TD2D1Pixels& out, Make aMake) {
  // The order changes on the way: input 0 is the destination, yet aMake gets the source map and
  // the source offset first.
  TD2D1Pixels destination, source;
  if (HRESULT hr = s.InputPixels(0, &r, destination); FAILED(hr)) return hr;
  if (HRESULT hr = s.InputPixels(1, &r, source); FAILED(hr)) return hr;
  // The output is marked premultiplied whatever the inputs are, since blending and compositing
  // work on premultiplied colour.
  if (HRESULT hr = TD2D1Pixels::Create(r, true, out); FAILED(hr)) return hr;
  auto d = Wrap(destination, maRead);
  auto src = Wrap(source, maRead);
  auto o = Wrap(out, maWrite);
  aMake(*src, *d, *o, Offset(r, source), Offset(r, destination)).Execute();
  return S_OK;
}

template <class T>
TD2D1EffectProperty Prop(uint32_t aIndex, D2D1_PROPERTY_TYPE aType, const T& aDefault, uint32_t aMax = UINT32_MAX) {
  // aMax is the largest value allowed, itself included; the default sets no limit.
  return D2D1Property(aIndex, aType, aDefault, aMax);
}
TD2D1EffectProperty FloatProp(uint32_t aIndex, float aDefault) {
  return Prop(aIndex, D2D1_PROPERTY_TYPE_FLOAT, aDefault);
}
TD2D1EffectProperty BoolProp(uint32_t aIndex, bool aDefault) {
  // Stored as a 32-bit integer, the size of a Windows BOOL, with 1 as its largest value.
  return Prop(aIndex, D2D1_PROPERTY_TYPE_BOOL, int32_t{aDefault}, 1);
}
TD2D1EffectProperty EnumProp(uint32_t aIndex, uint32_t aDefault, uint32_t aMax) {
  return Prop(aIndex, D2D1_PROPERTY_TYPE_ENUM, aDefault, aMax);
}
TD2D1EffectProperty BlobProp(uint32_t aIndex) {
  // A blob has no fixed size, so it gets no default value here, unlike the properties made by
  // Prop.
  TD2D1EffectProperty p;
  p.Index = aIndex;
  p.Type = D2D1_PROPERTY_TYPE_BLOB;
  return p;
}

using TCompute = std::function<HRESULT(const TState&, const TRect&, TD2D1Pixels&)>;

// One-input classes leave aBounds null. Those with two inputs or with none pass their own
// function, as no single input tells how far their output reaches.
void Register(D2D1_EFFECT_CLSID aId, uint32_t aInputs, std::vector<TD2D1EffectProperty> aProperties,
              TCompute aCompute, std::function<D2D1_RECT_F(const TState&)> aBounds = nullptr) {
  auto c = std::make_shared<TD2D1EffectClass>();
  c->InputCount = aInputs;
  c->Properties = std::move(aProperties);
  c->Compute = std::move(aCompute);
  c->Bounds = std::move(aBounds);
  RegisterEffectClass(aId, std::move(c));
}

// Conversions.

HRESULT Convert(const TState& s, const TRect& r, TD2D1Pixels& out, bool aPremultiply) {
  TD2D1Pixels in;
  if (HRESULT hr = s.InputPixels(0, &r, in); FAILED(hr)) return hr;
  // The band maps carry the input's own alpha flag as their label; the direction of the conversion
  // comes from aPremultiply alone.
  const HRESULT hr = ConvertedCopy(in, csSRGB, in.Premultiplied(), out, [aPremultiply](TSVGMapData& aMap) {
    if (aPremultiply)
      SVGPremultiply(aMap);
    else
      SVGUnPremultiply(aMap);
  });
  if (FAILED(hr)) return hr;
  // ConvertedCopy kept the input's flag, so it is set here to the mode just produced.
  out.SetPremultiplied(aPremultiply);
  return S_OK;
}

TSVGColorSpace SpaceOf(ID2D1ColorContext* aContext) {
  // scRGB is the linear space. A missing context and every other space count as sRGB, so an effect
  // with neither context set converts nothing.
  return aContext && aContext->GetColorSpace() == D2D1_COLOR_SPACE_SCRGB ? csLinear : csSRGB;
}

void RegisterConversions() {
  Register(CLSID_D2D1Premultiply, 1, {},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) { return Convert(s, r, out, true); });
  Register(CLSID_D2D1UnPremultiply, 1, {},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) { return Convert(s, r, out, false); });
  TD2D1EffectProperty source, dest;
  source.Index = D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT;
  source.Type = D2D1_PROPERTY_TYPE_COLOR_CONTEXT;
  dest.Index = D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT;
  dest.Type = D2D1_PROPERTY_TYPE_COLOR_CONTEXT;
  Register(CLSID_D2D1ColorManagement, 1,
           {source, dest,
            EnumProp(D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE, D2D1_COLORMANAGEMENT_ALPHA_MODE_PREMULTIPLIED, 2)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             TD2D1Pixels in;
             if (HRESULT hr = s.InputPixels(0, &r, in); FAILED(hr)) return hr;
             const TSVGColorSpace from = SpaceOf(s.ColorContext(D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT));
             const TSVGColorSpace to = SpaceOf(s.ColorContext(D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT));
             // Equal spaces pass the input on as it is, which saves a copy and the rounding of a
             // conversion there and back.
             if (from == to) {
               out = in;
               return S_OK;
             }
             // Premultiplied pixels are converted on straight values
             // and premultiplied again, in one pass.
             const bool premultiplied =
                 s.Get<uint32_t>(D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE) != D2D1_COLORMANAGEMENT_ALPHA_MODE_STRAIGHT;
             // The band maps are labelled with the source space and alpha mode, which is how
             // Convert learns what it converts from.
             return ConvertedCopy(in, from, premultiplied, out,
                                  [to, premultiplied](TSVGMapData& aMap) { aMap.Convert(to, premultiplied); });
           });
}

// Colour.

TSVGNumberArray ColorMatrixOf(const TState& s) {
  // The 5 x 4 form holds a column per output channel; the kernel takes
  // rows R, G, B, A of four factors and an offset.
  const auto m = s.Get<D2D_MATRIX_5X4_F>(D2D1_COLORMATRIX_PROP_COLOR_MATRIX);
  TSVGNumberArray values(20);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 5; ++col) values[static_cast<size_t>(row * 5 + col)] = m.m[col][row];
  return values;
}

void RegisterColor() {
  D2D_MATRIX_5X4_F identity;
  // Ones on the diagonal make the default matrix leave colours and alpha as they are. The fifth
  // row, the offsets, is not touched.
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
  Register(CLSID_D2D1ColorMatrix, 1,
           {Prop(D2D1_COLORMATRIX_PROP_COLOR_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_5X4, identity),
            EnumProp(D2D1_COLORMATRIX_PROP_ALPHA_MODE, D2D1_COLORMATRIX_ALPHA_MODE_PREMULTIPLIED, 2),
            BoolProp(D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, false)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             // Only this mode has RunOne unpremultiply before and premultiply after the kernel. In
             // the other mode the factors apply to the stored bytes, so premultiplied colour is
             // weighted as it is.
             const bool straight =
                 s.Get<uint32_t>(D2D1_COLORMATRIX_PROP_ALPHA_MODE) == D2D1_COLORMATRIX_ALPHA_MODE_PREMULTIPLIED;
             const TSVGNumberArray matrix = ColorMatrixOf(s);
             // Capturing by reference is enough here, since RunOne runs the kernel before it
             // returns and matrix lives until then.
             return RunOne(s, r, out, straight, [&](const TSVGMapData& in, TSVGMapData& o, TPoint p) {
               return render::TSVGFilterColorMatrix(in, matrix, p, o);
             });
           });
  // Runs on the stored bytes, as do the saturation and luminance effects below: the false argument
  // keeps RunOne from unpremultiplying.
  Register(CLSID_D2D1HueRotation, 1, {FloatProp(D2D1_HUEROTATION_PROP_ANGLE, 0)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             const double angle = s.Get<float>(D2D1_HUEROTATION_PROP_ANGLE);
             return RunOne(s, r, out, false, [&](const TSVGMapData& in, TSVGMapData& o, TPoint p) {
               return render::TSVGFilterHueRotate(in, angle, p, o);
             });
           });
  Register(CLSID_D2D1Saturation, 1, {FloatProp(D2D1_SATURATION_PROP_SATURATION, 0.5f)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             const double saturation = s.Get<float>(D2D1_SATURATION_PROP_SATURATION);
             return RunOne(s, r, out, false, [&](const TSVGMapData& in, TSVGMapData& o, TPoint p) {
               return render::TSVGFilterSaturate(in, saturation, p, o);
             });
           });
  // The luminance of the colour as given: premultiplied colour gives its
  // luminance times alpha.
  Register(CLSID_D2D1LuminanceToAlpha, 1, {}, [](const TState& s, const TRect& r, TD2D1Pixels& out) {
    return RunOne(s, r, out, false, [&](const TSVGMapData& in, TSVGMapData& o, TPoint p) {
      return render::TSVGFilterLuminanceToAlpha(in, p, o);
    });
  });
}

// Transfers: per channel R, G, B, A a table built by the software table
// builders (a disabled channel is the identity), applied in one pass.

using TTableBuilder = std::function<void(const TState&, int aChannel, TSVGPixelConvTable&)>;

// The four transfer effects differ only in where a channel's disable flag lies and in how its
// table is built, so those two are passed in and the rest is shared.
void RegisterTransfer(D2D1_EFFECT_CLSID aId, std::vector<TD2D1EffectProperty> aProperties,
                      std::function<uint32_t(int aChannel)> aDisableIndex, TTableBuilder aBuild) {
  Register(aId, 1, std::move(aProperties),
           [aDisableIndex, aBuild](const TState& s, const TRect& r, TD2D1Pixels& out) {
             // The tables are rebuilt on each run from the effect's current properties, so a
             // changed property takes effect at the next one.
             TSVGPixelConvTable tables[4];
             for (int c = 0; c < 4; ++c) {
               if (s.Bool(aDisableIndex(c)))
                 render::SVGCompTransTableInitIdentity(tables[c]);
               else
                 aBuild(s, c, tables[c]);
             }
             // The tables go over in the order alpha, blue, green, red, the reverse of the R, G,
             // B, A order in which the loop built them.
             return RunOne(s, r, out, false, [&](const TSVGMapData& in, TSVGMapData& o, TPoint p) {
               // One step of a chain the context starts by clearing the
               // colour of pixels without alpha: an earlier step may have
               // written colour to them that the next must keep.
               return render::TSVGFilterCompTrans(in, tables[3], tables[2], tables[1], tables[0], p, o, false);
             });
           });
}

// Widens the stored floats to the engine's number array. The convolution effect reads its kernel
// matrix through this as well.
TSVGNumberArray TableOf(const TState& s, uint32_t aIndex) {
  const std::vector<float> values = s.Floats(aIndex);
  return TSVGNumberArray(values.begin(), values.end());
}

void RegisterTransfers() {
  std::vector<TD2D1EffectProperty> tableProps;
  // Each channel owns two neighbouring indices, the table at 2c and its disable flag at 2c + 1;
  // blue, channel 2, has 4 and 5. The builders below rely on this layout.
  for (uint32_t c = 0; c < 4; ++c) {
    tableProps.push_back(BlobProp(2 * c));
    tableProps.push_back(BoolProp(2 * c + 1, false));
  }
  tableProps.push_back(BoolProp(D2D1_TABLETRANSFER_PROP_CLAMP_OUTPUT, false));
  const auto tableDisable = [](int c) { return static_cast<uint32_t>(2 * c + 1); };
  RegisterTransfer(CLSID_D2D1TableTransfer, tableProps, tableDisable,
                   [](const TState& s, int c, TSVGPixelConvTable& t) {
                     render::SVGCompTransTableInitTable(t, TableOf(s, static_cast<uint32_t>(2 * c)));
                   });
  // Discrete transfer shares the property list and the flag positions of table transfer; only the
  // table builder differs.
  RegisterTransfer(CLSID_D2D1DiscreteTransfer, tableProps, tableDisable,
                   [](const TState& s, int c, TSVGPixelConvTable& t) {
                     render::SVGCompTransTableInitDiscrete(t, TableOf(s, static_cast<uint32_t>(2 * c)));
                   });

  std::vector<TD2D1EffectProperty> gammaProps;
  // Four indices per channel: amplitude, exponent, offset and the disable flag. Green, channel 1,
  // has 4 to 7. The defaults 1, 1 and 0 give 1 x C^1 + 0, which is the identity.
  for (uint32_t c = 0; c < 4; ++c) {
    gammaProps.push_back(FloatProp(4 * c, 1));
    gammaProps.push_back(FloatProp(4 * c + 1, 1));
    gammaProps.push_back(FloatProp(4 * c + 2, 0));
    gammaProps.push_back(BoolProp(4 * c + 3, false));
  }
  gammaProps.push_back(BoolProp(D2D1_GAMMATRANSFER_PROP_CLAMP_OUTPUT, false));
  RegisterTransfer(CLSID_D2D1GammaTransfer, gammaProps, [](int c) { return static_cast<uint32_t>(4 * c + 3); },
                   [](const TState& s, int c, TSVGPixelConvTable& t) {
                     const uint32_t i = static_cast<uint32_t>(4 * c);
                     render::SVGCompTransTableInitGamma(t, s.Get<float>(i), s.Get<float>(i + 1), s.Get<float>(i + 2));
                   });

  std::vector<TD2D1EffectProperty> linearProps;
  // Three indices per channel: intercept, slope and the disable flag. The defaults 0 and 1 leave
  // the channel unchanged.
  for (uint32_t c = 0; c < 4; ++c) {
    linearProps.push_back(FloatProp(3 * c, 0));
    linearProps.push_back(FloatProp(3 * c + 1, 1));
    linearProps.push_back(BoolProp(3 * c + 2, false));
  }
  linearProps.push_back(BoolProp(D2D1_LINEARTRANSFER_PROP_CLAMP_OUTPUT, false));
  RegisterTransfer(CLSID_D2D1LinearTransfer, linearProps, [](int c) { return static_cast<uint32_t>(3 * c + 2); },
                   [](const TState& s, int c, TSVGPixelConvTable& t) {
                     const uint32_t i = static_cast<uint32_t>(3 * c);
                     // The properties hold the intercept before the slope while the table builder
                     // takes the slope first, hence i + 1 ahead of i.
                     render::SVGCompTransTableInitLinear(t, s.Get<float>(i + 1), s.Get<float>(i));
                   });
}

// Two inputs.

TSVGBlendMode BlendModeOf(uint32_t aMode) {
  switch (aMode) {
    case D2D1_BLEND_MODE_MULTIPLY: return bmMultiply;
    case D2D1_BLEND_MODE_SCREEN: return bmScreen;
    case D2D1_BLEND_MODE_DARKEN: return bmDarken;
    case D2D1_BLEND_MODE_LIGHTEN: return bmLighten;
    case D2D1_BLEND_MODE_COLOR_BURN: return bmColorBurn;
    case D2D1_BLEND_MODE_COLOR_DODGE: return bmColorDodge;
    case D2D1_BLEND_MODE_OVERLAY: return bmOverlay;
    case D2D1_BLEND_MODE_SOFT_LIGHT: return bmSoftLight;
    case D2D1_BLEND_MODE_HARD_LIGHT: return bmHardLight;
    case D2D1_BLEND_MODE_DIFFERENCE: return bmDifference;
    case D2D1_BLEND_MODE_EXCLUSION: return bmExclusion;
    case D2D1_BLEND_MODE_HUE: return bmHue;
    case D2D1_BLEND_MODE_SATURATION: return bmSaturation;
    case D2D1_BLEND_MODE_COLOR: return bmColor;
    case D2D1_BLEND_MODE_LUMINOSITY: return bmLuminosity;
    // Modes the engine has no counterpart for, such as linear burn, end up as a normal blend and
    // raise no error.
    default: return bmNormal;
  }
}

bool CompositeOperatorOf(uint32_t aMode, TSVGCompositeOperator& aOperator) {
  switch (aMode) {
    case D2D1_COMPOSITE_MODE_SOURCE_OVER: aOperator = coOver; return true;
    case D2D1_COMPOSITE_MODE_SOURCE_IN: aOperator = coIn; return true;
    case D2D1_COMPOSITE_MODE_SOURCE_OUT: aOperator = coOut; return true;
    case D2D1_COMPOSITE_MODE_SOURCE_ATOP: aOperator = coTop; return true;
    case D2D1_COMPOSITE_MODE_XOR: aOperator = coXor; return true;
    case D2D1_COMPOSITE_MODE_PLUS: aOperator = coLighter; return true;
    // Modes that are not listed, such as destination over, are refused and leave aOperator
    // untouched; the composite effect then fails with E_NOTIMPL. This differs from BlendModeOf,
    // which falls back to a default.
    default: return false;
  }
}

void RegisterTwoInputs() {
  Register(
      CLSID_D2D1Blend, 2, {EnumProp(D2D1_BLEND_PROP_MODE, D2D1_BLEND_MODE_MULTIPLY, D2D1_BLEND_MODE_LUMINOSITY)},
      [](const TState& s, const TRect& r, TD2D1Pixels& out) {
        const TSVGBlendMode mode = BlendModeOf(s.Get<uint32_t>(D2D1_BLEND_PROP_MODE));
        return RunTwo(s, r, out,
                      [&](const TSVGMapData& src, const TSVGMapData& dst, TSVGMapData& o, TPoint ps, TPoint pd) {
                        return render::TSVGFilterBlend(src, dst, mode, ps, pd, o);
                      });
      },
      UnionOfInputs);
  Register(
      CLSID_D2D1Composite, 2, {EnumProp(D2D1_COMPOSITE_PROP_MODE, D2D1_COMPOSITE_MODE_SOURCE_OVER, 12)},
      [](const TState& s, const TRect& r, TD2D1Pixels& out) {
        TSVGCompositeOperator op = coOver;
        if (!CompositeOperatorOf(s.Get<uint32_t>(D2D1_COMPOSITE_PROP_MODE), op)) return E_NOTIMPL;
        // The four zeros are the arithmetic coefficients, which these operators do not use.
        return RunTwo(s, r, out,
                      [&](const TSVGMapData& src, const TSVGMapData& dst, TSVGMapData& o, TPoint ps, TPoint pd) {
                        return render::TSVGFilterComposite(src, dst, op, 0, 0, 0, 0, ps, pd, o);
                      });
      },
      UnionOfInputs);
  // Coefficients (C1, C2, C3, C4): C1 x destination x source + C2 x
  // destination + C3 x source + C4, destination at input 0.
  Register(
      CLSID_D2D1ArithmeticComposite, 2,
      {Prop(D2D1_ARITHMETICCOMPOSITE_PROP_COEFFICIENTS, D2D1_PROPERTY_TYPE_VECTOR4, D2D_VECTOR_4F{1, 0, 0, 0}),
       BoolProp(D2D1_ARITHMETICCOMPOSITE_PROP_CLAMP_OUTPUT, false)},
      [](const TState& s, const TRect& r, TD2D1Pixels& out) {
        // The kernel expects the source's factor before the destination's, while the effect stores
        // them the other way round, so y and z change places. Coefficients (0, 0.25, 0.75, 0) mean
        // a quarter of the destination plus three quarters of the source, and reach the kernel as
        // 0, 0.75, 0.25, 0.
        const auto k = s.Get<D2D_VECTOR_4F>(D2D1_ARITHMETICCOMPOSITE_PROP_COEFFICIENTS);
        return RunTwo(s, r, out,
                      [&](const TSVGMapData& src, const TSVGMapData& dst, TSVGMapData& o, TPoint ps, TPoint pd) {
                        return render::TSVGFilterComposite(src, dst, coArithmetic, k.x, k.z, k.y, k.w, ps, pd, o);
                      });
      },
      UnionOfInputs);
  // The image at input 0, the displacement map (straight, linear) at 1;
  // the output covers the map.
  Register(
      CLSID_D2D1DisplacementMap, 2,
      {FloatProp(D2D1_DISPLACEMENTMAP_PROP_SCALE, 0),
       EnumProp(D2D1_DISPLACEMENTMAP_PROP_X_CHANNEL_SELECT, D2D1_CHANNEL_SELECTOR_A, 3),
       EnumProp(D2D1_DISPLACEMENTMAP_PROP_Y_CHANNEL_SELECT, D2D1_CHANNEL_SELECTOR_A, 3)},
      [](const TState& s, const TRect& r, TD2D1Pixels& out) {
        // D2D1_CHANNEL_SELECTOR R, G, B, A to the engine's byte order.
        static constexpr TSVGColorComponent kChannels[4] = {ccRed, ccGreen, ccBlue, ccAlpha};
        // The mask with 3 keeps the index inside the four entries whatever value is stored.
        const TSVGColorComponent x = kChannels[s.Get<uint32_t>(D2D1_DISPLACEMENTMAP_PROP_X_CHANNEL_SELECT) & 3];
        const TSVGColorComponent y = kChannels[s.Get<uint32_t>(D2D1_DISPLACEMENTMAP_PROP_Y_CHANNEL_SELECT) & 3];
        const double scale = s.Get<float>(D2D1_DISPLACEMENTMAP_PROP_SCALE);
        TD2D1Pixels image, map;
        if (HRESULT hr = s.InputPixels(0, &r, image); FAILED(hr)) return hr;
        if (HRESULT hr = s.InputPixels(1, &r, map); FAILED(hr)) return hr;
        // The alpha mode follows the image, whose pixels are moved; the map only says by how much.
        if (HRESULT hr = TD2D1Pixels::Create(r, image.Premultiplied(), out); FAILED(hr)) return hr;
        auto imageMap = Wrap(image, maRead);
        auto mapMap = Wrap(map, maRead);
        auto o = Wrap(out, maWrite);
        // The order of arguments matters and the compiler would not notice a swap: the y channel
        // comes before the x channel, and the map's offset before the image's.
        render::TSVGFilterPixelShift(*imageMap, y, x, scale, Offset(r, map), Offset(r, image), *mapMap, *o).Execute();
        return S_OK;
      },
      [](const TState& s) { return s.InputBounds(1); });
}

// Neighbourhoods.

// Gaussian blur of one deviation along x and y (aAlongX, aAlongY).
HRESULT Blur(const TState& s, const TRect& r, TD2D1Pixels& out, double aX, double aY) {
  TD2D1Pixels in, source;
  if (HRESULT hr = s.InputPixels(0, &r, in); FAILED(hr)) return hr;
  // The blur may use its source as scratch space.
  if (HRESULT hr = D2D1CopyPixels(in, in.Rect(), source); FAILED(hr)) return hr;
  // As in RunInPlace, the output covers the input's rectangle and not r, so that the blur can read
  // neighbours beyond the requested pixels.
  if (HRESULT hr = TD2D1Pixels::Create(in.Rect(), in.Premultiplied(), out); FAILED(hr)) return hr;
  // Both temporary maps live until the end of this statement, which covers the whole call. The
  // source is mapped for writing too, because of its use as scratch space.
  render::SVGGaussianBlur4(*Wrap(source, maReadWrite), *Wrap(out, maWrite), aX, aY);
  return S_OK;
}

void RegisterNeighbourhoods() {
  Register(CLSID_D2D1GaussianBlur, 1,
           {FloatProp(D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, 3),
            EnumProp(D2D1_GAUSSIANBLUR_PROP_OPTIMIZATION, D2D1_GAUSSIANBLUR_OPTIMIZATION_BALANCED, 2),
            EnumProp(D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_SOFT, 1)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             const double d = s.Get<float>(D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION);
             return Blur(s, r, out, d, d);
           });
  // Along the x axis (0 degrees) or the y axis (90 degrees); other angles
  // are not supported.
  Register(CLSID_D2D1DirectionalBlur, 1,
           {FloatProp(D2D1_DIRECTIONALBLUR_PROP_STANDARD_DEVIATION, 3), FloatProp(D2D1_DIRECTIONALBLUR_PROP_ANGLE, 0),
            EnumProp(D2D1_DIRECTIONALBLUR_PROP_OPTIMIZATION, D2D1_GAUSSIANBLUR_OPTIMIZATION_BALANCED, 2),
            EnumProp(D2D1_DIRECTIONALBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_SOFT, 1)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             const double d = s.Get<float>(D2D1_DIRECTIONALBLUR_PROP_STANDARD_DEVIATION);
             // The sign and half turns make no difference to a symmetric blur, so they are
             // removed: -90 and 270 both become 90, and 180 becomes 0.
             const double angle = std::fmod(std::fabs(s.Get<float>(D2D1_DIRECTIONALBLUR_PROP_ANGLE)), 180.0);
             // The other axis gets a deviation of 0. The comparisons are exact, so 89.9 degrees,
             // or a NaN angle, falls through to E_NOTIMPL.
             if (angle == 0) return Blur(s, r, out, d, 0);
             if (angle == 90) return Blur(s, r, out, 0, d);
             return E_NOTIMPL;
           });
  // The window is width x height pixels centred on each pixel (odd sizes;
  // an even size counts as the odd size below it).
  Register(CLSID_D2D1Morphology, 1,
           {EnumProp(D2D1_MORPHOLOGY_PROP_MODE, D2D1_MORPHOLOGY_MODE_ERODE, 1),
            Prop(D2D1_MORPHOLOGY_PROP_WIDTH, D2D1_PROPERTY_TYPE_UINT32, uint32_t{1}),
            Prop(D2D1_MORPHOLOGY_PROP_HEIGHT, D2D1_PROPERTY_TYPE_UINT32, uint32_t{1})},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             const bool dilate = s.Get<uint32_t>(D2D1_MORPHOLOGY_PROP_MODE) == D2D1_MORPHOLOGY_MODE_DILATE;
             // Turns a window size into a radius: 5 gives 2, 4 gives 1, and both 1 and 0 give 0.
             // The radius is capped at the image's size, where the window already spans the whole
             // image from any pixel; this also keeps the cast to int in range.
             const auto radius = [&](uint32_t i, int aSize) {
               return static_cast<int>(std::min<uint32_t>((std::max<uint32_t>(s.Get<uint32_t>(i), 1) - 1) / 2,
                                                          static_cast<uint32_t>(std::max(aSize, 1))));
             };
             return RunInPlace(s, r, out, [&](const TSVGMapData& in, TSVGMapData& o) {
               const int rx = radius(D2D1_MORPHOLOGY_PROP_WIDTH, in.GetWidth());
               const int ry = radius(D2D1_MORPHOLOGY_PROP_HEIGHT, in.GetHeight());
               // A zero radius on either axis turns the whole operation into a copy: a window 5
               // wide and 1 high gives radii 2 and 0 and leaves the image as it was.
               if (rx < 1 || ry < 1)
                 render::TSVGFilterCopy(in, TPoint{0, 0}, o).Execute();
               else
                 render::SVGMorphology(in, o, dilate, rx, ry);
               return S_OK;
             });
           });
  Register(CLSID_D2D1ConvolveMatrix, 1,
           {FloatProp(D2D1_CONVOLVEMATRIX_PROP_KERNEL_UNIT_LENGTH, 1),
            EnumProp(D2D1_CONVOLVEMATRIX_PROP_SCALE_MODE, 1, 5),
            Prop(D2D1_CONVOLVEMATRIX_PROP_KERNEL_SIZE_X, D2D1_PROPERTY_TYPE_UINT32, uint32_t{3}),
            Prop(D2D1_CONVOLVEMATRIX_PROP_KERNEL_SIZE_Y, D2D1_PROPERTY_TYPE_UINT32, uint32_t{3}),
            BlobProp(D2D1_CONVOLVEMATRIX_PROP_KERNEL_MATRIX), FloatProp(D2D1_CONVOLVEMATRIX_PROP_DIVISOR, 1),
            FloatProp(D2D1_CONVOLVEMATRIX_PROP_BIAS, 0),
            Prop(D2D1_CONVOLVEMATRIX_PROP_KERNEL_OFFSET, D2D1_PROPERTY_TYPE_VECTOR2, D2D_VECTOR_2F{}),
            BoolProp(D2D1_CONVOLVEMATRIX_PROP_PRESERVE_ALPHA, false),
            EnumProp(D2D1_CONVOLVEMATRIX_PROP_BORDER_MODE, D2D1_CONVOLVEMATRIX_BORDER_MODE_SOFT, 2),
            BoolProp(D2D1_CONVOLVEMATRIX_PROP_CLAMP_OUTPUT, false)},
           [](const TState& s, const TRect& r, TD2D1Pixels& out) {
             // The cap keeps the later casts to int positive, however large the stored size is.
             const uint32_t sx = std::min<uint32_t>(s.Get<uint32_t>(D2D1_CONVOLVEMATRIX_PROP_KERNEL_SIZE_X), 1u << 16);
             const uint32_t sy = std::min<uint32_t>(s.Get<uint32_t>(D2D1_CONVOLVEMATRIX_PROP_KERNEL_SIZE_Y), 1u << 16);
             const auto offset = s.Get<D2D_VECTOR_2F>(D2D1_CONVOLVEMATRIX_PROP_KERNEL_OFFSET);
             // Converts an offset from the kernel's centre into an index counted from its first
             // entry. For size 3 the integer division gives 1, so offset 0 means index 1, the
             // middle, and offset -1 means index 0.
             const auto target = [](float aOffset, uint32_t aSize) {
               const double t = std::nearbyint(static_cast<double>(aOffset)) + aSize / 2;
               // The clamp comes before the cast, because converting an out-of-range or NaN value
               // to int is undefined. NaN, like anything before the first entry, becomes -1.
               return static_cast<int>(std::clamp(std::isnan(t) ? -1.0 : t, -1.0, 1e9));
             };
             // emNone stands for the soft border and for every mode not listed below.
             TSVGEdgeMode edge = emNone;
             switch (s.Get<uint32_t>(D2D1_CONVOLVEMATRIX_PROP_BORDER_MODE)) {
               case D2D1_CONVOLVEMATRIX_BORDER_MODE_HARD: edge = emDuplicate; break;
               case D2D1_CONVOLVEMATRIX_BORDER_MODE_WRAP: edge = emWrap; break;
               default: break;
             }
             const TSVGNumberArray kernel = TableOf(s, D2D1_CONVOLVEMATRIX_PROP_KERNEL_MATRIX);
             return RunInPlace(s, r, out, [&](const TSVGMapData& in, TSVGMapData& o) {
               // Vertical values precede horizontal ones in this constructor: target y before
               // target x, and the row count sy before the column count sx.
               render::TSVGFilterConvolveMatrix k(in, s.Bool(D2D1_CONVOLVEMATRIX_PROP_PRESERVE_ALPHA), edge,
                                                  target(offset.y, sy), target(offset.x, sx),
                                                  s.Get<float>(D2D1_CONVOLVEMATRIX_PROP_BIAS),
                                                  s.Get<float>(D2D1_CONVOLVEMATRIX_PROP_DIVISOR),
                                                  static_cast<int>(sy), static_cast<int>(sx), kernel, o);
               // Asked before Execute, so that a kernel whose parameters do not fit together fails
               // the effect with E_INVALIDARG and is never run.
               if (!k.CanRun()) return E_INVALIDARG;
               k.Execute();
               return S_OK;
             });
           });
}

// Lighting: colours are (r, g, b) in 0..1.

TAlphaColor LightColor(const TState& s, uint32_t aIndex) {
  const auto v = s.Get<D2D_VECTOR_3F>(aIndex);
  const auto byte = [](float c) {
    // NaN is replaced first, as std::clamp would let it through. A value of 0.5 gives 127.5, which
    // rounds to 128.
    return static_cast<uint32_t>(std::lround(std::clamp(std::isnan(c) ? 0.0f : c, 0.0f, 1.0f) * 255));
  };
  // The alpha byte is always full, so the light is opaque: (1, 0.5, 0) becomes 0xFFFF8000.
  return 0xFF000000u | byte(v.x) << 16 | byte(v.y) << 8 | byte(v.z);
}

TSVGPoint3D Point3D(const TState& s, uint32_t aIndex) {
  // The stored coordinates are passed on unscaled and unshifted, for light positions as well as
  // for the points that spot lights aim at.
  const auto v = s.Get<D2D_VECTOR_3F>(aIndex);
  return {v.x, v.y, v.z};
}

TD2D1EffectProperty ColorProp(uint32_t aIndex) {
  return Prop(aIndex, D2D1_PROPERTY_TYPE_VECTOR3, D2D_VECTOR_3F{1, 1, 1});
}
TD2D1EffectProperty VectorProp(uint32_t aIndex) {
  return Prop(aIndex, D2D1_PROPERTY_TYPE_VECTOR3, D2D_VECTOR_3F{});
}

template <class Run>
TCompute Lighting(Run aRun) {
  // aRun is copied into the closure, because the returned function is kept by the effect class
  // long after this call has ended.
  return [aRun](const TState& s, const TRect& r, TD2D1Pixels& out) {
    return RunInPlace(s, r, out, [&](const TSVGMapData& in, TSVGMapData& o) {
      aRun(s, in, o);
      // The lighting kernels report no result, so a failure can only come from RunInPlace getting
      // or creating pixels.
      return S_OK;
    });
  };
}

// Six classes, one per pairing of a distant, point or spot light with diffuse or specular
// reflection. Each lambda fetches its properties by name, since the kernels take them in another
// order than the effects list them.
void RegisterLighting() {
  Register(CLSID_D2D1DistantDiffuse, 1,
           {FloatProp(D2D1_DISTANTDIFFUSE_PROP_AZIMUTH, 0), FloatProp(D2D1_DISTANTDIFFUSE_PROP_ELEVATION, 0),
            FloatProp(D2D1_DISTANTDIFFUSE_PROP_DIFFUSE_CONSTANT, 1), FloatProp(D2D1_DISTANTDIFFUSE_PROP_SURFACE_SCALE, 1),
            ColorProp(D2D1_DISTANTDIFFUSE_PROP_COLOR)},
           Lighting([](const TState& s, const TSVGMapData& in, TSVGMapData& o) {
             // The diffuse constant comes first, ahead of the light's two angles. All of these are
             // plain floats, so a swapped pair would compile without complaint.
             render::TSVGFilterDiffuseDistant(in, s.Get<float>(D2D1_DISTANTDIFFUSE_PROP_DIFFUSE_CONSTANT),
                                              s.Get<float>(D2D1_DISTANTDIFFUSE_PROP_AZIMUTH),
                                              s.Get<float>(D2D1_DISTANTDIFFUSE_PROP_ELEVATION),
                                              LightColor(s, D2D1_DISTANTDIFFUSE_PROP_COLOR),
                                              s.Get<float>(D2D1_DISTANTDIFFUSE_PROP_SURFACE_SCALE), o)
                 .Execute();
           }));
  Register(CLSID_D2D1DistantSpecular, 1,
           {FloatProp(D2D1_DISTANTSPECULAR_PROP_AZIMUTH, 0), FloatProp(D2D1_DISTANTSPECULAR_PROP_ELEVATION, 0),
            FloatProp(D2D1_DISTANTSPECULAR_PROP_SPECULAR_EXPONENT, 1),
            FloatProp(D2D1_DISTANTSPECULAR_PROP_SPECULAR_CONSTANT, 1),
            FloatProp(D2D1_DISTANTSPECULAR_PROP_SURFACE_SCALE, 1), ColorProp(D2D1_DISTANTSPECULAR_PROP_COLOR)},
           Lighting([](const TState& s, const TSVGMapData& in, TSVGMapData& o) {
             // Specular kernels take the constant and then the exponent, the reverse of the order
             // in the property list above.
             render::TSVGFilterSpecularDistant(in, s.Get<float>(D2D1_DISTANTSPECULAR_PROP_SPECULAR_CONSTANT),
                                               s.Get<float>(D2D1_DISTANTSPECULAR_PROP_SPECULAR_EXPONENT),
                                               s.Get<float>(D2D1_DISTANTSPECULAR_PROP_AZIMUTH),
                                               s.Get<float>(D2D1_DISTANTSPECULAR_PROP_ELEVATION),
                                               LightColor(s, D2D1_DISTANTSPECULAR_PROP_COLOR),
                                               s.Get<float>(D2D1_DISTANTSPECULAR_PROP_SURFACE_SCALE), o)
                 .Execute();
           }));
  Register(CLSID_D2D1PointDiffuse, 1,
           {VectorProp(D2D1_POINTDIFFUSE_PROP_LIGHT_POSITION), FloatProp(D2D1_POINTDIFFUSE_PROP_DIFFUSE_CONSTANT, 1),
            FloatProp(D2D1_POINTDIFFUSE_PROP_SURFACE_SCALE, 1), ColorProp(D2D1_POINTDIFFUSE_PROP_COLOR)},
           Lighting([](const TState& s, const TSVGMapData& in, TSVGMapData& o) {
             // A point light is given by a position alone, which stands where the distant light
             // has azimuth and elevation.
             render::TSVGFilterDiffusePoint(in, s.Get<float>(D2D1_POINTDIFFUSE_PROP_DIFFUSE_CONSTANT),
                                            Point3D(s, D2D1_POINTDIFFUSE_PROP_LIGHT_POSITION),
                                            LightColor(s, D2D1_POINTDIFFUSE_PROP_COLOR),
                                            s.Get<float>(D2D1_POINTDIFFUSE_PROP_SURFACE_SCALE), o)
                 .Execute();
           }));
  Register(CLSID_D2D1PointSpecular, 1,
           {VectorProp(D2D1_POINTSPECULAR_PROP_LIGHT_POSITION), FloatProp(D2D1_POINTSPECULAR_PROP_SPECULAR_EXPONENT, 1),
            FloatProp(D2D1_POINTSPECULAR_PROP_SPECULAR_CONSTANT, 1), FloatProp(D2D1_POINTSPECULAR_PROP_SURFACE_SCALE, 1),
            ColorProp(D2D1_POINTSPECULAR_PROP_COLOR)},
           Lighting([](const TState& s, const TSVGMapData& in, TSVGMapData& o) {
             render::TSVGFilterSpecularPoint(in, s.Get<float>(D2D1_POINTSPECULAR_PROP_SPECULAR_CONSTANT),
                                             s.Get<float>(D2D1_POINTSPECULAR_PROP_SPECULAR_EXPONENT),
                                             Point3D(s, D2D1_POINTSPECULAR_PROP_LIGHT_POSITION),
                                             LightColor(s, D2D1_POINTSPECULAR_PROP_COLOR),
                                             s.Get<float>(D2D1_POINTSPECULAR_PROP_SURFACE_SCALE), o)
                 .Execute();
           }));
  // Reads the whole cone from four consecutive properties: position, the point aimed at, focus and
  // limiting angle. Both spot effects have them in this order, so the index of the position is
  // enough; a property inserted between them would shift the rest.
  const auto spot = [](const TState& s, uint32_t aPosition) {
    return render::TSVGSpotCone{Point3D(s, aPosition), Point3D(s, aPosition + 1), s.Get<float>(aPosition + 2),
                                s.Get<float>(aPosition + 3)};
  };
  Register(CLSID_D2D1SpotDiffuse, 1,
           {VectorProp(D2D1_SPOTDIFFUSE_PROP_LIGHT_POSITION), VectorProp(D2D1_SPOTDIFFUSE_PROP_POINTS_AT),
            FloatProp(D2D1_SPOTDIFFUSE_PROP_FOCUS, 1), FloatProp(D2D1_SPOTDIFFUSE_PROP_LIMITING_CONE_ANGLE, 90),
            FloatProp(D2D1_SPOTDIFFUSE_PROP_DIFFUSE_CONSTANT, 1), FloatProp(D2D1_SPOTDIFFUSE_PROP_SURFACE_SCALE, 1),
            ColorProp(D2D1_SPOTDIFFUSE_PROP_COLOR)},
           Lighting([spot](const TState& s, const TSVGMapData& in, TSVGMapData& o) {
             // The lambda holds its own copy of spot, as it runs after RegisterLighting has
             // returned.
             render::TSVGFilterDiffuseSpot(in, s.Get<float>(D2D1_SPOTDIFFUSE_PROP_DIFFUSE_CONSTANT),
                                           spot(s, D2D1_SPOTDIFFUSE_PROP_LIGHT_POSITION),
                                           LightColor(s, D2D1_SPOTDIFFUSE_PROP_COLOR),
                                           s.Get<float>(D2D1_SPOTDIFFUSE_PROP_SURFACE_SCALE), o)
                 .Execute();
           }));
  Register(CLSID_D2D1SpotSpecular, 1,
           {VectorProp(D2D1_SPOTSPECULAR_PROP_LIGHT_POSITION), VectorProp(D2D1_SPOTSPECULAR_PROP_POINTS_AT),
            FloatProp(D2D1_SPOTSPECULAR_PROP_FOCUS, 1), FloatProp(D2D1_SPOTSPECULAR_PROP_LIMITING_CONE_ANGLE, 90),
            FloatProp(D2D1_SPOTSPECULAR_PROP_SPECULAR_EXPONENT, 1),
            FloatProp(D2D1_SPOTSPECULAR_PROP_SPECULAR_CONSTANT, 1), FloatProp(D2D1_SPOTSPECULAR_PROP_SURFACE_SCALE, 1),
            ColorProp(D2D1_SPOTSPECULAR_PROP_COLOR)},
           Lighting([spot](const TState& s, const TSVGMapData& in, TSVGMapData& o) {
             // The same cone reader works from this effect's position index; only the exponent is
             // added compared with the diffuse version.
             render::TSVGFilterSpecularSpot(in, s.Get<float>(D2D1_SPOTSPECULAR_PROP_SPECULAR_CONSTANT),
                                            s.Get<float>(D2D1_SPOTSPECULAR_PROP_SPECULAR_EXPONENT),
                                            spot(s, D2D1_SPOTSPECULAR_PROP_LIGHT_POSITION),
                                            LightColor(s, D2D1_SPOTSPECULAR_PROP_COLOR),
                                            s.Get<float>(D2D1_SPOTSPECULAR_PROP_SURFACE_SCALE), o)
                 .Execute();
           }));
}

// Turbulence: the noise tile starts at the offset and has the size; pixel
// (i, j) of the output, placed at the offset rounded down plus (i, j),
// samples the noise at the offset plus (i, j).
void RegisterTurbulence() {
  Register(
      CLSID_D2D1Turbulence, 0,
      {Prop(D2D1_TURBULENCE_PROP_OFFSET, D2D1_PROPERTY_TYPE_VECTOR2, D2D_VECTOR_2F{}),
       Prop(D2D1_TURBULENCE_PROP_SIZE, D2D1_PROPERTY_TYPE_VECTOR2, D2D_VECTOR_2F{}),
       Prop(D2D1_TURBULENCE_PROP_BASE_FREQUENCY, D2D1_PROPERTY_TYPE_VECTOR2, D2D_VECTOR_2F{0.01f, 0.01f}),
       Prop(D2D1_TURBULENCE_PROP_NUM_OCTAVES, D2D1_PROPERTY_TYPE_UINT32, uint32_t{1}),
       Prop(D2D1_TURBULENCE_PROP_SEED, D2D1_PROPERTY_TYPE_UINT32, uint32_t{0}),
       EnumProp(D2D1_TURBULENCE_PROP_NOISE, D2D1_TURBULENCE_NOISE_TURBULENCE, 1),
       BoolProp(D2D1_TURBULENCE_PROP_STITCHABLE, false)},
      [](const TState& s, const TRect& r, TD2D1Pixels& out) {
        // With no input to take bounds from, the output is exactly r and the noise depends on the
        // properties alone.
        const auto offset = s.Get<D2D_VECTOR_2F>(D2D1_TURBULENCE_PROP_OFFSET);
        const auto size = s.Get<D2D_VECTOR_2F>(D2D1_TURBULENCE_PROP_SIZE);
        const auto frequency = s.Get<D2D_VECTOR_2F>(D2D1_TURBULENCE_PROP_BASE_FREQUENCY);
        if (HRESULT hr = TD2D1Pixels::Create(r, true, out); FAILED(hr)) return hr;
        // The octave count is limited to INT32_MAX before the cast, as a larger unsigned value
        // would turn negative.
        const render::TSVGTurbulenceBuffer noise(
            static_cast<int>(s.Get<uint32_t>(D2D1_TURBULENCE_PROP_SEED)), frequency.x, frequency.y,
            static_cast<int>(std::min<uint32_t>(s.Get<uint32_t>(D2D1_TURBULENCE_PROP_NUM_OCTAVES), INT32_MAX)),
            s.Get<uint32_t>(D2D1_TURBULENCE_PROP_NOISE) == D2D1_TURBULENCE_NOISE_FRACTAL_SUM,
            s.Bool(D2D1_TURBULENCE_PROP_STITCHABLE), offset.x, offset.y, size.x, size.y);
        auto map = Wrap(out, maWrite);
        // Keeps the fraction of the offset: with an offset of 10.25 and r starting at 12, the
        // first pixel samples 10.25 + (12 - 10) = 12.25. A pixel therefore gets the same noise
        // whichever rectangle is asked for, and separately computed parts join without seams.
        const double x0 = offset.x + (r.Left - std::floor(offset.x));
        const double y0 = offset.y + (r.Top - std::floor(offset.y));
        for (int j = 0; j < map->GetHeight(); ++j) {
          PSVGPixelRec row = map->Row(j);
          for (int i = 0; i < map->GetWidth(); ++i) row[i] = noise.CalcPixelOut(x0 + i, y0 + j);
        }
        // CalcPixelOut gives straight colour, but out was created as premultiplied, so the pixels
        // are brought into line with that flag before they leave.
        SVGPremultiply(*map);
        return S_OK;
      },
      [](const TState& s) {
        const auto offset = s.Get<D2D_VECTOR_2F>(D2D1_TURBULENCE_PROP_OFFSET);
        const auto size = s.Get<D2D_VECTOR_2F>(D2D1_TURBULENCE_PROP_SIZE);
        const float left = std::floor(offset.x), top = std::floor(offset.y);
        // A negative or NaN size counts as 0, because std::max returns its first argument when the
        // comparison fails.
        const float w = std::ceil(std::max(0.0f, size.x)), h = std::ceil(std::max(0.0f, size.y));
        // One infinite or NaN value makes the sum non-finite, so a single test covers all four and
        // gives an empty rectangle.
        if (!std::isfinite(left + top + w + h)) return D2D1_RECT_F{};
        // An offset of 10.25 with a size of 20.5 covers 10 to 31: the start is rounded down and
        // the size up to 21.
        return D2D1_RECT_F{left, top, left + w, top + h};
      });
}

}  // namespace

void RegisterEffectKernels() {
  static std::once_flag once;
  // Threads that arrive during the registration wait for it to finish, so none goes on with half
  // of the classes. If it raises, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    RegisterConversions();
    RegisterColor();
    RegisterTransfers();
    RegisterTwoInputs();
    RegisterNeighbourhoods();
    RegisterLighting();
    RegisterTurbulence();
  });
}

}  // namespace vekt
