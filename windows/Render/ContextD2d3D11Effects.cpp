// The effect wrappers the filter operations chain: each makes one effect,
// connects its inputs and sets its properties. A failure raises
// ESvgRcD2dException with the wrapper's message; the message of a property
// names the property's constant.

#include <cmath>
#include <string>

#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

namespace {

using namespace d2d;

// Sets properties of one effect; aWhere is the part of the messages after
// the property's name ("failed in FilterBlend").
class TEffectSetter {
 public:
  // Both pointers are borrowed: the effect and the text must outlive the setter. The wrappers meet
  // this by holding the effect in a local RefPtr and passing string literals.
  TEffectSetter(ID2D1Effect* aEffect, const char* aWhere) : FEffect(aEffect), FWhere(aWhere) {}

  // The size sent is sizeof(T), so the C++ type of aValue must match the property's type exactly.
  // Direct2D refuses a value of another size, for instance an 8-byte double for a 4-byte float
  // property.
  template <class T>
  void Set(uint32_t aIndex, D2D1_PROPERTY_TYPE aType, const T& aValue, const char* aName) {
    Check(FEffect->SetValue(aIndex, aType, &aValue, sizeof(T)), aName);
  }
  // Arrays of varying length go in as a blob whose size is counted in bytes, not elements: a 3 by
  // 3 kernel has 9 values and is sent as 36 bytes.
  void SetFloats(uint32_t aIndex, const std::vector<float>& aValues, const char* aName) {
    Check(FEffect->SetValue(aIndex, D2D1_PROPERTY_TYPE_BLOB, aValues.data(),
                            static_cast<uint32_t>(aValues.size() * sizeof(float))),
          aName);
  }
  // Narrows to float first, because the engine computes in double while the effect properties are
  // 4-byte floats.
  void SetFloat(uint32_t aIndex, double aValue, const char* aName) {
    Set(aIndex, D2D1_PROPERTY_TYPE_FLOAT, static_cast<float>(aValue), aName);
  }
  // A Direct2D BOOL is 32 bits wide and a C++ bool normally one byte, so the value is widened to
  // int32_t; passing the bool itself to Set would send the wrong size.
  void SetBool(uint32_t aIndex, bool aValue, const char* aName) {
    Set(aIndex, D2D1_PROPERTY_TYPE_BOOL, int32_t{aValue}, aName);
  }
  // Enumerations travel as 32-bit values. Taking uint32_t here fixes the size whatever the
  // underlying type of the caller's enum is.
  void SetEnum(uint32_t aIndex, uint32_t aValue, const char* aName) {
    Set(aIndex, D2D1_PROPERTY_TYPE_ENUM, aValue, aName);
  }

 private:
  // The message is put together only on failure, so successful calls build no string here. A
  // refused blend mode reads "SetValue D2D1_BLEND_PROP_MODE failed in FilterBlend".
  void Check(HRESULT hr, const char* aName) {
    if (SUCCEEDED(hr)) return;
    CheckD2dResult(hr, std::string("SetValue ") + aName + " " + FWhere, true);
  }

  ID2D1Effect* FEffect;
  const char* FWhere;
};

// The macros exist for #prop, which turns the constant's name as written at the call into the text
// for the message, so index and name cannot drift apart. A value with commas inside braces needs
// its own parentheses, or the preprocessor splits it into several arguments.
#define SET_FLOAT(setter, prop, value) (setter).SetFloat(prop, value, #prop)
#define SET_BOOL(setter, prop, value) (setter).SetBool(prop, value, #prop)
#define SET_ENUM(setter, prop, value) (setter).SetEnum(prop, value, #prop)
#define SET_VALUE(setter, prop, type, value) (setter).Set(prop, type, value, #prop)

// A new effect of aId with aInputs at inputs 0, 1, ...; null without a
// device context. A failure to make it raises aMessage.
RefPtr<ID2D1Effect> NewEffect(ID2D1DeviceContext* aContext, D2D1_EFFECT_CLSID aId, const char* aMessage,
                              std::initializer_list<ID2D1Image*> aInputs) {
  RefPtr<ID2D1Effect> effect;
  // Callers pass a null context when one of their inputs is null, so this single test covers both
  // a missing input and a missing device, and each wrapper needs only one check of the result.
  if (!aContext) return effect;
  CheckD2dResult(aContext->CreateEffect(aId, effect), aMessage, true);
  uint32_t index = 0;
  // The order of the list is the order of the inputs: {aIn2, aIn1} puts aIn2 at input 0 and aIn1
  // at input 1.
  for (ID2D1Image* input : aInputs) effect->SetInput(index++, input, true);
  return effect;
}

// Nothing is rendered here. The image stands for the effect's result and can be the input of the
// next effect; the pixels are computed when the end of the chain is drawn.
RefPtr<ID2D1Image> Output(ID2D1Effect* aEffect) {
  RefPtr<ID2D1Image> output;
  aEffect->GetOutput(output);
  return output;
}

D2D_VECTOR_3F LightColor(TAlphaColor aColor) {
  return {((aColor >> 16) & 0xFF) / 255.0f, ((aColor >> 8) & 0xFF) / 255.0f, (aColor & 0xFF) / 255.0f};
}

// Narrows the three coordinates to float, in the 12-byte layout that a VECTOR3 property expects.
D2D_VECTOR_3F Vector(const TSVGPoint3D& aPoint) {
  return {static_cast<float>(aPoint.X), static_cast<float>(aPoint.Y), static_cast<float>(aPoint.Z)};
}

// Copies at most aCount values and never reads past the end of aValues: asking for 9 from an array
// of 5 gives 5. The copy is needed because the effect wants floats where the array's values are
// converted one by one.
std::vector<float> Singles(const TSVGNumberArray& aValues, size_t aCount) {
  std::vector<float> singles(std::min(aCount, aValues.size()));
  for (size_t i = 0; i < singles.size(); ++i) singles[i] = static_cast<float>(aValues[i]);
  return singles;
}

}  // namespace

