#pragma once
// One render of an SVG file into a bitmap of a chosen size, shared by the
// command-line renderer and the conformance test.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfRoot.h"

namespace vekt {

struct TRenderJob {
  // Target size in pixels; 0 follows the drawing (see vekt-render's usage).
  int Width = 0;
  int Height = 0;
  // ARGB colour painted under the drawing; transparent when unset.
  std::optional<uint32_t> Background;
  // When set, only this element is drawn, fitted to the target.
  std::string ElementID;
  // When set, the document's animation clock is sought to this many
  // milliseconds before drawing; otherwise the document draws unanimated.
  std::optional<uint32_t> TimeMs;
  // Receives each message the document logs while it loads and draws.
  std::function<void(const std::string&)> OnLog;
  // Asked first for every external resource (see the root's handler of the
  // same name); without one, only files beside the document are read.
  TProcLoadExternalResource OnLoadExternalResource;
  // Makes the context the picture is drawn into; a premultiplied sRGB
  // imaging-bitmap context of the size when unset.
  std::function<RefPtr<ISVGRenderContext>(int aWidth, int aHeight)> CreateContext;

  // Renders aFileName; null with aMessage set when the file cannot be read,
  // is not an SVG document, does not render, its drawing failed, or was
  // cut short by a limit against hostile documents (a spent work budget or
  // content nested too deeply), told by the kind of the diagnostic the root
  // reports.
  // aSize, when given, receives the picture's width and height: the
  // context's bitmap may be wider (it holds an even number of columns).
  RefPtr<ISVGRenderContext> RenderFile(const std::string& aFileName, std::string& aMessage,
                                       std::pair<int, int>* aSize = nullptr) const;
  // RenderFile, then saves the picture, at its own size, as PNG.
  bool Render(const std::string& aFileName, const std::string& aOutput, std::string& aMessage) const;
};

}  // namespace vekt
