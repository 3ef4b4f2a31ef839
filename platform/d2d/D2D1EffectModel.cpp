// Effects of any class: property values checked against the class's list,
// outputs computed on the CPU when first used and kept for as long as
// nothing before them changes, and the registry of the classes made above
// this layer.

#include "platform/d2d/D2D1EffectModel.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/d2d/D2D1Internal.h"

namespace vekt::platform::d2d {

// TD2D1Pixels

namespace {

// Pixels a picture may hold at the most (1 GiB of BGRA).
constexpr int64_t kMaxEffectPixels = int64_t{1} << 28;

}  // namespace

// A copy shares the surface and only raises its reference count, so pixels written through one
// copy show in all of them. Position and alpha flag belong to each copy.
TD2D1Pixels::TD2D1Pixels(const TD2D1Pixels& aOther)
    : FSurface(aOther.FSurface ? cairo_surface_reference(aOther.FSurface) : nullptr),
      FLeft(aOther.FLeft), FTop(aOther.FTop), FPremultiplied(aOther.FPremultiplied) {}

TD2D1Pixels& TD2D1Pixels::operator=(const TD2D1Pixels& aOther) {
  if (this == &aOther) return *this;
  cairo_surface_t* old = FSurface;
  // Takes the new reference before giving up the old one. If both objects hold the same surface,
  // its count cannot reach zero in between.
  FSurface = aOther.FSurface ? cairo_surface_reference(aOther.FSurface) : nullptr;
  if (old) cairo_surface_destroy(old);
  FLeft = aOther.FLeft;
  FTop = aOther.FTop;
  FPremultiplied = aOther.FPremultiplied;
  return *this;
}

TD2D1Pixels::~TD2D1Pixels() {
  if (FSurface) cairo_surface_destroy(FSurface);
}

// Makes a transparent picture covering aRect. It is built in a local object, so aPixels keeps its
// old content on failure.
HRESULT TD2D1Pixels::Create(const TD2D1PixelRect& aRect, bool aPremultiplied, TD2D1Pixels& aPixels) {
  // Subtracts in 64 bits, where far-apart edges cannot overflow, and treats a reversed rectangle
  // as empty: Left 10 with Right 5 gives width 0.
  const int64_t w = std::max<int64_t>(0, int64_t{aRect.Right} - aRect.Left);
  const int64_t h = std::max<int64_t>(0, int64_t{aRect.Bottom} - aRect.Top);
  // The sides are limited as well as the area, because a long, thin picture could pass the area
  // test alone. A picture of 20000 by 20000 has 400,000,000 pixels, above 2^28 = 268,435,456, and
  // fails.
  if (w > kD2D1MaxEffectSide || h > kD2D1MaxEffectSide || w * h > kMaxEffectPixels) return E_OUTOFMEMORY;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return E_OUTOFMEMORY;
  }
  TD2D1Pixels pixels;
  pixels.FSurface = s;
  pixels.FLeft = aRect.Left;
  pixels.FTop = aRect.Top;
  // Only records how the pixels are to be read; nothing is converted.
  pixels.FPremultiplied = aPremultiplied;
  aPixels = pixels;
  return S_OK;
}

// Wraps an existing image surface without copying, so later changes to it show in the view. The
// caller keeps its own reference. The flush brings the memory up to date for direct reading
// through Data.
TD2D1Pixels TD2D1Pixels::View(cairo_surface_t* aSurface) {
  TD2D1Pixels pixels;
  cairo_surface_flush(aSurface);
  pixels.FSurface = cairo_surface_reference(aSurface);
  return pixels;
}

// The four accessors return zero or null for an object without a surface, so it can be measured
// like any empty picture.
int TD2D1Pixels::Width() const { return FSurface ? cairo_image_surface_get_width(FSurface) : 0; }
int TD2D1Pixels::Height() const { return FSurface ? cairo_image_surface_get_height(FSurface) : 0; }
int TD2D1Pixels::Stride() const { return FSurface ? cairo_image_surface_get_stride(FSurface) : 0; }
uint8_t* TD2D1Pixels::Data() const { return FSurface ? cairo_image_surface_get_data(FSurface) : nullptr; }

// Shifts only the recorded position; the result still shares its pixels with this object.
TD2D1Pixels TD2D1Pixels::Moved(int aDx, int aDy) const {
  TD2D1Pixels moved(*this);
  moved.FLeft += aDx;
  moved.FTop += aDy;
  return moved;
}

