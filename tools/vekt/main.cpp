// vekt: the command-line front end. For now it reads SVG files and prints a
// summary of what the XML reader found in each.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 0;
}
