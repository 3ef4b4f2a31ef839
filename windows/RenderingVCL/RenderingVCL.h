#pragma once
// Routines of the desktop package around rendering: a root painted into a
// widget-set bitmap or a command list, bitmaps written as an icon, PNG or
// JPEG, a bitmap filled with one colour, and conversions between the
// widget set's colours and the engine's.

#include <string>
#include <vector>

#include "Common/Core/IntfRoot.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Picture.h"
#include "windows/ElementsVCL/ElementsVCL.h"

namespace vekt::vcl {

using TColor = platform::vcl::TColor;
using TIcon = platform::vcl::TIcon;

// Paints the root's document into the bitmap through a bitmap context of
// the manager, fitted into the bitmap's size divided by aScale and drawn
// aScale times as large (0 counts as 1). Nothing for a null or empty
// bitmap. The bitmap's formats are used as they are; with
// aPreserveContent its picture is the background, else the new picture
// replaces it. The scene is closed also when painting raises. Raises
// ESvgException for a negative or not finite scale.
void SVGRenderToBitmap(ISVGRoot* aRoot, TBitmap* aBitmap, double aScale, TSVGRenderOptions aRenderOptions,
                       bool aAutoViewBox, TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                       TSVGBufferQuality aQuality, bool aPreserveContent);
void SVGRenderToBitmap(ISVGRoot* aRoot, TBitmap* aBitmap, TSVGRenderOptions aRenderOptions, bool aAutoViewBox,
                       TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                       TSVGBufferQuality aQuality, bool aPreserveContent);

// Records the root's document, fitted into aWidth x aHeight, into the
// command list; nothing for a null list or an empty size.
void SVGRenderToCmdList(ISVGRoot* aRoot, ISVGRenderContextCmdList* aCmdList, int aWidth, int aHeight,
                        TSVGRenderOptions aRenderOptions, TSVGTextFormattingOptions aTextFormattingOptions,
                        bool aAutoViewBox, TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                        TSVGBufferQuality aQuality);

// An icon file of the bitmaps, in order, loaded into a new icon. Without a
// mask list a 32-bit bitmap is stored as a PNG image, any other as a
// device-independent bitmap with an opaque mask; with one (as many entries
// as bitmaps, each monochrome and of its bitmap's size) every bitmap is a
// device-independent bitmap with its mask. Images are at most 256 pixels a
// side (256 is stored as 0). Raises ESvgException for a null or empty
// bitmap or mask ("Invalid bitmap."), a mask list of another length, a
// 24-bit bitmap, a mask that is not monochrome, a larger image or more
// images than an icon file counts.
RefPtr<TIcon> SVGCreateIcon(const std::vector<TBitmap*>& aBitmaps, const std::vector<TBitmap*>* aMasks);

// PNG of the bitmap. A 32-bit bitmap keeps its alpha: premultiplied colour
// is divided by it (rounded, at most 255); straight colour is kept (opaque
// for afIgnored); fully transparent pixels are 0, 0, 0, 0. Raises
// ESvgException "Invalid bitmap." for a null or empty bitmap.
void SaveBitmapAsPng(TBitmap* aBitmap, platform::rtl::TStream& aStream);
// To aFileName with its extension made ".png", through a file beside it
// that replaces the old one only when complete.
void SaveBitmapAsPng(TBitmap* aBitmap, const std::string& aFileName);
void SaveBitmapAsJpg(TBitmap* aBitmap, platform::rtl::TStream& aStream);
// To aFileName with its extension made ".jpg", as above.
void SaveBitmapAsJpg(TBitmap* aBitmap, const std::string& aFileName);

// Every pixel of a 32-bit bitmap becomes aColor's bytes (B, G, R, A of
// 0xAARRGGBB, as they are); a 24-bit one its colour; other formats are
// left alone.
void FillBitmap(TBitmap* aBitmap, uint32_t aColor);

// clNone is transparent black; system colours become their RGB value.
TAlphaColor ColorToSvgColor(TColor aColor);
// Alpha is dropped.
TColor SvgColorToColor(TAlphaColor aColor);
// "#RRGGBBAA" in upper case.
std::string ColorToCSSColor(TColor aColor);
// The colour a control shows: its parent's when it takes that, else its
// own as RGB; 0 for null.
TColor GetControlColor(platform::vcl::TControl* aControl);

}  // namespace vekt::vcl