// Gives a window into the same pixels. aRect uses the same coordinates as FLeft and FTop and must
// lie inside this picture, which must have a surface; neither is checked here.
TD2D1Pixels TD2D1Pixels::Part(const TD2D1PixelRect& aRect) const {
  static const cairo_user_data_key_t kParent{};
  // With FLeft 10, FTop 20 and a stride of 400, a part starting at (15, 22) begins 2 * 400 + 5 * 4
  // = 820 bytes in. The part keeps the whole picture's stride so that its rows line up.
  uint8_t* data = Data() + static_cast<size_t>(aRect.Top - FTop) * Stride() + static_cast<size_t>(aRect.Left - FLeft) * 4;
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, aRect.Width(), aRect.Height(), Stride());
  // The part keeps the whole alive.
  cairo_surface_set_user_data(s, &kParent, cairo_surface_reference(FSurface),
                              [](void* aParent) { cairo_surface_destroy(static_cast<cairo_surface_t*>(aParent)); });
  TD2D1Pixels part;
  part.FSurface = s;
  part.FLeft = aRect.Left;
  part.FTop = aRect.Top;
  part.FPremultiplied = FPremultiplied;
  return part;
}

cairo_surface_t* TD2D1Pixels::Surface() const {
  if (!FSurface) return nullptr;
  // Pixels may have been written through Data since cairo last looked. The returned reference is
  // the caller's to destroy.
  cairo_surface_mark_dirty(FSurface);
  return cairo_surface_reference(FSurface);
}

// Reads the property's bytes as floats: 16 bytes give 4 values. An unknown index gives an empty
// vector, and bytes left over after the last whole float are dropped.
std::vector<float> TD2D1EffectState::Floats(uint32_t aIndex) const {
  const std::vector<uint8_t>& bytes = Value(aIndex);
  std::vector<float> values(bytes.size() / sizeof(float));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

bool D2D1IsInfinite(const D2D1_RECT_F& aBounds) {
  return std::isinf(aBounds.left) || std::isinf(aBounds.top) || std::isinf(aBounds.right) ||
         std::isinf(aBounds.bottom);
}

// Rounds outwards so that partly covered pixels are included: edges 1.2 and 3.1 become 1 and 4. On
// failure aRect is emptied.
bool D2D1PixelBounds(const D2D1_RECT_F& aBounds, TD2D1PixelRect& aRect) {
  constexpr double kLimit = 1 << 30;
  const double l = std::floor(aBounds.left), t = std::floor(aBounds.top);
  const double r = std::ceil(aBounds.right), b = std::ceil(aBounds.bottom);
  // Stated as a negated condition so that a NaN edge, for which every comparison is false, fails
  // too.
  if (!(l >= -kLimit && t >= -kLimit && r <= kLimit && b <= kLimit)) {
    aRect = {};
    return false;
  }
  // A right or bottom edge before its opposite is pulled up to it, giving an empty rectangle
  // instead of a negative size.
  aRect = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(std::max(l, r)),
           static_cast<int>(std::max(t, b))};
  return true;
}

// Cuts out or extends a picture to aRect. Where aRect reaches past the source, the new surface's
// transparent pixels remain: for a source spanning 0 to 100 and a request of 50 to 150, columns 50
// to 99 are copied.
HRESULT D2D1CopyPixels(const TD2D1Pixels& aSource, const TD2D1PixelRect& aRect, TD2D1Pixels& aPixels) {
  TD2D1Pixels out;
  if (const HRESULT hr = TD2D1Pixels::Create(aRect, aSource.Premultiplied(), out); FAILED(hr)) return hr;
  const TD2D1PixelRect s = aSource.Rect();
  const int left = std::max(s.Left, aRect.Left), right = std::min(s.Right, aRect.Right);
  const int top = std::max(s.Top, aRect.Top), bottom = std::min(s.Bottom, aRect.Bottom);
  // The test left < right matters when the two do not overlap: a negative width would turn into a
  // huge size in memcpy.
  for (int y = top; y < bottom && left < right; ++y)
    std::memcpy(out.Data() + static_cast<size_t>(y - aRect.Top) * out.Stride() + (left - aRect.Left) * 4,
                aSource.Data() + static_cast<size_t>(y - s.Top) * aSource.Stride() + (left - s.Left) * 4,
                static_cast<size_t>(right - left) * 4);
  aPixels = out;
  return S_OK;
}

