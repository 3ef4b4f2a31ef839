// vekt-render reads untrusted files, so it is built as a distribution ships
// such programs: position independent (its addresses randomised at each
// start), relocations read-only once applied and every symbol bound at start,
// with a stack protector and fortified library calls, and the system's
// libraries linked as shared ones so their security updates reach it. Its
// ELF headers, as readelf shows them, must say so.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/support/RequiredInputs.h"

namespace vekt::hostile {
namespace {

std::string Readelf(const std::string& aOptions) {
  const std::string command = "LC_ALL=C readelf -W " + aOptions + " '" VEKT_RENDER_EXE "' 2>/dev/null";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The first line of aText that holds aKey, or "".
std::string LineWith(const std::string& aText, const std::string& aKey) {
  std::istringstream lines(aText);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(aKey) != std::string::npos) return line;
  }
  return "";
}

bool Has(const std::string& aText, const std::string& aPart) { return aText.find(aPart) != std::string::npos; }

TEST(Program, IsBuiltAsADistributionShipsPrograms) {
  const std::string header = Readelf("--file-header");
  if (!Has(header, "ELF Header")) VEKT_MISSING_INPUT("readelf (package binutils)");
  EXPECT_TRUE(Has(LineWith(header, "Type:"), "DYN")) << header;

  const std::string segments = Readelf("--segments");
  EXPECT_TRUE(Has(segments, "INTERP")) << "a program, not a library";
  EXPECT_TRUE(Has(segments, "GNU_RELRO")) << segments;

  const std::string dynamic = Readelf("--dynamic");
  EXPECT_TRUE(Has(LineWith(dynamic, "(FLAGS)"), "BIND_NOW")) << dynamic;
  const std::string flags1 = LineWith(dynamic, "(FLAGS_1)");
  EXPECT_TRUE(Has(flags1, "NOW") && Has(flags1, "PIE")) << flags1;
  // Bound by the loader by soname, not copied in. HarfBuzz may be loaded
  // when text is first shaped instead (by soname, through C entry points).
  for (const char* library : {"libcairo.so.2", "libfreetype.so.6", "libfontconfig.so.1", "libpng16.so.16",
                              "libwoff2dec.so", "libstdc++.so.6"})
    EXPECT_TRUE(Has(dynamic, std::string("Shared library: [") + library)) << library;
  EXPECT_NE(Has(dynamic, "Shared library: [libharfbuzz.so.0]"), VEKT_RENDER_BINDS_HARFBUZZ) << dynamic;
  // Abstract slots point at the program's own handler: no symbol relocation
  // for each of them at every start.
  EXPECT_FALSE(Has(Readelf("--relocs"), "__cxa_pure_virtual")) << "abstract slots bound at every start";

  const std::string symbols = Readelf("--dyn-syms");
  EXPECT_TRUE(Has(symbols, "__stack_chk_fail")) << "no stack protector";
#if defined(_FORTIFY_SOURCE) && _FORTIFY_SOURCE > 0
  // Fortified calls go through the C library's checking entry points.
  std::istringstream lines(symbols);
  bool fortified = false;
  for (std::string line; std::getline(lines, line);)
    fortified |= Has(line, "_chk") && !Has(line, "__stack_chk_fail");
  EXPECT_TRUE(fortified) << "no fortified library call";
#endif
}

}  // namespace
}  // namespace vekt::hostile
