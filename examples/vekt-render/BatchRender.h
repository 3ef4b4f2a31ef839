#pragma once
// Renders every SVG file of a folder to PNG, several at a time.

#include <string>

#include "RenderJob.h"

namespace vekt {

struct TBatchOptions {
  std::string InputDir;
  std::string OutDir;
  // Files rendered at the same time; each has its own document root, so
  // the pictures are the same whatever the number.
  unsigned Jobs = 1;
  // Size and background of every picture (its OnLog is replaced per file).
  TRenderJob Job;
};

// Renders the folder's *.svg files (in name order) to OUT/NAME.png. A file
// that fails is reported on stderr with its messages and the others still
// render; a progress line is kept on stderr while it runs on a terminal for
// more than a second, and a summary is printed on stdout at the end.
// Returns the exit status: 0 when every file rendered, 1 otherwise.
int RenderBatch(const TBatchOptions& aOptions);

}  // namespace vekt