namespace {

// Effects feeding effects are evaluated recursively; a longer chain fails
// instead of exhausting the stack.
constexpr int kMaxEffectDepth = 600;
// A blob takes at most this many bytes.
constexpr uint32_t kMaxBlobSize = 1u << 22;

class TEffect;

// Stands for an effect wherever an image is expected. TEffect recognises this type among its
// inputs and then evaluates the effect behind it directly. It holds the effect but not the other
// way round, so asking for an output creates no reference cycle.
class TEffectOutput : public ID2D1Image {
 public:
  explicit TEffectOutput(TEffect* aEffect);
  cairo_pattern_t* CreateImagePattern(HRESULT& aError) override;
  D2D1_RECT_F GetImageBounds() override;
  TEffect* Effect() const { return FEffect.get(); }

 private:
  RefPtr<TEffect> FEffect;
};

// Folds one value into a running hash. The result depends on the order of the values, so
// exchanging two inputs counts as a change.
uint64_t Mix(uint64_t aHash, uint64_t aValue) {
  aHash ^= aValue + 0x9E3779B97F4A7C15ull + (aHash << 6) + (aHash >> 2);
  return aHash * 0xFF51AFD7ED558CCDull;
}

// One instance of an effect class. Setters only store and raise FVersion; the work happens when
// bounds, pixels or a pattern are asked for. The class's callbacks then receive this object as
// TD2D1EffectState and fetch their inputs through it, which may lead into further effects.
class TEffect : public ID2D1Effect, public TD2D1EffectState {
 public:
  // FClass is declared first and so is set before the other members read it. FValues and FContexts
  // run parallel to the class's property list and are indexed by slot.
  explicit TEffect(std::shared_ptr<const TD2D1EffectClass> aClass)
      : FClass(std::move(aClass)), FInputs(FClass->InputCount), FContexts(FClass->Properties.size()) {
    FValues.reserve(FClass->Properties.size());
    for (const TD2D1EffectProperty& p : FClass->Properties) FValues.push_back(p.Default);
  }

  // ID2D1Effect
  void SetInput(uint32_t aIndex, ID2D1Image* aInput, bool) override {
    // An index out of range is ignored without touching FVersion. A null image is accepted and
    // disconnects the input.
    if (aIndex >= FInputs.size()) return;
    FInputs[aIndex] = aInput;
    ++FVersion;
  }
  uint32_t GetInputCount() override { return static_cast<uint32_t>(FInputs.size()); }
  HRESULT SetValue(uint32_t aIndex, D2D1_PROPERTY_TYPE aType, const void* aData, uint32_t aDataSize) override {
    const int slot = Slot(aIndex);
    if (slot < 0 || (!aData && aDataSize > 0)) return D2DERR_INVALID_PROPERTY;
    const TD2D1EffectProperty& p = FClass->Properties[static_cast<size_t>(slot)];
    // Enumerations and unsigned integers may be passed for each other; other types must match
    // exactly.
    const bool integral = p.Type == D2D1_PROPERTY_TYPE_ENUM || p.Type == D2D1_PROPERTY_TYPE_UINT32;
    const bool typeOk = aType == p.Type ||
                        (integral && (aType == D2D1_PROPERTY_TYPE_ENUM || aType == D2D1_PROPERTY_TYPE_UINT32));
    // Colour contexts are objects, not bytes, and go through the other SetValue.
    if (!typeOk || p.Type == D2D1_PROPERTY_TYPE_COLOR_CONTEXT) return D2DERR_INVALID_PROPERTY;
    if (p.Type == D2D1_PROPERTY_TYPE_BLOB) {
      // A blob must hold whole floats: 16 bytes pass, 10 do not, and an empty one is allowed.
      // Other properties must have exactly the size of their default.
      if (aDataSize % sizeof(float) != 0 || aDataSize > kMaxBlobSize) return D2DERR_INVALID_PROPERTY;
    } else if (aDataSize != p.Default.size()) {
      return D2DERR_INVALID_PROPERTY;
    }
    if (integral) {
      uint32_t v = 0;
      std::memcpy(&v, aData, sizeof v);
      // p.Max itself is still allowed. Only the integral types are checked against a range here.
      if (v > p.Max) return D2DERR_INVALID_PROPERTY;
    }
    const auto* bytes = static_cast<const uint8_t*>(aData);
    FValues[static_cast<size_t>(slot)].assign(bytes, bytes + aDataSize);
    // Makes the stamp of the kept pixels stale, here and in effects fed by this one.
    ++FVersion;
    return S_OK;
  }
  HRESULT SetValue(uint32_t aIndex, ID2D1ColorContext* aColorContext) override {
    const int slot = Slot(aIndex);
    if (slot < 0 || FClass->Properties[static_cast<size_t>(slot)].Type != D2D1_PROPERTY_TYPE_COLOR_CONTEXT)
      return D2DERR_INVALID_PROPERTY;
    FContexts[static_cast<size_t>(slot)] = aColorContext;
    ++FVersion;
    return S_OK;
  }
  void GetOutput(RefPtr<ID2D1Image>& aOutput) override { aOutput = RefPtr<ID2D1Image>(new TEffectOutput(this)); }

