#pragma once
// The effect object model: an effect class is a list of inputs and typed
// properties plus the function that computes the output's pixels on the
// CPU. Outputs are computed when first used (drawn, read or fed to another
// effect) and kept until a property or an input of the effect or of an
// effect before it changes. A bitmap input is read when the output is
// computed.
//
// The transforms, crop and flood are built in; every other class exists
// once an implementation is registered for its identifier
// (RegisterEffectClass), so the pixel kernels can live above this layer.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/d2d/D2D1_1.h"

namespace vekt::platform::d2d {

// An integer rectangle of an image's space (right and bottom exclusive).
struct TD2D1PixelRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// Computed pixels: 32-bit BGRA rows at an integer origin of the image's
// space, premultiplied unless Premultiplied is false (after UnPremultiply).
// Copies share the pixels; whoever computes pixels makes them new.
class TD2D1Pixels {
 public:
  TD2D1Pixels() = default;
  TD2D1Pixels(const TD2D1Pixels& aOther);
  TD2D1Pixels& operator=(const TD2D1Pixels& aOther);
  ~TD2D1Pixels();

  // New transparent pixels over aRect; E_OUTOFMEMORY past the size limit.
  static HRESULT Create(const TD2D1PixelRect& aRect, bool aPremultiplied, TD2D1Pixels& aPixels);
  // The pixels of an ARGB32 image surface (shared, not copied) at the
  // origin; they are read, never written.
  static TD2D1Pixels View(cairo_surface_t* aSurface);

  bool IsEmpty() const { return FSurface == nullptr; }
  TD2D1PixelRect Rect() const { return {FLeft, FTop, FLeft + Width(), FTop + Height()}; }
  int Width() const;
  int Height() const;
  int Stride() const;
  uint8_t* Data() const;
  size_t Size() const { return static_cast<size_t>(Stride()) * static_cast<size_t>(Height()); }
  bool Premultiplied() const { return FPremultiplied; }
  void SetPremultiplied(bool aValue) { FPremultiplied = aValue; }
  // The same pixels at another origin.
  TD2D1Pixels Moved(int aDx, int aDy) const;
  // The part over aRect (which lies within Rect()), sharing the pixels.
  TD2D1Pixels Part(const TD2D1PixelRect& aRect) const;
  // A new reference to the pixels as a cairo surface (flushed).
  cairo_surface_t* Surface() const;

 private:
  cairo_surface_t* FSurface = nullptr;
  int FLeft = 0, FTop = 0;
  bool FPremultiplied = true;
};

// Pictures made by effects have at most this many pixels a side.
inline constexpr int kD2D1MaxEffectSide = 16384;

// One property: its index, its type and its value when the effect is made.
// The default's size is the size a value must have; a blob takes any
// whole number of floats.
struct TD2D1EffectProperty {
  uint32_t Index = 0;
  D2D1_PROPERTY_TYPE Type = D2D1_PROPERTY_TYPE_FLOAT;
  std::vector<uint8_t> Default;
  // Enumerations and unsigned values: the largest value allowed.
  uint32_t Max = UINT32_MAX;
};

template <class T>
TD2D1EffectProperty D2D1Property(uint32_t aIndex, D2D1_PROPERTY_TYPE aType, const T& aDefault,
                                 uint32_t aMax = UINT32_MAX) {
  TD2D1EffectProperty p{aIndex, aType, std::vector<uint8_t>(sizeof(T)), aMax};
  std::memcpy(p.Default.data(), &aDefault, sizeof(T));
  return p;
}

// What an effect's functions see: its property values and its inputs.
class TD2D1EffectState {
 public:
  virtual ~TD2D1EffectState() = default;
  // The bytes of a property (empty for an unknown index).
  virtual const std::vector<uint8_t>& Value(uint32_t aIndex) const = 0;
  virtual ID2D1ColorContext* ColorContext(uint32_t aIndex) const = 0;
  virtual uint32_t InputCount() const = 0;
  // Input aIndex itself (null when unset), for effects that re-map it.
  virtual ID2D1Image* Input(uint32_t aIndex) const = 0;
  // The bounds of input aIndex (empty without one; infinite for a flood).
  virtual D2D1_RECT_F InputBounds(uint32_t aIndex) const = 0;
  // The pixels of input aIndex; an input without bounds of its own (a
  // flood) gives the part aRegion asks for.
  virtual HRESULT InputPixels(uint32_t aIndex, const TD2D1PixelRect* aRegion, TD2D1Pixels& aPixels) const = 0;

  template <class T>
  T Get(uint32_t aIndex) const {
    T value{};
    const std::vector<uint8_t>& bytes = Value(aIndex);
    if (bytes.size() == sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
  }
  bool Bool(uint32_t aIndex) const { return Get<int32_t>(aIndex) != 0; }
  std::vector<float> Floats(uint32_t aIndex) const;
};

struct TD2D1EffectClass {
  uint32_t InputCount = 1;
  std::vector<TD2D1EffectProperty> Properties;
  // The output's bounds; unset: the first input's bounds.
  std::function<D2D1_RECT_F(const TD2D1EffectState&)> Bounds;
  // Computes the output over aRect (the output's bounds rounded out, or
  // the region asked of an output without bounds).
  std::function<HRESULT(const TD2D1EffectState&, const TD2D1PixelRect& aRect, TD2D1Pixels& aOutput)> Compute;
  // Drawn without computing pixels (transforms of bitmaps); may be unset.
  std::function<cairo_pattern_t*(const TD2D1EffectState&, HRESULT&)> Pattern;
};

// Makes aClass the implementation of aId for every effect made afterwards
// (replacing an earlier one); the built-in classes cannot be replaced.
HRESULT RegisterEffectClass(D2D1_EFFECT_CLSID aId, std::shared_ptr<const TD2D1EffectClass> aClass);
// The class effects of aId are made with now (null when there is none).
std::shared_ptr<const TD2D1EffectClass> FindEffectClass(D2D1_EFFECT_CLSID aId);

// Helpers for computing functions.
// The bounds rounded out to whole pixels; empty when infinite or too large.
bool D2D1PixelBounds(const D2D1_RECT_F& aBounds, TD2D1PixelRect& aRect);
bool D2D1IsInfinite(const D2D1_RECT_F& aBounds);
inline constexpr D2D1_RECT_F kD2D1InfiniteRect{-INFINITY, -INFINITY, INFINITY, INFINITY};
// aSource copied into new pixels over aRect (transparent where it has none).
HRESULT D2D1CopyPixels(const TD2D1Pixels& aSource, const TD2D1PixelRect& aRect, TD2D1Pixels& aPixels);

}  // namespace vekt::platform::d2d