// Gives null when either image is missing, without asking for a device context. A null result
// passed on to another wrapper as its input gives null again, so a chain can be built without
// checks in between.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectBlend(ID2D1Image* aIn1, ID2D1Image* aIn2, TSVGBlendMode aBlendMode) {
  // The blend effect takes the backdrop at input 0 and the source (the
  // primitive's "in") at input 1.
  RefPtr<ID2D1Effect> effect = NewEffect(aIn1 && aIn2 ? DeviceContext() : nullptr, CLSID_D2D1Blend,
                                         "CreateEffect failed in FilterBlend", {aIn2, aIn1});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterBlend");
  SET_ENUM(set, D2D1_BLEND_PROP_MODE, SVGBlendModeToD2D(aBlendMode));
  return Output(effect.get());
}

// The matrix is sent as it is, so the caller has to lay it out as Direct2D's 5 by 4 matrix.
// aPremultiplied selects the alpha mode the effect works in, and aClamp decides whether results
// outside 0..1 are cut off before the next effect sees them.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectColorMatrix(ID2D1Image* aIn, const D2D_MATRIX_5X4_F& aMatrix,
                                                        bool aPremultiplied, bool aClamp) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1ColorMatrix,
                "CreateEffect failed in EffectColorMatrix", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in EffectColorMatrix");
  SET_VALUE(set, D2D1_COLORMATRIX_PROP_COLOR_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_5X4, aMatrix);
  SET_ENUM(set, D2D1_COLORMATRIX_PROP_ALPHA_MODE, PremultipliedToD2DAlphaMode(aPremultiplied));
  SET_BOOL(set, D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, aClamp);
  return Output(effect.get());
}

// The angle is in degrees and is passed on without being reduced to one turn.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectColorMatrixHueRotate(ID2D1Image* aIn, double aHueRotate) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1HueRotation,
                "CreateEffect failed in FilterColorMatrixHueRotate", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterColorMatrixHueRotate");
  SET_FLOAT(set, D2D1_HUEROTATION_PROP_ANGLE, aHueRotate);
  return Output(effect.get());
}

// This effect has no properties to set, so its output is returned as soon as the input is
// connected.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectColorMatrixLuminanceToAlpha(ID2D1Image* aIn) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1LuminanceToAlpha,
                "CreateEffect failed in FilterColorMatrixLuminanceToAlpha", {aIn});
  if (!effect) return nullptr;
  return Output(effect.get());
}

// aSaturation is not clamped here; a value the effect refuses surfaces as an exception from
// SetFloat.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectColorMatrixSaturate(ID2D1Image* aIn, double aSaturation) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1Saturation,
                "CreateEffect failed in FilterColorMatrixSaturate", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterColorMatrixSaturate");
  SET_FLOAT(set, D2D1_SATURATION_PROP_SATURATION, aSaturation);
  return Output(effect.get());
}

// The composite effects take the destination (the primitive's "in2") at
// input 0 and the source ("in") at input 1; the arithmetic coefficients
// (C1..C4) weigh destination x source, destination, source and 1.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectComposite(ID2D1Image* aIn1, ID2D1Image* aIn2,
                                                      TSVGCompositeOperator aOperator, double aK1, double aK2,
                                                      double aK3, double aK4) {
  // Arithmetic compositing is a separate Direct2D effect with its own properties: it takes four
  // coefficients and a clamp flag, while the other operators share one effect and differ only in
  // its mode. aK1 to aK4 are ignored for those.
  const bool arithmetic = aOperator == coArithmetic;
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn1 && aIn2 ? DeviceContext() : nullptr,
                arithmetic ? CLSID_D2D1ArithmeticComposite : CLSID_D2D1Composite, "CreateEffect faild in FilterComposite",
                {aIn2, aIn1});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterComposite");
  if (arithmetic) {
    // aK2 and aK3 change places. aK2 weighs aIn1, which is the source at input 1 and so the third
    // coefficient; aK3 weighs aIn2, the destination and the second. With aK2 = 1 and the rest 0
    // the vector is {0, 0, 1, 0}, and the result is aIn1 unchanged.
    const D2D_VECTOR_4F k{static_cast<float>(aK1), static_cast<float>(aK3), static_cast<float>(aK2),
                          static_cast<float>(aK4)};
    SET_VALUE(set, D2D1_ARITHMETICCOMPOSITE_PROP_COEFFICIENTS, D2D1_PROPERTY_TYPE_VECTOR4, k);
    // Sums can leave the valid range, for example 0.75 + 0.75 = 1.5 with aK2 = aK3 = 1, and are
    // cut back to 1.
    SET_BOOL(set, D2D1_ARITHMETICCOMPOSITE_PROP_CLAMP_OUTPUT, true);
  } else {
    SET_ENUM(set, D2D1_COMPOSITE_PROP_MODE, SVGCompositeOperatorToD2D(aOperator));
  }
  return Output(effect.get());
}

