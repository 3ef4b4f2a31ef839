#pragma once
// What a document tells while it loads and renders, by kind, and the
// limits of the work of one render.
//
// Most diagnostics are plain messages (a reference that does not resolve,
// a refused file). The others name a limit against hostile documents that
// was met: the render was stopped (a work budget was spent) or content was
// left out (nesting too deep); either way what was drawn is not the
// document, and a caller that must not show a partial picture tells them
// apart by kind, never by text.

#include <cstdint>
#include <string>

namespace vekt {

struct ISVGElement;

enum TSVGDiagnosticKind : uint8_t {
  dkMessage,
  // Budgets of one render (TSVGRenderLimits): once one is spent the render
  // stops.
  dkDrawnElements,
  dkPatternStamps,
  dkFilterBufferPixels,
  dkFilterDrawPixels,
  dkTextCharacters,
  dkMaskBufferPixels,
  dkImagePixels,
  dkBufferPixels,
  // Nesting bounds: the content past them is left out.
  dkReferenceDepth,
  dkElementDepth,
  dkPatternDepth,
  dkPictureDepth,
};

// True for the kinds that name a limit.
constexpr bool IsLimitDiagnostic(TSVGDiagnosticKind aKind) noexcept { return aKind != dkMessage; }

struct TSVGDiagnostic {
  TSVGDiagnosticKind Kind = dkMessage;
  // The element the diagnostic is about, valid during the call that
  // reports it; null when it concerns no one element.
  ISVGElement* Element = nullptr;
  std::string Text;
};

// The work one render of a document may do, counted over the whole render
// however it is reached: through any number of use elements, pattern
// tiles, markers, masks, clip paths and filter images.
struct TSVGRenderLimits {
  // The defaults keep a render of any document within a few seconds of
  // processor time: an element drawn through references takes a few
  // microseconds, a pattern tile placed about two, a unit of filter work a
  // few nanoseconds, a character of text about two.
  // Elements painted or measured (each time one is reached).
  uint64_t DrawnElements = 500000;
  // A document of many elements may reach each a few times over (measured
  // for the masks and clip paths around it, then painted): the elements
  // limit grows to this many for each element of the document drawn, so
  // that only what references multiply is cut, not a large drawing.
  uint64_t DrawnElementsPerElement = 16;
  // Pattern tiles placed (cells of the tile lattices over painted shapes).
  uint64_t PatternStamps = 1000000;
  // The pixel limits below (filter buffers, filter drawing, mask buffers)
  // hold for a canvas of up to this many pixels, about 1920 x 1080. A
  // larger canvas raises them in proportion to its size, so that a drawing
  // rendered at a higher resolution is not refused for the pixels that
  // resolution alone brings. 0 keeps them fixed.
  uint64_t CanvasPixels = uint64_t{1} << 21;
  // Pixels of the filter buffers held at once (4 bytes each): 256 MiB.
  // The inputs, results and named results of filters count from when they
  // are made until they are freed; a result is freed once the last
  // primitive that reads it has run.
  uint64_t FilterBufferPixels = uint64_t{1} << 26;
  // Units of filter work: a unit is about one simple pass over one pixel
  // (a copy or a composite of it). Every primitive counts the pixels it
  // reads and computes as many times as its loops pass over them (a blur
  // once for every box or kernel tap along each axis, turbulence for every
  // octave, a convolution for every kernel cell), before it runs.
  uint64_t FilterDrawPixels = uint64_t{1} << 29;
  // Characters of text laid out (each time a text element's layout is
  // made): a character costs about two microseconds and 300 bytes
  // (its layout record, glyph and positions).
  uint64_t TextCharacters = uint64_t{1} << 21;
  // Pixels of the buffers masks are drawn into (4 bytes each, freed when
  // the mask is applied): a pixel costs about ten nanoseconds, its content
  // drawn and its luminance taken and applied.
  uint64_t MaskBufferPixels = uint64_t{1} << 27;
  // Pixels of the raster pictures the render draws, decoded (4 bytes
  // each): each picture counts once, however many elements show it, and a
  // picture kept decoded from an earlier render counts again, as it is
  // held while drawn. A pixel costs about ten nanoseconds to decode; the
  // limit is that of the largest single picture, 1 GiB.
  uint64_t ImagePixels = uint64_t{1} << 28;
  // Pixels of the offscreen buffers held at once while elements are drawn
  // into them (4 bytes each): 256 MiB. An element with group opacity, a
  // clip path, a mask or a filter is drawn into a buffer of its own, with
  // a copy for its clip path or mask, and so is a pattern tile; an element
  // nested in another such element holds one more while its parents' are
  // held, so that a few hundred nested groups over a large canvas would
  // otherwise need many gigabytes at once.
  uint64_t BufferPixels = uint64_t{1} << 26;
};

}  // namespace vekt
