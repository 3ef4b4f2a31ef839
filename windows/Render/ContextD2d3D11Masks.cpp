// Alpha and luminance masks of the Direct3D 11 context as effect chains
// over a copy of the masked pixels, drawn back in place of them. Buffers
// whose bitmaps are not Direct3D 11 bitmaps go the base context's way.

#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

namespace {

using d2d::ID2D1Image;

// A colour matrix whose four output channels all take aR x red + aG x
// green + aB x blue + aA x alpha of the bytes as they are.
d2d::D2D_MATRIX_5X4_F Spread(double aR, double aG, double aB, double aA) {
  std::array<double, 20> m{};
  for (size_t row = 0; row < 4; ++row) {
    m[row * 5] = aR;
    m[row * 5 + 1] = aG;
    m[row * 5 + 2] = aB;
    m[row * 5 + 3] = aA;
  }
  return SVGColorMatrixToD2DMatrix5x4(m);
}

// aContent's bytes times aMask's weight (spread to every channel by
// aWeights), each product rounded once, as the software masks do.
RefPtr<ID2D1Image> Masked(TSVGContextD2d3D11& aRC, ID2D1Image* aContent, ID2D1Image* aMask,
                          const d2d::D2D_MATRIX_5X4_F& aWeights) {
  RefPtr<ID2D1Image> weight = aRC.EffectColorMatrix(aMask, aWeights, false, true);
  return aRC.EffectComposite(aContent, weight.get(), coArithmetic, 1, 0, 0, 0);
}

// Draws aImage over aRect of the context in place of what it held there,
// with the identity matrix (restored also when drawing raises).
void Replace(TSVGContextD2d3D11& aRC, ID2D1Image* aImage, const TSVGRect& aRect) {
  const TSVGMatrix saved = aRC.GetMatrix();
  if (!aRC.BeginScene()) return;
  try {
    aRC.SetMatrix(TSVGMatrix::CreateIdentity());
    aRC.PushClipRect(aRect);
    aRC.Clear(0);
    aRC.DrawBitmap(aImage, aRect, aRect, 1);
    aRC.PopClipRect();
  } catch (...) {
    aRC.EndScene();
    aRC.SetMatrix(saved);
    throw;
  }
  aRC.EndScene();
  aRC.SetMatrix(saved);
}

}  // namespace

// The context's pixels times the mask's alpha (the mask's pixel (0, 0) on
// the context's).
void TSVGContextD2d3D11::AlphaMask(ISVGBuffer* aMask) {
  if (!aMask) return;
  RefPtr<ISVGBitmap> maskBitmap = aMask->GetBitmap();
  auto* mask = dynamic_cast<ISVGImageD2d3D11*>(maskBitmap.get());
  RefPtr<d2d::ID2D1Bitmap1> own = GetID2D1Bitmap();
  if (!mask || !own || !DeviceContext()) return TSVGBaseRenderContext::AlphaMask(aMask);
  RefPtr<d2d::ID2D1Bitmap1> content = CreateD2D1Bitmap1(GetWidth(), GetHeight());
  if (!content || d2d::FAILED(content->CopyFromBitmap(nullptr, own.get(), nullptr))) return;
  RefPtr<ID2D1Image> result = Masked(*this, content.get(), mask->GetID2D1Image().get(), Spread(0, 0, 0, 1));
  const TSVGRect whole = TSVGRect::Create(0, 0, GetWidth(), GetHeight());
  result = EffectCrop(result.get(), {0, 0, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  if (result) Replace(*this, result.get(), whole);
}

// aDest's pixels (this context's, over aDest's source rectangle) times the
// mask's luminance, worked out in aColorSpace; the mask is placed by the
// two buffers' destination rectangles.
void TSVGContextD2d3D11::LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask, TSVGColorSpace aColorSpace) {
  if (!aDest || !aMask) return;
  RefPtr<ISVGBitmap> destBitmap = aDest->GetBitmap(), maskBitmap = aMask->GetBitmap();
  auto* dest = dynamic_cast<ISVGBitmapD2d3D11*>(destBitmap.get());
  auto* mask = dynamic_cast<ISVGImageD2d3D11*>(maskBitmap.get());
  if (!dest || !mask || !dest->GetID2D1Bitmap() || !DeviceContext())
    return TSVGBaseRenderContext::LuminanceToAlphaMask(aDest, aMask, aColorSpace);
  const auto rounded = aDest->GetSrceRect().Round();
  const TSVGRect srce = TSVGRect::Create(rounded.Left, rounded.Top, rounded.Right, rounded.Bottom);
  const int width = SVGRoundToInt(srce.GetWidth()), height = SVGRoundToInt(srce.GetHeight());
  if (width < 1 || height < 1 || srce.Left < 0 || srce.Top < 0) return;
  RefPtr<d2d::ID2D1Bitmap1> copy = CreateD2D1Bitmap1(width, height);
  const d2d::D2D1_RECT_U from{static_cast<uint32_t>(srce.Left), static_cast<uint32_t>(srce.Top),
                              static_cast<uint32_t>(srce.Left) + static_cast<uint32_t>(width),
                              static_cast<uint32_t>(srce.Top) + static_cast<uint32_t>(height)};
  if (!copy || d2d::FAILED(copy->CopyFromBitmap(nullptr, dest->GetID2D1Bitmap().get(), &from))) return;

  const TSVGColorSpace destSpace = aDest->GetColorSpace();
  const bool destPremultiplied = aDest->GetPremultiplied();
  RefPtr<ID2D1Image> content = EffectConvert(copy.get(), destSpace, aColorSpace, destPremultiplied, true);
  RefPtr<ID2D1Image> maskImage = EffectConvert(mask->GetID2D1Image().get(), maskBitmap->GetColorSpace(), aColorSpace,
                                               maskBitmap->GetPremultiplied(), true);
  const TPoint offset = (aDest->GetDestRect().TopLeft() - aMask->GetDestRect().TopLeft()).Round();
  if (maskImage && (offset.X != 0 || offset.Y != 0))
    maskImage = EffectAffineTransform(maskImage.get(), D2DTranslationMatrix(static_cast<float>(-offset.X),
                                                                            static_cast<float>(-offset.Y)));
  // The luminance of the premultiplied colour is the luminance of the
  // colour times the mask's alpha: a half-transparent white mask keeps
  // half.
  RefPtr<ID2D1Image> result = Masked(*this, content.get(), maskImage.get(), Spread(0.2125, 0.7154, 0.0721, 0));
  result = EffectConvert(result.get(), aColorSpace, destSpace, true, destPremultiplied);
  result = EffectCrop(result.get(), {0, 0, static_cast<float>(width), static_cast<float>(height)});
  if (!result) return;
  // The result's pixel (0, 0) lands on the source rectangle's corner.
  result = EffectAffineTransform(result.get(), D2DTranslationMatrix(static_cast<float>(srce.Left),
                                                                    static_cast<float>(srce.Top)));
  if (result) Replace(*this, result.get(), srce);
}

}  // namespace vekt