  // TD2D1EffectState
  const std::vector<uint8_t>& Value(uint32_t aIndex) const override {
    // A reference is returned, so the empty answer needs an object that outlives the call.
    static const std::vector<uint8_t> kNone;
    const int slot = Slot(aIndex);
    return slot < 0 ? kNone : FValues[static_cast<size_t>(slot)];
  }
  ID2D1ColorContext* ColorContext(uint32_t aIndex) const override {
    const int slot = Slot(aIndex);
    return slot < 0 ? nullptr : FContexts[static_cast<size_t>(slot)].get();
  }
  uint32_t InputCount() const override { return static_cast<uint32_t>(FInputs.size()); }
  ID2D1Image* Input(uint32_t aIndex) const override {
    return aIndex < FInputs.size() ? FInputs[aIndex].get() : nullptr;
  }
  D2D1_RECT_F InputBounds(uint32_t aIndex) const override {
    if (aIndex >= FInputs.size() || !FInputs[aIndex]) return {};
    if (auto* output = dynamic_cast<TEffectOutput*>(FInputs[aIndex].get()))
      return output->Effect()->Bounds(FDepth + 1);
    return FInputs[aIndex]->GetImageBounds();
  }
  // Fetches an input's pixels. aRegion is needed only for an input without finite bounds;
  // otherwise the result covers the input's full extent, so callers must go by the returned
  // rectangle.
  HRESULT InputPixels(uint32_t aIndex, const TD2D1PixelRect* aRegion, TD2D1Pixels& aPixels) const override {
    if (aIndex >= FInputs.size() || !FInputs[aIndex]) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (auto* output = dynamic_cast<TEffectOutput*>(FInputs[aIndex].get()))
      hr = output->Effect()->Evaluate(aRegion, FDepth + 1, aPixels);
    else
      hr = Rasterize(FInputs[aIndex].get(), aPixels);
    if (FAILED(hr)) return hr;
    // Nothing to show still has a place: one transparent pixel.
    if (aPixels.Width() == 0 || aPixels.Height() == 0) {
      const TD2D1PixelRect r = aPixels.Rect();
      return TD2D1Pixels::Create({r.Left, r.Top, r.Left + 1, r.Top + 1}, true, aPixels);
    }
    return S_OK;
  }

  D2D1_RECT_F Bounds(int aDepth) {
    if (aDepth > kMaxEffectDepth) return {};
    // The callback reaches its inputs through InputBounds, which reads FDepth. The old value is
    // put back because a call may arrive while this effect is already being evaluated.
    const int saved = FDepth;
    FDepth = aDepth;
    // A class without its own bounds function takes the extent of its first input.
    D2D1_RECT_F r = FClass->Bounds ? FClass->Bounds(*this) : InputBounds(0);
    FDepth = saved;
    return r;
  }