// Sets up the kernel, its scaling and its placement over the pixel. aOffset is the kernel cell
// that lies on the pixel being computed, counted from the kernel's corner, and is converted below
// to the effect's own convention.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectConvolveMatrix(ID2D1Image* aIn, int aKernelSizeX, int aKernelSizeY,
                                                           const TSVGNumberArray& aKernelMatrix, double aDivisor,
                                                           double aBias, const TSVGPoint& aOffset,
                                                           TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1ConvolveMatrix,
                "CreateEffect failed in FilterConvolveMatrix", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterConvolveMatrix");
  // Negative sizes become 0 before the cast; otherwise -1 would turn into 4294967295.
  const uint32_t sizeX = static_cast<uint32_t>(std::max(aKernelSizeX, 0));
  const uint32_t sizeY = static_cast<uint32_t>(std::max(aKernelSizeY, 0));
  SET_VALUE(set, D2D1_CONVOLVEMATRIX_PROP_KERNEL_SIZE_X, D2D1_PROPERTY_TYPE_UINT32, sizeX);
  SET_VALUE(set, D2D1_CONVOLVEMATRIX_PROP_KERNEL_SIZE_Y, D2D1_PROPERTY_TYPE_UINT32, sizeY);
  // All given values: a kernel of the wrong length is refused by the
  // effect as by the software operation.
  set.SetFloats(D2D1_CONVOLVEMATRIX_PROP_KERNEL_MATRIX, Singles(aKernelMatrix, aKernelMatrix.size()),
                "D2D1_CONVOLVEMATRIX_PROP_KERNEL_MATRIX");
  SET_FLOAT(set, D2D1_CONVOLVEMATRIX_PROP_DIVISOR, aDivisor);
  SET_FLOAT(set, D2D1_CONVOLVEMATRIX_PROP_BIAS, aBias);
  // The effect measures the offset from the kernel's centre, so half the size, rounded down, is
  // subtracted from the target cell. Size 3 with target 1 gives 1 - 1 = 0, a centred kernel; size
  // 5 with target 0 gives 0 - 2 = -2. nearbyint returns a double, so the subtraction is done in
  // floating point and can go negative although sizeX is unsigned.
  const D2D_VECTOR_2F offset{static_cast<float>(std::nearbyint(aOffset.X) - sizeX / 2),
                             static_cast<float>(std::nearbyint(aOffset.Y) - sizeY / 2)};
  SET_VALUE(set, D2D1_CONVOLVEMATRIX_PROP_KERNEL_OFFSET, D2D1_PROPERTY_TYPE_VECTOR2, offset);
  SET_BOOL(set, D2D1_CONVOLVEMATRIX_PROP_PRESERVE_ALPHA, aPreserveAlpha);
  // Soft is the fallback for every edge mode other than duplicate and wrap: pixels outside the
  // input count as transparent black. Hard repeats the edge pixels instead.
  uint32_t border = D2D1_CONVOLVEMATRIX_BORDER_MODE_SOFT;
  if (aEdgeMode == emDuplicate) border = D2D1_CONVOLVEMATRIX_BORDER_MODE_HARD;
  if (aEdgeMode == emWrap) border = D2D1_CONVOLVEMATRIX_BORDER_MODE_WRAP;
  SET_ENUM(set, D2D1_CONVOLVEMATRIX_PROP_BORDER_MODE, border);
  return Output(effect.get());
}

// The rectangle is given by its edges, not by a width and height: {10, 20, 110, 70} keeps an area
// of 100 by 50.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectCrop(ID2D1Image* aIn, const D2D1_RECT_F& aRect) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1Crop, "CreateEffect failed in EffectCrop", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in EffectCrop");
  // The property is a plain vector of four floats, so the rectangle is repacked in the order left,
  // top, right, bottom.
  SET_VALUE(set, D2D1_CROP_PROP_RECT, D2D1_PROPERTY_TYPE_VECTOR4,
            (D2D_VECTOR_4F{aRect.left, aRect.top, aRect.right, aRect.bottom}));
  return Output(effect.get());
}

