#pragma once
// The fonts the font-engine tests see: DejaVu from the system and, when the
// reference suite is present, its fonts, through a fontconfig file of our
// own. Unknown families fall back to sans-serif, which is DejaVu Sans.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace vekt::test {

inline const char* DejaVuSansPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

inline std::string SuiteFontsDir() { return std::string(VEKT_SHARED_DIR) + "/testdata/resvg/fonts"; }

inline bool HaveSuiteFonts() { return std::filesystem::exists(SuiteFontsDir() + "/NotoSansDevanagari-Regular.ttf"); }

// Call before the first factory of the process is made.
inline void UseTestFonts() {
  static const bool installed = [] {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "vekt-test-fonts";
    std::filesystem::create_directories(dir);
    // Test programs run in parallel and each writes this file: it is written
    // under a name of this process and renamed into place, so fontconfig in
    // another process never reads it half written.
    const std::filesystem::path conf = dir / "fonts.conf";
    const std::filesystem::path own = dir / ("fonts.conf." + std::to_string(getpid()));
    std::ofstream out(own);
    out << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
        << "<dir>/usr/share/fonts/truetype/dejavu</dir>\n";
    if (HaveSuiteFonts()) out << "<dir>" << SuiteFontsDir() << "</dir>\n";
    out << "<cachedir>" << (dir / "cache").string() << "</cachedir>\n"
        << "<match target=\"pattern\"><test qual=\"all\" name=\"family\" compare=\"not_eq\">"
           "<string>sans-serif</string></test><edit name=\"family\" mode=\"append_last\">"
           "<string>sans-serif</string></edit></match>\n"
        << "<alias binding=\"strong\"><family>sans-serif</family><prefer><family>DejaVu Sans</family>"
           "</prefer></alias>\n"
        << "<alias binding=\"strong\"><family>serif</family><prefer><family>DejaVu Serif</family>"
           "</prefer></alias>\n"
        << "<alias binding=\"strong\"><family>monospace</family><prefer><family>DejaVu Sans Mono</family>"
           "</prefer></alias>\n"
        // An office font with a metric equal installed, and one with only a
        // preferred look-alike.
        << "<alias binding=\"same\"><family>Courier New</family><accept><family>DejaVu Sans Mono</family>"
           "</accept></alias>\n"
        << "<alias><family>Times New Roman</family><prefer><family>DejaVu Serif</family></prefer></alias>\n"
        << "</fontconfig>\n";
    out.close();
    std::filesystem::rename(own, conf);
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    return true;
  }();
  (void)installed;
}

}  // namespace vekt::test
