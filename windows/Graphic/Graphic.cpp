/*
 * Keeps an SVG text as a picture that is parsed late and drawn from a cached bitmap. Loading from
 * a file, a stream or the clipboard ends in TextLoaded, which stores the text, replaces the root
 * and leaves a parse pending. Size queries and drawing then trigger that parse, and both Draw and
 * AssignToBitmap reach the pixels through UpdateBitmap. FRC is a render context on FBitmap, so it
 * is dropped before the bitmap is resized, reassigned or released, and DoTryGetRC makes a new one
 * on demand.
 */
#include "windows/Graphic/Graphic.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "Common/Xml/XMLReader.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "windows/Controls/ControlSupport.h"

namespace vekt::vcl {

using platform::rtl::IInterface;
using platform::rtl::TStringList;
using platform::vcl::TCanvas;
using platform::vcl::TRect;

namespace {

constexpr int kDefaultSize = 100;
// The clipboard's block flags: movable and shared.
constexpr uint32_t kClipboardBlockFlags = 0x2002;

}  // namespace

TVektGraphic::TVektGraphic() {
  CreateRoot();
  // At 0 x 0 the buffer matches no drawable rectangle, so the first Draw of a non-empty one
  // renders.
  FBitmap = TSVGRenderContextManager::CreateCompatibleBitmap(0, 0, false);
  ConnectView(kDefaultSize, kDefaultSize, false, true, 0);
}

TVektGraphic::~TVektGraphic() {
  // The context before its bitmap, then the root.
  FRC = nullptr;
  FBitmap = nullptr;
  FRoot.Release();
}

void TVektGraphic::CreateRoot() { FRoot.Set(MakeRef<TSVGRootVCL>()); }

void TVektGraphic::Assign(IInterface* aSource) {
  auto* source = dynamic_cast<TVektGraphic*>(aSource);
  // The cast gives null for a null source and for a foreign type alike; only the second is an
  // error, hence the test of aSource.
  if (aSource && !source) RaiseAssignError(typeid(*aSource).name(), "TVektGraphic");
  if (source == this) return;
  // The buffer is replaced: its context goes with it.
  FRC = nullptr;
  if (!source) {
    FView.Assign(nullptr);
    // Without a root GetEmpty is true and UpdateBitmap returns at once, until TextLoaded creates a
    // root again.
    FRoot.Set(nullptr);
    FNeedsSize = false;
    FView.SetWidth(kDefaultSize);
    FView.SetHeight(kDefaultSize);
    FBitmap->SetSize(0, 0);
    return;
  }
  FView.Assign(&source->FView);
  // Read before the root is replaced and written back afterwards, so that the source's pending
  // parse decides and not what the new root may cause.
  const bool needsParse = FView.GetNeedsParse();
  const RefPtr<ISVGRoot>& root = source->FRoot.Get();
  FRoot.Set(root ? root->CreateCopy() : RefPtr<ISVGRoot>(MakeRef<TSVGRootVCL>()));
  // A source not parsed yet leaves its copy to parse as well.
  FView.SetNeedsParse(needsParse || !root);
  FBitmap->Assign(*source->FBitmap);
  FNeedsSize = source->FNeedsSize;
}

// Only the text counts: two graphics of different size or settings are equal when their SVG text
// is. Null or another type gives false.
bool TVektGraphic::Equals(const IInterface* aOther) const {
  const auto* other = dynamic_cast<const TVektGraphic*>(aOther);
  return other && other->FView.GetSVG().Text() == FView.GetSVG().Text();
}

bool TVektGraphic::GetEmpty() const {
  const RefPtr<ISVGRoot>& root = FRoot.Get();
  // Text that is loaded but not parsed makes the graphic non-empty even while its root is still
  // empty.
  return !root || (root->GetIsEmpty() && FView.GetSVG().IsEmpty());
}

void TVektGraphic::ParseNow() const {
  // Parsing fills what the text describes; the text itself stays.
  const_cast<TVektGraphic*>(this)->FView.Parse();
}

int TVektGraphic::GetWidth() const {
  ParseNow();
  // Halves round away from zero: a width of 10.5 is reported as 11.
  return int(std::lround(FView.GetWidth()));
}

int TVektGraphic::GetHeight() const {
  ParseNow();
  return int(std::lround(FView.GetHeight()));
}

void TVektGraphic::SetSize(int aWidth, int aHeight) {
  FView.SetWidth(aWidth);
  FView.SetHeight(aHeight);
}

void TVektGraphic::DoAfterParse() {
  FView.CalcSize();
  TVektViewComponent::DoAfterParse();
}

bool TVektGraphic::DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) {
  // A context is made only when none exists and the bitmap has pixels; otherwise a missing one
  // stays missing and the result is false.
  if (!FRC && FBitmap && !FBitmap->GetEmpty()) CreateRC([this] {
    return TSVGRenderContextManager::CreateRenderContextBitmap(FBitmap.get(), FView.GetBufferQuality(), false);
  });
  aRenderContext = FRC;
  return bool(FRC);
}

void TVektGraphic::UpdateBitmap(const TRect& aRect) {
  if (!FRoot.Get()) return;
  const int width = aRect.Right - aRect.Left, height = aRect.Bottom - aRect.Top;
  if (width <= 0 || height <= 0) return;
  // The buffer is reused only if nothing is pending and both dimensions match; a move of the
  // rectangle alone does not render again.
  if (!FView.GetNeedsParse() && !FView.GetNeedsRepaint() && FBitmap->GetWidth() == width &&
      FBitmap->GetHeight() == height)
    return;
  // Parsing comes first because DoAfterParse sets the view's size from the document; the width and
  // height assigned below then replace it with the rectangle's.
  FView.Parse();
  FRC = nullptr;
  FBitmap->SetSize(width, height);
  FView.SetWidth(width);
  FView.SetHeight(height);
  FView.SetNeedsRepaint(true);
  FView.Render(TSVGMatrix::CreateIdentity());
}