namespace {

// The table and discrete transfers share their properties.
RefPtr<ID2D1Image> TableEffect(ID2D1DeviceContext* aContext, D2D1_EFFECT_CLSID aId, const char* aCreateMessage,
                               const char* aWhere, ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                               const std::array<const TSVGNumberArray*, 4>& aTable, bool aClampOutput) {
  // These names serve only the error messages. All four arrays run red, green, blue, alpha, the
  // same order as aDisable and aTable, so one channel index fits them all.
  static constexpr const char* kTables[4] = {"D2D1_TABLETRANSFER_PROP_RED_TABLE", "D2D1_TABLETRANSFER_PROP_GREEN_TABLE",
                                             "D2D1_TABLETRANSFER_PROP_BLUE_TABLE",
                                             "D2D1_TABLETRANSFER_PROP_ALPHA_TABLE"};
  static constexpr const char* kDiscreteTables[4] = {
      "D2D1_DISCRETETRANSFER_PROP_RED_TABLE", "D2D1_DISCRETETRANSFER_PROP_GREEN_TABLE",
      "D2D1_DISCRETETRANSFER_PROP_BLUE_TABLE", "D2D1_DISCRETETRANSFER_PROP_ALPHA_TABLE"};
  static constexpr const char* kDisables[4] = {
      "D2D1_TABLETRANSFER_PROP_RED_DISABLE", "D2D1_TABLETRANSFER_PROP_GREEN_DISABLE",
      "D2D1_TABLETRANSFER_PROP_BLUE_DISABLE", "D2D1_TABLETRANSFER_PROP_ALPHA_DISABLE"};
  static constexpr const char* kDiscreteDisables[4] = {
      "D2D1_DISCRETETRANSFER_PROP_RED_DISABLE", "D2D1_DISCRETETRANSFER_PROP_GREEN_DISABLE",
      "D2D1_DISCRETETRANSFER_PROP_BLUE_DISABLE", "D2D1_DISCRETETRANSFER_PROP_ALPHA_DISABLE"};
  // Chooses between the two sets of names only. The effect itself comes from aId, and the property
  // numbers are the same for both kinds.
  const bool discrete = aId == CLSID_D2D1DiscreteTransfer;
  RefPtr<ID2D1Effect> effect = NewEffect(aContext, aId, aCreateMessage, {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), aWhere);
  for (uint32_t c = 0; c < 4; ++c) {
    // Each channel owns two consecutive properties, the table at 2c and the disable flag at 2c +
    // 1. For blue, c = 2, these are 4 and 5. A change to this arithmetic must keep it in step with
    // the Direct2D constants.
    set.SetBool(2 * c + 1, aDisable[c], discrete ? kDiscreteDisables[c] : kDisables[c]);
    // A disabled channel passes through unchanged, so its table is not sent. An enabled channel
    // with a null table keeps the effect's default table.
    if (!aDisable[c] && aTable[c])
      set.SetFloats(2 * c, Singles(*aTable[c], aTable[c]->size()), discrete ? kDiscreteTables[c] : kTables[c]);
  }
  // The clamp flag follows the eight channel properties in both effects, which is why the table
  // effect's constant also serves the discrete one.
  set.SetBool(D2D1_TABLETRANSFER_PROP_CLAMP_OUTPUT, aClampOutput,
              discrete ? "D2D1_DISCRETETRANSFER_PROP_CLAMP_OUTPUT" : "D2D1_TABLETRANSFER_PROP_CLAMP_OUTPUT");
  return Output(effect.get());
}

}  // namespace

// Each table value covers an equal share of the input range, giving steps: {0, 1} sends values
// below 0.5 to 0 and the rest to 1. Returns null without an input or a device context.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectDiscreteTransfer(ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                                             const std::array<const TSVGNumberArray*, 4>& aTable,
                                                             bool aClampOutput) {
  ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  return TableEffect(context, CLSID_D2D1DiscreteTransfer, "CreateEffect failed in EffectDiscreteTransfer",
                     "failed in EffectDiscreteTransfer", aIn, aDisable, aTable, aClampOutput);
}

// Here the table values are joined by straight lines, not steps: {0, 1} leaves a channel as it is,
// and {1, 0} inverts it, so that 0.25 becomes 0.75.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectTableTransfer(ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                                          const std::array<const TSVGNumberArray*, 4>& aTable,
                                                          bool aClampOutput) {
  ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  return TableEffect(context, CLSID_D2D1TableTransfer, "CreateEffect failed in EffectTableTransfer",
                     "failed in EffectTableTransfer", aIn, aDisable, aTable, aClampOutput);
}

