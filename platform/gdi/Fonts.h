#pragma once
// Fonts on device contexts over fontconfig and FreeType: logical fonts
// mapped to the installed fonts or to fonts added to the process, their
// text metrics, kerning pairs and glyph outlines in the native record
// format, font-family enumeration, and private fonts from files and memory.
// Records keep the platform's layout and names; sizes are in logical units
// (pixels), metrics rounded to whole units as the platform rounds them.

#include <cstdint>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WinTypes.h"

namespace vekt::platform::gdi {


struct POINT {
  LONG x = 0, y = 0;
};

inline constexpr int LF_FACESIZE = 32;

inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;

// Font types of the enumeration and pitch-and-family bits of its metrics.
inline constexpr DWORD RASTER_FONTTYPE = 0x1;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x4;
inline constexpr BYTE TMPF_FIXED_PITCH = 0x1;
inline constexpr BYTE TMPF_VECTOR = 0x2;
inline constexpr BYTE TMPF_TRUETYPE = 0x4;

inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;

// Glyph outline formats and flags.
inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr UINT GGO_GLYPH_INDEX = 0x80;
inline constexpr UINT GGO_UNHINTED = 0x100;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;

// Private-font flags.
inline constexpr DWORD FR_PRIVATE = 0x10;
inline constexpr DWORD FR_NOT_ENUM = 0x20;

struct LOGFONTW {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICW {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 96;
  LONG tmDigitizedAspectY = 96;
  char16_t tmFirstChar = 0;
  char16_t tmLastChar = 0;
  char16_t tmDefaultChar = 0;
  char16_t tmBreakChar = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

struct OUTLINETEXTMETRICW {
  UINT otmSize = 0;
  TEXTMETRICW otmTextMetrics;
  UINT otmfsSelection = 0;
  UINT otmfsType = 0;
  int otmsCharSlopeRise = 1;
  int otmsCharSlopeRun = 0;
  int otmItalicAngle = 0;
  UINT otmEMSquare = 0;
  int otmAscent = 0;
  int otmDescent = 0;
  UINT otmLineGap = 0;
  UINT otmsCapEmHeight = 0;
  UINT otmsXHeight = 0;
  RECT otmrcFontBox;
  int otmMacAscent = 0;
  int otmMacDescent = 0;
  UINT otmMacLineGap = 0;
  UINT otmusMinimumPPEM = 0;
  UINT otmsStrikeoutSize = 0;
  int otmsStrikeoutPosition = 0;
  int otmsUnderscoreSize = 0;
  int otmsUnderscorePosition = 0;
};

struct KERNINGPAIR {
  WORD wFirst = 0;
  WORD wSecond = 0;
  int iKernAmount = 0;
};

struct FIXED {
  WORD fract = 0;
  int16_t value = 0;
};

struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};

struct POINTFX {
  FIXED x, y;
};

// The native outline: per contour a header (cb counts the header and its
// curve records), then records of a type and cpfx points each.
struct TTPOLYGONHEADER {
  DWORD cb = 0;
  DWORD dwType = TT_POLYGON_TYPE;
  POINTFX pfxStart;
};

struct TTPOLYCURVE {
  WORD wType = 0;
  WORD cpfx = 0;
  POINTFX apfx[1];
};

struct GLYPHMETRICS {
  UINT gmBlackBoxX = 0;
  UINT gmBlackBoxY = 0;
  POINT gmptGlyphOrigin;
  int16_t gmCellIncX = 0;
  int16_t gmCellIncY = 0;
};

// Graphics objects. A font stays valid until DeleteObject, which refuses
// an object selected into a device context and the stock objects.
struct TGdiObject;
using HGDIOBJ = TGdiObject*;
using HFONT = TGdiObject*;

inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// A device context with no surface, drawing nothing, for font work; it
// starts with the system font selected.
HDC CreateCompatibleDC(HDC aDC);
int SetGraphicsMode(HDC aDC, int aMode);
int GetGraphicsMode(HDC aDC);
HGDIOBJ GetStockObject(int aIndex);
// The previously selected object of the kind, or null for a null or
// unknown object.
HGDIOBJ SelectObject(HDC aDC, HGDIOBJ aObject);
BOOL DeleteObject(HGDIOBJ aObject);

HFONT CreateFontIndirectW(const LOGFONTW* aLogFont);
// The size of the record (aData null) or the bytes copied; 0 when no font
// is selected or the record is too small.
UINT GetOutlineTextMetricsW(HDC aDC, UINT aSize, OUTLINETEXTMETRICW* aData);
BOOL GetTextMetricsW(HDC aDC, TEXTMETRICW* aMetrics);
// The family name of the face the selected font maps to, terminated, cut
// to aCount units; the units copied with the terminator (the length the
// name needs when aName is null), 0 when no font is selected.
int GetTextFaceW(HDC aDC, int aCount, char16_t* aName);
// The number of pairs of the font's kerning table (aPairs null), else the
// number copied (at most aCount), by character codes.
DWORD GetKerningPairsW(HDC aDC, DWORD aCount, KERNINGPAIR* aPairs);
// The metrics and outline of a glyph (a character, or a glyph index with
// GGO_GLYPH_INDEX). Returns the outline's size when aBuffer is null, the
// bytes written otherwise, GDI_ERROR on failure or a small buffer.
DWORD GetGlyphOutlineW(HDC aDC, UINT aChar, UINT aFormat, GLYPHMETRICS* aMetrics, DWORD aSize,
                       void* aBuffer, const MAT2* aMatrix);

using FONTENUMPROCW = int (*)(const LOGFONTW* aLogFont, const TEXTMETRICW* aMetrics, DWORD aFontType,
                              LPARAM aParam);
// With an empty face name one call per family, else one per face of the
// family named (without regard to case); the fonts added from files
// without FR_NOT_ENUM come first. Stops when the callback answers 0;
// returns the last answer (1 when nothing was enumerated).
int EnumFontFamiliesExW(HDC aDC, LOGFONTW* aLogFont, FONTENUMPROCW aProc, LPARAM aParam, DWORD aFlags);

// Fonts added for this process. A file font counts its additions; the
// number of faces added, 0 when the file holds no usable font.
int AddFontResourceExW(const char16_t* aFileName, DWORD aFlags, void* aReserved);
BOOL RemoveFontResourceExW(const char16_t* aFileName, DWORD aFlags, void* aReserved);
// The data is copied; null when it holds no usable font.
HANDLE AddFontMemResourceEx(const void* aData, DWORD aSize, void* aReserved, DWORD* aFontCount);
BOOL RemoveFontMemResourceEx(HANDLE aHandle);

}  // namespace vekt::platform::gdi