void TVektGraphic::Draw(TCanvas& aCanvas, const TRect& aRect) {
  if (aRect.Right <= aRect.Left || aRect.Bottom <= aRect.Top) return;
  UpdateBitmap(aRect);
  // Tested after UpdateBitmap, since the parse and the render it performs can set the error.
  if (FView.GetErrorState() == 0) {
    aCanvas.Draw(aRect.Left, aRect.Top, FBitmap.get());
    return;
  }
  aCanvas.Brush().SetColor(platform::vcl::clWhite);
  aCanvas.Font().SetColor(platform::vcl::clBlack);
  // From the rectangle's corner, so that the message shows wherever the
  // picture is drawn.
  aCanvas.TextRect(aRect, aRect.Left, aRect.Top, FView.GetErrorMsg());
}

bool TVektGraphic::AssignToBitmap(platform::vcl::TBitmap& aBitmap) const {
  const int width = GetWidth(), height = GetHeight();
  auto* self = const_cast<TVektGraphic*>(this);
  // Only the differences of the edges matter to UpdateBitmap, so the origin can be 0, 0.
  self->UpdateBitmap({0, 0, width, height});
  if (FView.GetErrorState() != 0) return false;
  aBitmap.Assign(*FBitmap);
  return true;
}

void TVektGraphic::TextLoaded(const TStringList& aLines) {
  FView.SetSVG(aLines);
  // A fresh root drops the document of the previous text; the flag below makes the next size query
  // or drawing fill it.
  CreateRoot();
  FView.SetNeedsParse(true);
}

void TVektGraphic::LoadFromFile(const std::string& aFileName) {
  TStringList lines;
  XMLLoadToStrings(aFileName, lines);
  TextLoaded(lines);
}

void TVektGraphic::LoadFromStream(platform::rtl::TStream& aStream) {
  TStringList lines;
  lines.LoadFromStream(aStream);
  TextLoaded(lines);
}

void TVektGraphic::SaveToStream(platform::rtl::TStream& aStream) const { FView.GetSVG().SaveToStream(aStream); }

void TVektGraphic::SaveToFile(const std::string& aFileName) const {
  // The process id keeps two processes that save to the same name from sharing a temporary. It
  // lies in the target's directory, so the rename stays within one file system.
  const std::string temporary = aFileName + ".tmp-" + std::to_string(::getpid());
  try {
    FView.GetSVG().SaveToFile(temporary);
    std::filesystem::rename(temporary, aFileName);
  } catch (...) {
    // The overload with an error code does not throw, so a failed removal cannot replace the
    // exception being passed on.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

void TVektGraphic::LoadFromClipboardFormat(uint16_t aFormat, platform::gdi::HGLOBAL aData) {
  if (aFormat != platform::vcl::CF_UNICODETEXT || !aData) return;
  const auto* memory = static_cast<const unsigned char*>(platform::gdi::GlobalLock(aData));
  if (!memory) return;
  std::u16string text;
  // Up to the terminating zero, and never past the block.
  const size_t units = platform::gdi::GlobalSize(aData) / sizeof(char16_t);
  // Whole units only: a block of 7 bytes gives 3, and the odd byte is ignored.
  for (size_t i = 0; i < units; ++i) {
    char16_t unit;
    std::memcpy(&unit, memory + i * sizeof unit, sizeof unit);
    if (unit == 0) break;
    text.push_back(unit);
  }
  platform::gdi::GlobalUnlock(aData);
  TStringList lines;
  lines.SetText(platform::rtl::Utf16ToUtf8(text));
  TextLoaded(lines);
}

void TVektGraphic::SaveToClipboardFormat(uint16_t& aFormat, platform::gdi::HGLOBAL& aData) const {
  aFormat = platform::vcl::CF_UNICODETEXT;
  const std::u16string text = platform::rtl::Utf8ToUtf16(FView.GetSVG().Text());
  // The terminating zero is included: "ab" takes (2 + 1) * 2 = 6 bytes, and c_str supplies the
  // zero that is copied.
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  aData = platform::gdi::GlobalAlloc(kClipboardBlockFlags, bytes);
  if (!aData) throw platform::rtl::Exception("Out of memory");
  try {
    void* memory = platform::gdi::GlobalLock(aData);
    if (!memory) throw platform::rtl::Exception("Out of memory");
    std::memcpy(memory, text.c_str(), bytes);
    platform::gdi::GlobalUnlock(aData);
    platform::vcl::SetClipboardData(aFormat, aData);
  } catch (...) {
    platform::gdi::GlobalUnlock(aData);
    platform::gdi::GlobalFree(aData);
    aData = nullptr;
    throw;
  }
}

bool TVektGraphic::DoMouseDown(TMouseButton aButton, TShiftState aShift, float aClientX, float aClientY,
                               float aScreenX, float aScreenY) {
  return FView.MouseDown(aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
}

bool TVektGraphic::DoMouseMove(TShiftState aShift, float aClientX, float aClientY, float aScreenX, float aScreenY) {
  return FView.MouseMove(aShift, aClientX, aClientY, aScreenX, aScreenY);
}

bool TVektGraphic::DoMouseUp(TMouseButton aButton, TShiftState aShift, float aClientX, float aClientY, float aScreenX,
                             float aScreenY) {
  return FView.MouseUp(aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
}

}  // namespace vekt::vcl