// Each enabled channel C becomes amplitude * C^exponent + offset. With amplitude 2, exponent 2 and
// offset 0.1, an input of 0.5 gives 2 * 0.25 + 0.1 = 0.6.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectGammaTransfer(ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                                          const std::array<double, 4>& aAmplitude,
                                                          const std::array<double, 4>& aExponent,
                                                          const std::array<double, 4>& aOffset, bool aClampOutput) {
  static constexpr const char* kChannels[4] = {"RED", "GREEN", "BLUE", "ALPHA"};
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1GammaTransfer,
                "CreateEffect failed in EffectGammaTransfer", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "faild in EffectGammaTransfer");
  // Builds the constant's name from channel and part. The c_str() pointers taken from it below are
  // valid because the temporary string lives until the end of the full call, and the setter does
  // not keep them.
  const auto name = [](const char* aChannel, const char* aPart) {
    return std::string("D2D1_GAMMATRANSFER_PROP_") + aChannel + "_" + aPart;
  };
  for (uint32_t c = 0; c < 4; ++c) {
    // Four properties per channel: amplitude at 4c, exponent at 4c + 1, offset at 4c + 2 and
    // disable at 4c + 3. Green, c = 1, therefore uses 4 to 7.
    set.SetBool(4 * c + 3, aDisable[c], name(kChannels[c], "DISABLE").c_str());
    // A disabled channel ignores its parameters, so they are not sent, and a value the effect
    // would refuse cannot raise an error there.
    if (aDisable[c]) continue;
    set.SetFloat(4 * c, aAmplitude[c], name(kChannels[c], "AMPLITUDE").c_str());
    set.SetFloat(4 * c + 1, aExponent[c], name(kChannels[c], "EXPONENT").c_str());
    set.SetFloat(4 * c + 2, aOffset[c], name(kChannels[c], "OFFSET").c_str());
  }
  SET_BOOL(set, D2D1_GAMMATRANSFER_PROP_CLAMP_OUTPUT, aClampOutput);
  return Output(effect.get());
}

// Each enabled channel C becomes intercept + slope * C. With intercept 0.25 and slope 0.5, an
// input of 0.5 gives 0.5. The intercept arrays come before the slopes, both here and in the
// effect.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectLinearTransfer(ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                                           const std::array<double, 4>& aIntercept,
                                                           const std::array<double, 4>& aSlope, bool aClampOutput) {
  static constexpr const char* kChannels[4] = {"RED", "GREEN", "BLUE", "ALPHA"};
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1LinearTransfer,
                "CreateEffect failed in EffectLinearTransfer", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "Failed in EffectLinearTransfer");
  const auto name = [](const char* aChannel, const char* aPart) {
    return std::string("D2D1_LINEARTRANSFER_PROP_") + aChannel + "_" + aPart;
  };
  for (uint32_t c = 0; c < 4; ++c) {
    // Three properties per channel: intercept at 3c, slope at 3c + 1 and disable at 3c + 2. Alpha,
    // c = 3, uses 9 to 11.
    set.SetBool(3 * c + 2, aDisable[c], name(kChannels[c], "DISABLE").c_str());
    if (aDisable[c]) continue;
    set.SetFloat(3 * c, aIntercept[c], name(kChannels[c], "Y_INTERCEPT").c_str());
    set.SetFloat(3 * c + 1, aSlope[c], name(kChannels[c], "SLOPE").c_str());
  }
  SET_BOOL(set, D2D1_LINEARTRANSFER_PROP_CLAMP_OUTPUT, aClampOutput);
  return Output(effect.get());
}

// Moves the pixels of aIn1 by amounts read from aIn2. The inputs keep their order here, unlike in
// blend and composite: the picture is input 0 and the map input 1. The shift is scale * (component
// - 0.5), so with a scale of 20 a map value of 0.75 reads 5 units further along and 0.5 does not
// move at all.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectDisplacementMap(ID2D1Image* aIn1, ID2D1Image* aIn2, double aScale,
                                                            TSVGColorComponent aXChannelSelect,
                                                            TSVGColorComponent aYChannelSelect) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn1 && aIn2 ? DeviceContext() : nullptr, CLSID_D2D1DisplacementMap,
                "CreateEffect faild in FilterDisplacementMap", {aIn1, aIn2});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterDisplacementMap");
  SET_FLOAT(set, D2D1_DISPLACEMENTMAP_PROP_SCALE, aScale);
  SET_ENUM(set, D2D1_DISPLACEMENTMAP_PROP_X_CHANNEL_SELECT, SVGColorComponentToD2D(aXChannelSelect));
  SET_ENUM(set, D2D1_DISPLACEMENTMAP_PROP_Y_CHANNEL_SELECT, SVGColorComponentToD2D(aYChannelSelect));
  return Output(effect.get());
}

// Lights the input as a surface whose height is its alpha times aSurfaceScale. A distant light has
// a direction but no position, given by two angles in degrees. The four numbers are all doubles,
// so the compiler will not notice swapped arguments.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectDistantDiffuseLighting(ID2D1Image* aIn, double aSurfaceScale,
                                                                   double aDiffuseConstant, double aAzimuth,
                                                                   double aElevation, TAlphaColor aColor) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1DistantDiffuse,
                "CreateEffect failed in FilterDistantDiffuseLighting", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterDistantDiffuseLighting");
  SET_FLOAT(set, D2D1_DISTANTDIFFUSE_PROP_AZIMUTH, aAzimuth);
  SET_FLOAT(set, D2D1_DISTANTDIFFUSE_PROP_ELEVATION, aElevation);
  SET_FLOAT(set, D2D1_DISTANTDIFFUSE_PROP_DIFFUSE_CONSTANT, aDiffuseConstant);
  SET_FLOAT(set, D2D1_DISTANTDIFFUSE_PROP_SURFACE_SCALE, aSurfaceScale);
  // Only the colour's red, green and blue count; its alpha has no effect on the light.
  SET_VALUE(set, D2D1_DISTANTDIFFUSE_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR3, LightColor(aColor));
  return Output(effect.get());
}

