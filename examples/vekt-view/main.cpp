// vekt-view: shows an SVG document in a window on the X server.
//
//   vekt-view FILE.svg [--windowed] [--paused-at SECONDS] [--grab-to OUT.png [--grab-after MS]]

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Viewer.h"
#include "ViewerOptions.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  vekt::view::TViewerOptions options;
  std::string error;
  if (!vekt::view::ParseViewerOptions(args, options, error)) {
    std::cerr << "vekt-view: " << error << '\n' << vekt::view::kViewerUsage;
    return 2;
  }
  if (options.Help) {
    std::cout << vekt::view::kViewerUsage;
    return 0;
  }
  try {
    return vekt::view::RunViewer(options, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "vekt-view: " << e.what() << '\n';
    return 1;
  }
}