  // Settles the rectangle first, then looks for kept pixels, and computes only if the stamp
  // differs. A chain that is too deep fails before anything is worked out.
  HRESULT Evaluate(const TD2D1PixelRect* aRegion, int aDepth, TD2D1Pixels& aPixels) {
    if (aDepth > kMaxEffectDepth) return E_OUTOFMEMORY;
    const D2D1_RECT_F bounds = Bounds(aDepth);
    const bool unbounded = D2D1IsInfinite(bounds);
    TD2D1PixelRect rect;
    if (unbounded) {
      // An output without finite bounds can only be computed for a region the caller names.
      if (!aRegion) return D2DERR_WRONG_STATE;
      rect = *aRegion;
    } else if (!D2D1PixelBounds(bounds, rect)) {
      return E_OUTOFMEMORY;
    }
    const uint64_t stamp = Stamp(aDepth);
    // Unbounded results are never kept, since they fit just the region they were computed for.
    if (!unbounded && FCached.has_value() && FCachedStamp == stamp) {
      aPixels = *FCached;
      return S_OK;
    }
    TD2D1Pixels out;
    HRESULT hr = S_OK;
    if (rect.IsEmpty()) {
      // Nothing to compute, but the zero-sized picture still records where it lies.
      hr = TD2D1Pixels::Create({rect.Left, rect.Top, rect.Left, rect.Top}, true, out);
    } else {
      const int saved = FDepth;
      FDepth = aDepth;
      hr = FClass->Compute ? FClass->Compute(*this, rect, out) : E_NOTIMPL;
      FDepth = saved;
      // A callback that reports success must also have delivered pixels.
      if (SUCCEEDED(hr) && out.IsEmpty()) hr = E_FAIL;
    }
    if (FAILED(hr)) return hr;
    if (!unbounded) {
      // The kept copy and the one handed out share a surface, so writing into the result would
      // alter what later calls get.
      FCached = out;
      FCachedStamp = stamp;
    }
    aPixels = out;
    return S_OK;
  }

  cairo_pattern_t* Pattern(HRESULT& aError) {
    // A class with its own pattern function draws without going through pixels. It starts a new
    // chain, hence depth 0.
    if (FClass->Pattern) {
      FDepth = 0;
      return FClass->Pattern(*this, aError);
    }
    TD2D1Pixels pixels;
    // No region is known here, so an unbounded effect without a pattern function ends in
    // D2DERR_WRONG_STATE.
    if (const HRESULT hr = Evaluate(nullptr, 0, pixels); FAILED(hr)) {
      aError = hr;
      return nullptr;
    }
    cairo_surface_t* s = pixels.Surface();
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    // The pattern holds its own reference by now, so the one from Surface is given back.
    cairo_surface_destroy(s);
    cairo_matrix_t m;
    // A pattern matrix maps drawing coordinates to picture coordinates, hence the minus signs:
    // with Left 10, drawing at x = 10 reads picture column 0.
    cairo_matrix_init_translate(&m, -pixels.Rect().Left, -pixels.Rect().Top);
    cairo_pattern_set_matrix(p, &m);
    return p;
  }

 private:
  // Translates a property index into its position in the class's list, since the two need not
  // agree.
  int Slot(uint32_t aIndex) const {
    for (size_t i = 0; i < FClass->Properties.size(); ++i)
      if (FClass->Properties[i].Index == aIndex) return static_cast<int>(i);
    return -1;
  }

  // Changes whenever this output would: its own properties and inputs, and
  // those of every effect before it.
  uint64_t Stamp(int aDepth) const {
    // The address tells apart effects with equal versions; the version tells apart states of the
    // same effect.
    uint64_t h = Mix(reinterpret_cast<uintptr_t>(this), FVersion);
    if (aDepth > kMaxEffectDepth) return h;
    for (const RefPtr<ID2D1Image>& input : FInputs) {
      auto* output = dynamic_cast<TEffectOutput*>(input.get());
      h = Mix(h, output ? output->Effect()->Stamp(aDepth + 1) : reinterpret_cast<uintptr_t>(input.get()));
    }
    return h;
  }