// Like the distant diffuse light, but for the shiny reflection: the constant sets its strength and
// the exponent its sharpness, a larger exponent giving a smaller highlight. Constant and exponent
// stand side by side as doubles, so take care with their order.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectDistantSpecularLighting(ID2D1Image* aIn, double aSurfaceScale,
                                                                    double aSpecularConstant,
                                                                    double aSpecularExponent, double aAzimuth,
                                                                    double aElevation, TAlphaColor aColor) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1DistantSpecular,
                "CreateEffect failed in FilterDistantSpecularLighting", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterDistantSpecularLighting");
  SET_FLOAT(set, D2D1_DISTANTSPECULAR_PROP_AZIMUTH, aAzimuth);
  SET_FLOAT(set, D2D1_DISTANTSPECULAR_PROP_ELEVATION, aElevation);
  SET_FLOAT(set, D2D1_DISTANTSPECULAR_PROP_SPECULAR_EXPONENT, aSpecularExponent);
  SET_FLOAT(set, D2D1_DISTANTSPECULAR_PROP_SPECULAR_CONSTANT, aSpecularConstant);
  SET_FLOAT(set, D2D1_DISTANTSPECULAR_PROP_SURFACE_SCALE, aSurfaceScale);
  SET_VALUE(set, D2D1_DISTANTSPECULAR_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR3, LightColor(aColor));
  return Output(effect.get());
}

// The light sits at a point, so its direction differs from pixel to pixel. Z is its height above
// the surface, and X and Y must be in the same coordinate space as the input image, because
// nothing is transformed here.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectPointDiffuseLighting(ID2D1Image* aIn, double aSurfaceScale,
                                                                 double aDiffuseConstant,
                                                                 const TSVGPoint3D& aLightPosition,
                                                                 TAlphaColor aColor) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1PointDiffuse,
                "CreateEffect failed in FilterPointDiffuseLighting", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterPointDiffuseLighting");
  SET_VALUE(set, D2D1_POINTDIFFUSE_PROP_LIGHT_POSITION, D2D1_PROPERTY_TYPE_VECTOR3, Vector(aLightPosition));
  SET_FLOAT(set, D2D1_POINTDIFFUSE_PROP_DIFFUSE_CONSTANT, aDiffuseConstant);
  SET_FLOAT(set, D2D1_POINTDIFFUSE_PROP_SURFACE_SCALE, aSurfaceScale);
  SET_VALUE(set, D2D1_POINTDIFFUSE_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR3, LightColor(aColor));
  return Output(effect.get());
}

// Combines the point light's position with the specular constant and exponent; the position is
// narrowed to float, as in the diffuse version.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectPointSpecularLighting(ID2D1Image* aIn, double aSurfaceScale,
                                                                  double aSpecularConstant, double aSpecularExponent,
                                                                  const TSVGPoint3D& aLightPosition,
                                                                  TAlphaColor aColor) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1PointSpecular,
                "CreateEffect failed in FilterPointSpecularLighting", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterPointSpecularLighting");
  SET_VALUE(set, D2D1_POINTSPECULAR_PROP_LIGHT_POSITION, D2D1_PROPERTY_TYPE_VECTOR3, Vector(aLightPosition));
  SET_FLOAT(set, D2D1_POINTSPECULAR_PROP_SPECULAR_CONSTANT, aSpecularConstant);
  SET_FLOAT(set, D2D1_POINTSPECULAR_PROP_SPECULAR_EXPONENT, aSpecularExponent);
  SET_FLOAT(set, D2D1_POINTSPECULAR_PROP_SURFACE_SCALE, aSurfaceScale);
  SET_VALUE(set, D2D1_POINTSPECULAR_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR3, LightColor(aColor));
  return Output(effect.get());
}

// A spot light shines from aLightPosition towards aPointsAt, so both points have to be in the same
// coordinate space. aFocus controls how strongly the light gathers around that axis, and
// aLimitingConeAngle, in degrees, is the angle from the axis beyond which no light falls.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectSpotDiffuseLighting(ID2D1Image* aIn, double aSurfaceScale,
                                                                double aDiffuseConstant,
                                                                const TSVGPoint3D& aLightPosition,
                                                                const TSVGPoint3D& aPointsAt, double aFocus,
                                                                double aLimitingConeAngle, TAlphaColor aColor) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1SpotDiffuse,
                "CreateEffect failed in FilterSpotDiffuseLighting", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterSpotDiffuseLighting");
  SET_VALUE(set, D2D1_SPOTDIFFUSE_PROP_LIGHT_POSITION, D2D1_PROPERTY_TYPE_VECTOR3, Vector(aLightPosition));
  SET_VALUE(set, D2D1_SPOTDIFFUSE_PROP_POINTS_AT, D2D1_PROPERTY_TYPE_VECTOR3, Vector(aPointsAt));
  SET_FLOAT(set, D2D1_SPOTDIFFUSE_PROP_FOCUS, aFocus);
  SET_FLOAT(set, D2D1_SPOTDIFFUSE_PROP_LIMITING_CONE_ANGLE, aLimitingConeAngle);
  SET_FLOAT(set, D2D1_SPOTDIFFUSE_PROP_DIFFUSE_CONSTANT, aDiffuseConstant);
  SET_FLOAT(set, D2D1_SPOTDIFFUSE_PROP_SURFACE_SCALE, aSurfaceScale);
  SET_VALUE(set, D2D1_SPOTDIFFUSE_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR3, LightColor(aColor));
  return Output(effect.get());
}

