#pragma once
// The toolkit's canvas, drawn with cairo on an image surface (a bitmap's)
// or a PDF surface (a printer's). Drawing happens between BeginScene and
// EndScene; calls outside a scene change the matrix only and draw nothing.
//
// Hostile numbers never reach cairo: a matrix that is not finite or not
// invertible makes the calls under it draw nothing (and clip to nothing),
// coordinates that are not finite skip their call, and a dash pattern with a
// negative entry, or entries that are all 0, strokes solid. So cairo never
// latches an error state.

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/fmx/Brush.h"
#include "platform/fmx/PathData.h"
#include "platform/fmx/Types.h"

namespace vekt::platform::fmx {

class TBitmap;

enum class TCornerType : uint8_t { Round, Bevel };

// A saved matrix and clip; the canvas owns it until RestoreState or the
// end of the scene.
class TCanvasSaveState {
 public:
  const TMatrix& Matrix() const noexcept { return FMatrix; }

 private:
  friend class TCanvas;
  TMatrix FMatrix;
  int FDepth = 0;
  int FScene = 0;
};

class TCanvas {
 public:
  // Draws on aSurface (not owned; a reference is kept) of the size in
  // pixels; null draws nothing.
  TCanvas(cairo_surface_t* aSurface, int aWidth, int aHeight);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Ends an open scene and draws on another surface from now on.
  void SetSurface(cairo_surface_t* aSurface, int aWidth, int aHeight);
  cairo_surface_t* Surface() const noexcept { return FSurface; }
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }

  // Nested scenes count; the outermost one starts with the identity matrix
  // and no clip. False without a surface.
  bool BeginScene();
  // Nothing when no scene is open.
  void EndScene();
  int BeginSceneCount() const noexcept { return FSceneCount; }

  const TMatrix& Matrix() const noexcept { return FMatrix; }
  void SetMatrix(const TMatrix& aMatrix);
  // Device pixels per unit under the matrix (a form's scene scale): the
  // matrix maps into units, the scale then into pixels. Scales that are not
  // positive and finite are ignored.
  float Scale() const noexcept { return FScale; }
  void SetScale(float aScale);
  TCanvasSaveState* SaveState();
  // Restores matrix and clip of a state of the open scene and frees it and
  // every state saved after it; other pointers are ignored.
  void RestoreState(TCanvasSaveState* aState);
  void IntersectClipRect(const TRectF& aRect);
  // The box in units (before the matrix, after the scale) outside which
  // nothing drawn now can change a pixel: the surface within the clip.
  // False outside a scene.
  bool ClipBounds(TRectF& aBounds) const;

  TBrush& Fill() noexcept { return FFill; }
  TStrokeBrush& Stroke() noexcept { return FStroke; }
  TFillRule FillRule() const noexcept { return FFillRule; }
  void SetFillRule(TFillRule aRule) noexcept { FFillRule = aRule; }

  // Every pixel, whatever the matrix and clip.
  void Clear(TAlphaColor aColor);
  void FillRect(const TRectF& aRect, float aXRadius, float aYRadius, float aOpacity,
                TCornerType aCornerType = TCornerType::Round);
  void DrawRect(const TRectF& aRect, float aXRadius, float aYRadius, float aOpacity,
                TCornerType aCornerType = TCornerType::Round);
  void FillEllipse(const TRectF& aRect, float aOpacity);
  void DrawEllipse(const TRectF& aRect, float aOpacity);
  void DrawLine(TPointF aFrom, TPointF aTo, float aOpacity);
  void FillPath(const TPathData& aPath, float aOpacity);
  void DrawPath(const TPathData& aPath, float aOpacity);
  // aSource of the bitmap into aDest; aHighSpeed samples the nearest pixel
  // instead of filtering.
  void DrawBitmap(const TBitmap& aBitmap, const TRectF& aSource, const TRectF& aDest, float aOpacity,
                  bool aHighSpeed);
  // Cairo's context in the canvas's units (matrix and clip applied) for
  // plain cairo drawing; null when nothing would draw. The caller leaves
  // cairo's state as it found it.
  cairo_t* NativeContext() const noexcept { return Drawable() ? FCairo : nullptr; }

 private:
  bool Drawable() const noexcept;
  void ApplyMatrix();
  void FillCurrentPath(float aOpacity, const TRectF& aBounds);
  void StrokeCurrentPath(float aOpacity, const TRectF& aBounds);
  // Sets the brush as cairo's source; false when nothing is to be drawn.
  bool SetSource(const TBrush& aBrush, float aOpacity, const TRectF& aBounds);
  // Returns the factor the width and dashes were set up larger by, for
  // dashes too short for cairo (see cairo::DashScale): the stroke is drawn
  // in a space that much smaller.
  double SetPen();
  void AddRectPath(const TRectF& aRect, float aXRadius, float aYRadius, TCornerType aCornerType);
  void AddEllipsePath(const TRectF& aRect);
  void DropStatesFrom(size_t aIndex);

  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCairo = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  int FSceneCount = 0;
  // Scenes begun on this canvas so far: a state of an earlier scene is stale.
  int FSceneSerial = 0;
  TMatrix FMatrix;
  float FScale = 1;
  // The matrix cannot be given to cairo: nothing draws.
  bool FDegenerate = false;
  int FDepth = 0;
  std::vector<std::unique_ptr<TCanvasSaveState>> FStates;
  TBrush FFill;
  TStrokeBrush FStroke;
  TFillRule FFillRule = TFillRule::NonZero;
};

}  // namespace vekt::platform::fmx