  // An image that is not an effect's output: a bitmap's own pixels, else
  // the image drawn over its bounds.
  static HRESULT Rasterize(ID2D1Image* aImage, TD2D1Pixels& aPixels) {
    // Needed here because the direct view below never calls CreateImagePattern, where a bitmap
    // refuses to be drawn.
    if (auto* bitmap1 = dynamic_cast<ID2D1Bitmap1*>(aImage);
        bitmap1 && (bitmap1->GetOptions() & D2D1_BITMAP_OPTIONS_CANNOT_DRAW))
      return D2DERR_BITMAP_CANNOT_DRAW;
    if (auto* bitmap = dynamic_cast<ID2D1Bitmap*>(aImage)) {
      cairo_surface_t* s = bitmap->GetSurface();
      // Only 32-bit image surfaces can be viewed as they are; a bitmap with another kind of
      // surface is drawn like any other image.
      if (s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
          cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32 && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        aPixels = TD2D1Pixels::View(s);
        return S_OK;
      }
    }
    TD2D1PixelRect rect;
    if (!D2D1PixelBounds(aImage->GetImageBounds(), rect)) return E_OUTOFMEMORY;
    TD2D1Pixels out;
    if (const HRESULT hr = TD2D1Pixels::Create(rect, true, out); FAILED(hr)) return hr;
    if (rect.IsEmpty()) {
      aPixels = out;
      return S_OK;
    }
    HRESULT hr = S_OK;
    cairo_pattern_t* p = aImage->CreateImagePattern(hr);
    // No pattern means failure even if the image left hr at success.
    if (!p) return FAILED(hr) ? hr : E_FAIL;
    cairo_surface_t* s = out.Surface();
    cairo_t* cr = cairo_create(s);
    // Moves the image's top left corner to pixel (0, 0): with Left -5, the point x = -5 lands in
    // column 0.
    cairo_translate(cr, -rect.Left, -rect.Top);
    cairo_set_source(cr, p);
    // Copies colour and alpha as they are instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // cairo keeps the first error in its context, so one query covers all the calls above, but it
    // has to come before cairo_destroy.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_pattern_destroy(p);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) return E_OUTOFMEMORY;
    aPixels = out;
    return S_OK;
  }

  std::shared_ptr<const TD2D1EffectClass> FClass;
  std::vector<RefPtr<ID2D1Image>> FInputs;
  std::vector<std::vector<uint8_t>> FValues;
  std::vector<RefPtr<ID2D1ColorContext>> FContexts;
  uint64_t FVersion = 1;
  // The depth of the evaluation running now, handed on to the inputs.
  int FDepth = 0;
  std::optional<TD2D1Pixels> FCached;
  uint64_t FCachedStamp = 0;
};

TEffectOutput::TEffectOutput(TEffect* aEffect) : FEffect(aEffect) {}
cairo_pattern_t* TEffectOutput::CreateImagePattern(HRESULT& aError) { return FEffect->Pattern(aError); }
D2D1_RECT_F TEffectOutput::GetImageBounds() { return FEffect->Bounds(0); }

// Keeps registered classes by id behind a lock. Built-in classes are consulted first and never
// enter the map.
class TEffectRegistry {
 public:
  HRESULT Register(D2D1_EFFECT_CLSID aId, std::shared_ptr<const TD2D1EffectClass> aClass) {
    // A built-in id cannot be taken over.
    if (!aClass || BuiltInEffectClass(aId)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(FLock);
    // Registering an id again replaces its class for effects made later; existing effects keep the
    // class they share.
    FClasses[aId] = std::move(aClass);
    return S_OK;
  }
  std::shared_ptr<const TD2D1EffectClass> Find(D2D1_EFFECT_CLSID aId) {
    if (auto builtIn = BuiltInEffectClass(aId)) return builtIn;
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = FClasses.find(aId);
    return it == FClasses.end() ? nullptr : it->second;
  }

 private:
  std::mutex FLock;
  std::map<D2D1_EFFECT_CLSID, std::shared_ptr<const TD2D1EffectClass>> FClasses;
};

TEffectRegistry& Registry() {
  // Created on first use, so registering works even while other static objects are still being
  // initialised.
  static TEffectRegistry registry;
  return registry;
}

}  // namespace

HRESULT RegisterEffectClass(D2D1_EFFECT_CLSID aId, std::shared_ptr<const TD2D1EffectClass> aClass) {
  return Registry().Register(aId, std::move(aClass));
}

std::shared_ptr<const TD2D1EffectClass> FindEffectClass(D2D1_EFFECT_CLSID aId) { return Registry().Find(aId); }

HRESULT CreateEffectObject(D2D1_EFFECT_CLSID aEffectId, RefPtr<ID2D1Effect>& aEffect) {
  std::shared_ptr<const TD2D1EffectClass> effectClass = Registry().Find(aEffectId);
  // An unknown id leaves aEffect untouched.
  if (!effectClass) return REGDB_E_CLASSNOTREG;
  aEffect = RefPtr<ID2D1Effect>(new TEffect(std::move(effectClass)));
  return S_OK;
}

}  // namespace vekt::platform::d2d