// Takes two exponents that are easily confused: aSpecularExponent shapes the highlight on the
// surface, while aFocus shapes the beam of the lamp.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectSpotSpecularLighting(ID2D1Image* aIn, double aSurfaceScale,
                                                                 double aSpecularConstant, double aSpecularExponent,
                                                                 const TSVGPoint3D& aLightPosition,
                                                                 const TSVGPoint3D& aPointsAt, double aFocus,
                                                                 double aLimitingConeAngle, TAlphaColor aColor) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1SpotSpecular,
                "CreateEffect failed in FilterSpotSpecularLighting", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterSpotSpecularLighting");
  SET_VALUE(set, D2D1_SPOTSPECULAR_PROP_LIGHT_POSITION, D2D1_PROPERTY_TYPE_VECTOR3, Vector(aLightPosition));
  SET_VALUE(set, D2D1_SPOTSPECULAR_PROP_POINTS_AT, D2D1_PROPERTY_TYPE_VECTOR3, Vector(aPointsAt));
  SET_FLOAT(set, D2D1_SPOTSPECULAR_PROP_FOCUS, aFocus);
  SET_FLOAT(set, D2D1_SPOTSPECULAR_PROP_LIMITING_CONE_ANGLE, aLimitingConeAngle);
  SET_FLOAT(set, D2D1_SPOTSPECULAR_PROP_SPECULAR_EXPONENT, aSpecularExponent);
  SET_FLOAT(set, D2D1_SPOTSPECULAR_PROP_SPECULAR_CONSTANT, aSpecularConstant);
  SET_FLOAT(set, D2D1_SPOTSPECULAR_PROP_SURFACE_SCALE, aSurfaceScale);
  SET_VALUE(set, D2D1_SPOTSPECULAR_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR3, LightColor(aColor));
  return Output(effect.get());
}

// Has no input image, so null is returned only when there is no device context. The output has no
// bounds of its own; a caller that needs a limited area has to crop it.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectFlood(TAlphaColor aColor) {
  ID2D1DeviceContext* context = DeviceContext();
  if (!context) return nullptr;
  RefPtr<ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(CLSID_D2D1Flood, effect), "CreateEffect faild in FilterFlood", true);
  TEffectSetter set(effect.get(), "failed in FilterFlood");
  const D2D1_COLOR_F c = SVGColorToD2DColor(aColor, 1);
  // All four components of the converted colour are sent, alpha included, where the light colours
  // leave it out.
  SET_VALUE(set, D2D1_FLOOD_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR4, (D2D_VECTOR_4F{c.r, c.g, c.b, c.a}));
  return Output(effect.get());
}

// The two radii are used as standard deviations, not as pixel extents. Equal values take a single
// Gaussian effect; different ones are handled by up to two directional blurs, because the Gaussian
// effect has only one deviation for both axes.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectGaussianBlur(ID2D1Image* aIn, double aRadiusX, double aRadiusY) {
  ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  // An exact comparison is enough: values that differ by a rounding error merely take the two-pass
  // route.
  if (aRadiusX == aRadiusY) {
    RefPtr<ID2D1Effect> effect;
    CheckD2dResult(context->CreateEffect(CLSID_D2D1GaussianBlur, effect), "CreateEffect failed in FilterGuassianBlur",
                   true);
    effect->SetInput(0, aIn, true);
    TEffectSetter set(effect.get(), "failed in FilterGuassianBlur");
    SET_FLOAT(set, D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, aRadiusX);
    SET_ENUM(set, D2D1_GAUSSIANBLUR_PROP_OPTIMIZATION, D2D1_GAUSSIANBLUR_OPTIMIZATION_QUALITY);
    // The soft border lets the blur fade out past the edges of the input, so the output is larger
    // than aIn.
    SET_ENUM(set, D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_SOFT);
    return Output(effect.get());
  }
  // Separable: the x deviation along x, then the y deviation along y.
  RefPtr<ID2D1Image> image(aIn);
  for (const auto& [deviation, angle] : {std::pair{aRadiusX, 0.0}, std::pair{aRadiusY, 90.0}}) {
    // Skips an axis that needs no blur. With radii 3 and 0 only the pass at 0 degrees is made.
    // Written as a negation it also skips NaN, and if both axes are skipped the caller gets aIn
    // itself back.
    if (!(deviation > 0)) continue;
    RefPtr<ID2D1Effect> effect;
    CheckD2dResult(context->CreateEffect(CLSID_D2D1DirectionalBlur, effect),
                   "CreateEffect failed in FilterGuassianBlur", true);
    effect->SetInput(0, image.get(), true);
    TEffectSetter set(effect.get(), "failed in FilterGuassianBlur");
    SET_FLOAT(set, D2D1_DIRECTIONALBLUR_PROP_ANGLE, angle);
    SET_FLOAT(set, D2D1_DIRECTIONALBLUR_PROP_STANDARD_DEVIATION, deviation);
    SET_ENUM(set, D2D1_DIRECTIONALBLUR_PROP_OPTIMIZATION, D2D1_GAUSSIANBLUR_OPTIMIZATION_QUALITY);
    // The first pass's output becomes the input of the second, so the deviations act one after the
    // other.
    image = Output(effect.get());
  }
  return image;
}

// aWidth and aHeight are radii, not full sizes; they are converted below to the window that the
// effect expects.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectMorphology(ID2D1Image* aIn, TSVGMorphologyOperator aMode, int aWidth,
                                                       int aHeight) {
  RefPtr<ID2D1Effect> effect =
      NewEffect(aIn ? DeviceContext() : nullptr, CLSID_D2D1Morphology,
                "CreateEffect failed in FilterMorphology", {aIn});
  if (!effect) return nullptr;
  TEffectSetter set(effect.get(), "failed in FilterMorphology");
  // Any operator other than erode is treated as dilate.
  SET_ENUM(set, D2D1_MORPHOLOGY_PROP_MODE, aMode == moErode ? D2D1_MORPHOLOGY_MODE_ERODE : D2D1_MORPHOLOGY_MODE_DILATE);
  // A radius r covers r pixels on both sides and the pixel itself: 3 gives 7, and 0 gives 1, which
  // leaves that axis unchanged. Negative radii count as 0. The upper limit of 16777216 gives
  // 33554433, so the doubling cannot overflow 32 bits.
  const auto window = [](int aRadius) { return static_cast<uint32_t>(std::clamp(aRadius, 0, 1 << 24)) * 2 + 1; };
  SET_VALUE(set, D2D1_MORPHOLOGY_PROP_WIDTH, D2D1_PROPERTY_TYPE_UINT32, window(aWidth));
  SET_VALUE(set, D2D1_MORPHOLOGY_PROP_HEIGHT, D2D1_PROPERTY_TYPE_UINT32, window(aHeight));
  return Output(effect.get());
}

// Generates its picture from the parameters alone and takes no input image, so only a missing
// device context gives null.
RefPtr<ID2D1Image> TSVGContextD2d3D11::EffectTurbulence(const TSVGRect& aSubRegion, const TSVGPoint& aBaseFrequency,
                                                       int aNumOctaves, int aSeed, bool aNoise, bool aStitchable) {
  ID2D1DeviceContext* context = DeviceContext();
  if (!context) return nullptr;
  RefPtr<ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(CLSID_D2D1Turbulence, effect), "CreateEffect failed in FilterTurbulence", true);
  TEffectSetter set(effect.get(), "failed in FilterTurbulence");
  // Offset and size confine the noise to the sub-region; it goes in as corner plus extent, unlike
  // the crop rectangle with its four edges.
  SET_VALUE(set, D2D1_TURBULENCE_PROP_OFFSET, D2D1_PROPERTY_TYPE_VECTOR2,
            (D2D_VECTOR_2F{static_cast<float>(aSubRegion.Left), static_cast<float>(aSubRegion.Top)}));
  SET_VALUE(set, D2D1_TURBULENCE_PROP_SIZE, D2D1_PROPERTY_TYPE_VECTOR2,
            (D2D_VECTOR_2F{static_cast<float>(aSubRegion.GetWidth()), static_cast<float>(aSubRegion.GetHeight())}));
  SET_VALUE(set, D2D1_TURBULENCE_PROP_BASE_FREQUENCY, D2D1_PROPERTY_TYPE_VECTOR2,
            (D2D_VECTOR_2F{static_cast<float>(aBaseFrequency.X), static_cast<float>(aBaseFrequency.Y)}));
  // A negative octave count becomes 0 instead of wrapping to a huge unsigned number.
  SET_VALUE(set, D2D1_TURBULENCE_PROP_NUM_OCTAVES, D2D1_PROPERTY_TYPE_UINT32,
            static_cast<uint32_t>(std::max(aNumOctaves, 0)));
  // The seed is reinterpreted, not clamped: -1 becomes 4294967295, so negative seeds stay distinct
  // from one another.
  SET_VALUE(set, D2D1_TURBULENCE_PROP_SEED, D2D1_PROPERTY_TYPE_UINT32, static_cast<uint32_t>(aSeed));
  // aNoise true selects the fractal sum, false the turbulence function.
  SET_ENUM(set, D2D1_TURBULENCE_PROP_NOISE,
           aNoise ? D2D1_TURBULENCE_NOISE_FRACTAL_SUM : D2D1_TURBULENCE_NOISE_TURBULENCE);
  // Stitching adjusts the noise so that copies of the region can be laid side by side without
  // visible seams.
  SET_BOOL(set, D2D1_TURBULENCE_PROP_STITCHABLE, aStitchable);
  return Output(effect.get());
}

}  // namespace vekt
