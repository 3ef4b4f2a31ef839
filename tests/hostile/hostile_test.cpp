// Each class of hostile document, rendered by the command-line renderer
// under a time and memory bound: refused with a clear message, or drawn,
// but never a crash, a hang, a silent wrong result or exhausted memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HostileDocs.h"
#include "ImageTestSupport.h"
#include "RenderProcess.h"
#include "TempTree.h"

namespace vekt::hostile {
namespace {

namespace fs = std::filesystem;

// A document of 64 x 64 pixels around the given content.
std::string Svg64(const std::string& aContent) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">" + aContent + "</svg>";
}

// One pixel of the picture written, straight BGRA; not checked when X is
// negative.
struct TPixelCheck {
  int X = -1;
  int Y = 0;
  uint8_t B = 0, G = 0, R = 0, A = 0;
};

struct TCase {
  const char* Name;
  std::function<std::string(const TTempTree&)> Make;
  int ExitCode;
  // Expected in the error output; nothing checked when empty.
  const char* Message;
  // Processor seconds allowed, user and system.
  unsigned Seconds;
  // Peak resident memory allowed.
  unsigned PeakMiB;
  TPixelCheck Pixel = {};
  // The picture written has painted pixels (what lies in it is drawn).
  bool Painted = false;
};

std::string Utf16Le(const std::string& aAscii) {
  std::string out;
  for (char c : aAscii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string Fifo(const TTempTree& aTree) {
  mkfifo((aTree.Root() / "pipe.png").c_str(), 0600);
  return Svg("<image width=\"10\" height=\"10\" xlink:href=\"pipe.png\"/>");
}

// aCount clip paths (or masks), each clipped (masked) by the next, over
// one green square; with aFanOut each level holds two rects that each
// refer to the next level instead.
std::string ClipChain(int aCount, bool aMask, bool aFanOut = false) {
  const std::string element = aMask ? "mask" : "clipPath";
  const std::string property = aMask ? "mask" : "clip-path";
  const std::string fill = aMask ? " fill=\"white\"" : "";
  std::string content;
  for (int i = 0; i < aCount; ++i) {
    const std::string next = i + 1 < aCount ? " " + property + "=\"url(#c" + std::to_string(i + 1) + ")\"" : "";
    const std::string own = aFanOut ? "" : next;
    const std::string child = aFanOut ? next : "";
    content += "<" + element + " id=\"c" + std::to_string(i) + "\"" + own + "><rect width=\"9\" height=\"9\"" + fill +
               child + "/>";
    if (aFanOut) content += "<rect width=\"8\" height=\"8\"" + fill + child + "/>";
    content += "</" + element + ">";
  }
  return Svg(content + "<rect width=\"10\" height=\"10\" fill=\"#00ff00\" " + property + "=\"url(#c0)\"/>");
}

// Documents d1.svg ... d9.svg beside the one answered, each (and that one)
// showing ten pictures of the next: 10^8 pictures, the document of each
// loaded for it.
std::string PictureFanOut(const TTempTree& aTree) {
  const auto shows = [](int aNext) {
    std::string content = "<rect width=\"4\" height=\"4\"/>";
    for (int i = 0; i < 10; ++i)
      content += "<image x=\"" + std::to_string(i) + "\" width=\"1\" height=\"1\" xlink:href=\"d" +
                 std::to_string(aNext) + ".svg\"/>";
    return Svg(content);
  };
  for (int i = 1; i <= 9; ++i) aTree.Write("d" + std::to_string(i) + ".svg", shows(i + 1));
  return shows(1);
}

// aCount images over the picture, each showing one of aFiles files of
// 8192 x 8192 one-bit pixels (all different).
std::string ManyPictures(const TTempTree& aTree, int aFiles, int aCount) {
  for (int i = 0; i < aFiles; ++i)
    aTree.Write("p" + std::to_string(i) + ".png", BilevelPng(8192, static_cast<uint8_t>(0xFF - i * 0x33)));
  std::string content;
  for (int i = 0; i < aCount; ++i)
    content += "<image x=\"" + std::to_string(i % 8 * 8) + "\" y=\"" + std::to_string(i / 8 % 8 * 8) +
               "\" width=\"8\" height=\"8\" href=\"p" + std::to_string(i % aFiles) + ".png\"/>";
  return Svg64(content);
}

// Files x1 ... x6 beside the one answered, each (and that one) showing
// ten size-less pictures of the next through ten links back to the
// folder: every picture names a path of its own (s3/s0/s7/x3), so each
// loads a document into the root, 10^6 of them unless the render's budget
// stops them.
std::string DocumentFanOut(const TTempTree& aTree) {
  const auto shows = [](int aNext) {
    std::string content = "<rect width=\"4\" height=\"4\"/>";
    for (int i = 0; aNext <= 6 && i < 10; ++i)
      content += "<image x=\"" + std::to_string(i) + "\" xlink:href=\"s" + std::to_string(i) + "/x" +
                 std::to_string(aNext) + "\"/>";
    return Svg(content);
  };
  for (int i = 0; i < 10; ++i) fs::create_directory_symlink(".", aTree.Root() / ("s" + std::to_string(i)));
  for (int i = 1; i <= 6; ++i) aTree.Write("x" + std::to_string(i), shows(i + 1));
  return shows(1);
}

const TCase kCases[] = {
    {"many_attributes", [](auto&) { return ManyAttributes(1000000); }, 0, "", 20, 400},
    {"many_properties", [](auto&) { return ManyProperties(200000); }, 0, "", 10, 400},
    // Prefixes bound and looked up without a scan of every binding.
    {"many_namespace_declarations", [](auto&) { return ManyNamespaceDeclarations(200000, 20000); }, 0, "", 5, 400},
    {"use_fan_out", [](auto&) { return UseFanOut(5); }, 0, "", 20, 400},
    {"use_fan_out_over_limit", [](auto&) { return UseFanOut(7); }, 1,
     "drawing refused: Render stopped: more than 500000 elements drawn", 20, 400},
    {"picture_fan_out", PictureFanOut, 1, "drawing refused: Pictures nested more than 8 deep", 10, 600},
    // Each document found among those loaded by a lookup that does not
    // grow with their number.
    {"document_fan_out", DocumentFanOut, 1, "drawing refused: Render stopped: more than 500000 elements drawn", 3,
     200},
    // A thousand references to 10^5 rects each: one budget for the whole
    // render, however the references reach the rects, and the render ends
    // soon after it is spent.
    {"fan_in_use", [](auto&) { return FanIn("", "<use xlink:href=\"#g4\"/>"); }, 1,
     "drawing refused: Render stopped: more than 500000 elements drawn", 5, 1024},
    // A thousand rects in the same place share the one rendering of the
    // tile: drawn, the fan-in reached once.
    {"fan_in_pattern",
     [](auto&) {
       return FanIn("<pattern id=\"p\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
                    "<use xlink:href=\"#g4\"/></pattern>",
                    "<rect width=\"10\" height=\"10\" fill=\"url(#p)\"/>");
     },
     0, "", 5, 1024, {}, true},
    // Inside markers the tile is rendered for every rect again.
    {"fan_in_pattern_in_marker",
     [](auto&) {
       return FanIn("<pattern id=\"p\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
                    "<use xlink:href=\"#g4\"/></pattern><marker id=\"k\" markerWidth=\"10\" "
                    "markerHeight=\"10\"><rect width=\"10\" height=\"10\" fill=\"url(#p)\"/></marker>",
                    "<path d=\"M1 1L2 2\" marker-start=\"url(#k)\"/>");
     },
     1, "drawing refused: Render stopped: more than 500000 elements drawn", 5, 1024},
    {"fan_in_mask",
     [](auto&) {
       return FanIn("<mask id=\"m\"><use xlink:href=\"#g4\" fill=\"white\"/></mask>",
                    "<rect width=\"10\" height=\"10\" mask=\"url(#m)\"/>");
     },
     1, "drawing refused: Render stopped: more than 500000 elements drawn", 5, 1024},
    // Each mask draws the group that holds every masked rect again: drawn
    // once more at most, so the masks do not multiply into each other.
    {"masks_drawing_their_own_group",
     [](auto&) {
       std::string masks, rects;
       for (int i = 0; i < 12; ++i) {
         const std::string id = std::to_string(i);
         masks += "<mask id=\"m" + id + "\" maskUnits=\"userSpaceOnUse\"><use xlink:href=\"#t\"/></mask>";
         rects += "<rect width=\"10\" height=\"10\" fill=\"white\" mask=\"url(#m" + id + ")\"/>";
       }
       return Svg(masks + "<g id=\"t\">" + rects + "</g>");
     },
     0, "", 5, 200},
    {"fan_in_marker",
     [](auto&) {
       return FanIn("<marker id=\"k\" markerWidth=\"10\" markerHeight=\"10\"><use xlink:href=\"#g4\"/></marker>",
                    "<path d=\"M1 1L2 2\" marker-start=\"url(#k)\"/>");
     },
     1, "drawing refused: Render stopped: more than 500000 elements drawn", 5, 1024},
    {"fan_in_clip_path",
     [](auto&) {
       return FanIn("<clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath>", "<use xlink:href=\"#g4\"/>",
                    "clip-path=\"url(#c)\"");
     },
     1, "drawing refused: Render stopped: more than 500000 elements drawn", 5, 1024},
    {"fan_in_feimage",
     [](auto&) {
       return FanIn("<filter id=\"f\"><feImage xlink:href=\"#g4\"/></filter>",
                    "<rect width=\"10\" height=\"10\" filter=\"url(#f)\"/>");
     },
     1, "drawing refused: Render stopped: more than 500000 elements drawn", 5, 1024},
    // Every rect blurred over the whole picture.
    {"fan_in_filter",
     [](auto&) {
       return FanIn("<filter id=\"f\" filterUnits=\"userSpaceOnUse\" width=\"1000\" height=\"1000\">"
                    "<feGaussianBlur stdDeviation=\"3\"/></filter>",
                    "<use xlink:href=\"#g4\"/>", "filter=\"url(#f)\"", 1000);
     },
     1, "drawing refused: Render stopped: filter work of more than 536870912 pixel passes", 5, 1024},
    // An ordinary effect chain as editors write them (hue and colour
    // adjustments over the whole picture), 48 primitives over 1 Mpixel:
    // drawn, not taken for hostile filter work.
    {"long_filter_chain",
     [](auto&) {
       std::string chain;
       for (int i = 0; i < 24; ++i)
         chain += "<feColorMatrix type=\"hueRotate\" values=\"9\"/><feComposite in2=\"SourceGraphic\" operator=\"in\"/>";
       return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2048\" height=\"512\"><filter id=\"f\" x=\"0\" "
              "y=\"0\" width=\"1\" height=\"1\">" + chain + "</filter><rect width=\"2048\" height=\"512\" "
              "fill=\"red\" filter=\"url(#f)\"/></svg>";
     },
     0, "", 10, 1024, {}, true},
    // Every rect filled with tiles a hundredth of a pixel wide.
    {"fan_in_pattern_stamps",
     [](auto&) {
       return FanIn("<pattern id=\"p\" width=\"0.01\" height=\"0.01\" patternUnits=\"userSpaceOnUse\">"
                    "<rect width=\"0.005\" height=\"0.005\"/></pattern>",
                    "<use xlink:href=\"#g4\"/>", "fill=\"url(#p)\"");
     },
     1, "drawing refused: Render stopped: more than 1000000 pattern tiles placed", 5, 1024},
    // Each level is painted once: not once more for an outline that a clip
    // path drawn through buffers cannot give.
    {"clip_path_chain", [](auto&) { return ClipChain(200, false); }, 0, "", 3, 400, {4, 4, 0, 255, 0, 255}},
    {"clip_path_chain_over_limit", [](auto&) { return ClipChain(1000, false); }, 1,
     "drawing refused: Elements nested ", 3, 400},
    {"mask_chain", [](auto&) { return ClipChain(200, true); }, 0, "", 3, 400, {4, 4, 0, 255, 0, 255}},
    // Each level's two rects are masked by the next level: the mask
    // buffers count against the render's budget, which stops the render
    // long before the 2^60 masks are drawn.
    {"mask_fan_out_chain", [](auto&) { return ClipChain(60, true, true); }, 1,
     "drawing refused: Render stopped: masks of more than 134217728 pixels", 3, 400},
    // Each level holds two rects clipped by the next level under the same
    // matrix: the next level's coverage is drawn once for both, not twice
    // as often at every level.
    {"clip_path_fan_out_chain", [](auto&) { return ClipChain(100, false, true); }, 0, "", 1, 200, {4, 4, 0, 255, 0, 255}},
    {"clip_path_fan_out_chain_over_limit", [](auto&) { return ClipChain(1000, false, true); }, 1,
     "drawing refused: Elements nested ", 3, 400},
    // A translucent gradient of many stops on a few shapes of a large
    // picture: neither making each brush (cairo inserts each stop by a walk
    // over the others) nor finding each pixel's colour costs time that
    // grows with the number of stops.
    {"many_gradient_stops", [](auto&) { return ManyGradientStops(20000, 20, true, 1000); }, 0, "", 3, 400,
     {100, 500, 0, 0, 255, 255}},
    // Each shape the gradient paints reads its stops again: they count
    // against the render's budget.
    {"gradient_stops_fan_in", [](auto&) { return ManyGradientStops(5000, 3000, false); }, 1,
     "drawing refused: Render stopped: more than 500000 elements drawn", 3, 400},
    // A value of a million bare commas, and a list of 330,000 names: an
    // element carries its first animations, and the rest is read over
    // without being kept.
    {"animation_shorthand_of_commas",
     [](auto&) {
       return Svg("<style>rect{animation:" + std::string(1 << 20, ',') +
                  "}</style><rect width=\"10\" height=\"10\" fill=\"#00ff00\"/>");
     },
     0, "", 2, 64, {4, 4, 0, 255, 0, 255}},
    {"animation_name_list",
     [](auto&) {
       std::string names;
       for (int i = 0; i < 330000; ++i) names += (i ? ",n" : "n") + std::to_string(i);
       return Svg("<style>@keyframes n5{to{fill:red}}rect{animation-name:" + names +
                  "}</style><rect width=\"10\" height=\"10\" fill=\"#00ff00\"/>");
     },
     0, "", 2, 80, {4, 4, 0, 255, 0, 255}},
    // A keyframes rule of a thousand steps run by 3,000 rects: each rect
    // would hold its own two thousand segments. The document's elements
    // share one budget of segments; those past it are not animated.
    {"keyframes_on_many_elements",
     [](auto&) {
       std::string steps, rects;
       for (int i = 0; i < 1000; ++i) steps += std::to_string(i / 10.0) + "%{fill:#00ff00;opacity:0.9}";
       for (int i = 0; i < 3000; ++i) rects += "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/>";
       return Svg("<style>@keyframes k{" + steps + "}rect{animation:k 10s infinite}</style>" + rects);
     },
     0, "animations that do not fit are not run", 3, 200, {4, 4, 0, 255, 0, 255}},
    // The steps of a long rule written from the last offset to the first
    // are put in order in a time that grows with their number, not with
    // its square.
    {"keyframes_backwards",
     [](auto&) {
       std::string steps;
       for (int i = 100000; i > 0; --i) steps += std::to_string(i / 1000.0) + "%{opacity:0.5}";
       return Svg("<style>@keyframes k{" + steps + "}rect{animation:k 10s}</style>"
                  "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/>");
     },
     0, "", 3, 200, {4, 4, 0, 255, 0, 255}},
    // Rules on the neighbours of each of 60,000 siblings: a node finds its
    // neighbours without a scan of its parent's list (a quadratic walk in
    // all, for each rule).
    {"neighbour_rules_on_many_siblings",
     [](auto&) {
       std::string rects;
       for (int i = 0; i < 60000; ++i) rects += "<rect width=\"10\" height=\"10\"/>";
       return Svg("<style>rect:first-of-type{fill:red} rect:last-of-type{fill:#00ff00} "
                  "rect:last-child{fill:#00ff00} rect:first-child{fill:red} .a + rect{fill:red}</style>" +
                  rects);
     },
     0, "", 2, 200, {4, 4, 0, 255, 0, 255}},
    {"huge_size", [](auto&) { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e38\" height=\"1e38\"/>"); },
     1, "picture too large (1e+38 x 1e+38; at most 16384", 10, 200},
    {"out_of_range_size", [](auto&) { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e999\" height=\"1e308\"/>"); },
     1, "picture too large (100 x 1e+308;", 10, 200},
    {"cut_in_tag", [](auto&) { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\">\n<rect width=\"5\"/>\n<rect wid"); },
     1, "\">\" expected \"EOF\" found at line 3, col 9", 10, 200},
    {"cut_after_tag", [](auto&) { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g><rect width=\"5\"/>"); },
     1, "element g is not closed", 10, 200},
    {"utf16_without_mark", [](auto&) { return Utf16Le(Svg("<rect width=\"5\" height=\"5\"/>")); }, 0, "", 10, 200},
    {"ucs4", [](auto&) { return std::string("<\0\0\0s\0\0\0", 8) + std::string(40, '\0'); }, 1,
     "UCS-4 encoded documents are not supported", 10, 200},
    {"parameter_entity",
     [](auto&) { return "<!DOCTYPE svg [<!ENTITY % p \"x\"> %p;]>" + Svg(""); }, 1,
     "parameter entity references (%name;) are not supported", 10, 200},
    // Each message line stays short, whatever it quotes.
    {"large_data_image", [](auto&) { return DataImage(20 << 20); }, 0, "more bytes)", 20, 320},
    // A 24 MiB document that is nearly all one data IRI: its text is held
    // twice at most (the markup's and the reference's), its bytes once.
    {"large_data_image_memory", [](auto&) { return DataImage(24 << 20); }, 0, "Image could not be decoded", 20, 96},
    // 61 MiB of pixels from a few kilobytes, one column narrower than the
    // even width they are drawn from: held once, not copied on the way
    // from the decoder to the picture that is drawn.
    {"large_picture", [](auto&) { return PictureDataImage(4001, 4000); }, 0, "", 20, 100},
    {"entity_bomb", [](auto&) { return EntityBomb(9); }, 1, "", 10, 300},
    {"deep_nesting", [](auto&) { return DeepNesting(100000); }, 1, "elements nested deeper than", 10, 200},
    {"nesting_over_draw_limit", [](auto&) { return DeepNesting(800, "<rect width=\"5\" height=\"5\"/>"); }, 1, "Elements nested ", 10, 200},
    // Each level measures what it holds for its buffer; what the levels
    // inside measured is not measured again.
    {"nested_translucent_groups", [](auto&) { return NestedTranslucentGroups(250, 19); }, 0, "", 3, 200, {}, true},
    // Each empty level looks for a filtered element inside it once.
    {"nested_translucent_groups_over_filtered_empty_group",
     [](auto&) {
       return NestedTranslucentGroups(250, 0,
                                      "<filter id=\"f\" filterUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\">"
                                      "<feFlood flood-color=\"green\"/></filter>"
                                      "<g filter=\"url(#f)\"/>");
     },
     0, "", 1, 200, {}, true},
    // Each level is measured in its own user space for its mask, clip path
    // and buffer: the levels inside, shifted against it, are measured once
    // for all the levels that ask.
    {"nested_shifted_groups",
     [](auto&) {
       return NestedShiftedGroups(250,
                                  "<mask id=\"m\" maskContentUnits=\"objectBoundingBox\">"
                                  "<rect width=\"1\" height=\"1\" fill=\"white\"/></mask>"
                                  "<clipPath id=\"c\" clipPathUnits=\"objectBoundingBox\">"
                                  "<rect width=\"1\" height=\"1\"/></clipPath>",
                                  "opacity=\"0.99\" mask=\"url(#m)\" clip-path=\"url(#c)\"");
     },
     0, "", 1, 200, {}, true},
    {"reference_cycle",
     [](auto&) { return Svg("<g id=\"a\"><use xlink:href=\"#b\"/></g><g id=\"b\"><use xlink:href=\"#a\"/></g>"); },
     0, "", 10, 200},
    {"document_cycle", [](auto&) { return Svg("<use xlink:href=\"doc.svg#x\"/><image xlink:href=\"doc.svg\"/>"); },
     0, "", 10, 200},
    {"device", [](auto&) { return Svg("<image width=\"10\" height=\"10\" xlink:href=\"/dev/zero\"/>"); }, 0,
     "outside the document's folder refused: /dev/zero", 10, 200},
    {"fifo", Fifo, 0, "", 10, 200},
    {"external_entity",
     [](auto&) {
       return "<!DOCTYPE svg [<!ENTITY ext SYSTEM \"/etc/passwd\">]>" + Svg("<text y=\"5\">&ext;</text>");
     },
     0, "External entity refused: ext (/etc/passwd)", 10, 200},
    {"http_link",
     [](auto&) { return Svg("<image width=\"10\" height=\"10\" xlink:href=\"http://127.0.0.1:9/x.png\"/>"); }, 0, "",
     10, 200},
    {"huge_image_header",
     [](auto&) {
       return Svg("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," +
                  Base64(PngHeader(1000000, 1000000)) + "\"/>");
     },
     0, "", 10, 200},
    {"garbage_values",
     [](auto&) {
       return Svg("<rect x=\"nan\" y=\"1e999\" width=\"-inf\" height=\"1e308\" transform=\"scale(1e308) rotate(nan)\" "
                  "stroke-width=\"1e308\" opacity=\"garbage\" stroke=\"red\"/><circle r=\"1e38\" cx=\"-1e38\"/>"
                  "<text x=\"1e300\" font-size=\"1e300\">t</text>");
     },
     0, "", 10, 200},
    {"long_path", [](auto&) { return LongPath(500000); }, 0, "", 20, 300},
    // Radii past single precision are refused one by one; the square after
    // them is drawn (they used to leave the whole picture blank).
    {"overflowing_radius",
     [](auto&) {
       return Svg("<circle cx=\"5\" cy=\"5\" r=\"1e308\" fill=\"red\"/>"
                  "<ellipse cx=\"5\" cy=\"5\" rx=\"1e39\" ry=\"2\" fill=\"red\"/>"
                  "<rect x=\"3\" y=\"3\" width=\"4\" height=\"4\" fill=\"#0000ff\"/>");
     },
     0, "ellipse: coordinates, sizes or transform out of range: not drawn", 10, 200, {5, 5, 255, 0, 0, 255}},
    // Past the range the back end draws in (fixed point, about 8.4 million
    // pixels, where coordinates wrap round): a rectangle and a circle are
    // cut to the part that shows, and the square after the circle is drawn.
    {"huge_rect", [](auto&) { return Svg("<rect x=\"2\" y=\"3\" width=\"1e7\" height=\"4\" fill=\"#0000ff\"/>"); },
     0, "", 10, 200, {5, 5, 255, 0, 0, 255}},
    {"huge_circle",
     [](auto&) {
       return Svg("<circle cx=\"5\" cy=\"5\" r=\"1e7\" fill=\"red\"/>"
                  "<rect x=\"3\" y=\"3\" width=\"4\" height=\"4\" fill=\"#0000ff\"/>");
     },
     0, "", 10, 200, {5, 5, 255, 0, 0, 255}},
    // Filters whose work lies a billion units away: an offset that moves
    // its input off the picture and a region wholly beside it show nothing
    // of that work, and the rest is drawn (from 64 pixels a side, each
    // failed the whole picture).
    {"far_filter_offset",
     [](auto&) {
       return Svg64("<filter id=\"f\"><feOffset dy=\"1073741824\" result=\"o\"/><feMerge><feMergeNode in=\"o\"/>"
                    "<feMergeNode in=\"SourceGraphic\"/></feMerge></filter>"
                    "<rect width=\"64\" height=\"64\" fill=\"#0000ff\" filter=\"url(#f)\"/>");
     },
     0, "", 10, 200, {5, 5, 255, 0, 0, 255}},
    {"far_filter_region",
     [](auto&) {
       return Svg64("<filter id=\"f\" x=\"1073741824\" filterUnits=\"userSpaceOnUse\"><feGaussianBlur "
                    "stdDeviation=\"2\"/></filter><rect width=\"64\" height=\"64\" fill=\"red\" filter=\"url(#f)\"/>"
                    "<rect x=\"3\" y=\"3\" width=\"4\" height=\"4\" fill=\"#0000ff\"/>");
     },
     0, "", 10, 200, {5, 5, 255, 0, 0, 255}},
    // Sixty tiles in a row, each repeating a one-pixel input over a picture
    // of 512 pixels a side: a quarter of a million copies each, which took
    // over half a minute when every copy was a drawing call.
    {"many_one_pixel_tiles",
     [](auto&) {
       std::string chain;
       for (int i = 0; i < 60; ++i) chain += "<feOffset x=\"0\" y=\"0\" width=\"1\" height=\"1\"/><feTile/>";
       return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\"><filter id=\"f\">" +
              chain + "</filter><rect width=\"512\" height=\"512\" fill=\"#0000ff\" filter=\"url(#f)\"/></svg>";
     },
     0, "", 10, 200, {300, 300, 255, 0, 0, 255}},
    // Lines of text far longer than the picture: only the glyphs in it
    // are drawn, and the layout of the rest stays small.
    {"long_text", [](auto&) { return LongText(1000000); }, 0, "", 20, 512, {}, true},
    // Ten times as long: the layout alone would take far longer than the
    // render's budget of characters allows, and the render stops before
    // it is made.
    {"longer_text", [](auto&) { return LongText(10000000); }, 1,
     "drawing refused: Render stopped: more than 2097152 characters of text laid out", 5, 1024},
    // A thousand textPaths along one long path: the path is flattened once
    // for all of them (a copy each took over a minute and 5 GB).
    {"many_text_paths", [](auto&) { return ManyTextPaths(2000, 1000); }, 0, "", 10, 256, {}, true},
    // A hundred thousand accents on one letter: the shaper's cost grows with
    // the square of a run of marks (over half a minute), so the cluster is
    // cut into short runs.
    {"long_mark_cluster",
     [](auto&) {
       std::string marks;
       for (int i = 0; i < 100000; ++i) marks += "\xCC\x81";
       return Svg64("<text x=\"8\" y=\"40\" font-size=\"20\">a" + marks + "b</text>");
     },
     0, "", 5, 512, {}, true},
    // Sixty thousand spans each fitted to a length, as converted pages set
    // one on every line: each span's growth moved all the text after it
    // (half a minute), now summed once for all.
    {"many_fitted_spans",
     [](auto&) {
       std::string spans;
       for (int i = 0; i < 60000; ++i) spans += "<tspan textLength=\"3\">ab</tspan>";
       return Svg64("<text x=\"8\" y=\"40\" font-size=\"2\">" + spans + "</text>");
     },
     0, "", 5, 512, {}, true},
    // A font of 250 ligatures up to 2000 letters long, all beginning with
    // the letter of a text 60,000 letters long that none of them fits: each
    // letter compared every ligature with the text after it (over ten
    // seconds), now it tries one lookup per ligature length.
    {"long_font_ligatures",
     [](auto&) {
       std::string glyphs = "<glyph unicode=\"a\" d=\"M0 0H400V400H0Z\"/>";
       for (int length = 8; length <= 2000; length += 8)
         glyphs += "<glyph unicode=\"" + std::string(length - 1, 'a') + "b\" d=\"M0 0H400V400H0Z\"/>";
       return Svg64("<font horiz-adv-x=\"500\"><font-face font-family=\"L\" units-per-em=\"1000\"/>" + glyphs +
                    "</font><text x=\"8\" y=\"40\" font-family=\"L\" font-size=\"2\">" +
                    std::string(60000, 'a') + "</text>");
     },
     0, "", 5, 512, {}, true},
    // 18 KB of file that decode to 256 MiB, shown 2000 times: decoded once
    // and shared (each image decoding its own took minutes and would need
    // 500 GB).
    {"one_picture_many_times", [](auto& aTree) { return ManyPictures(aTree, 1, 2000); }, 0, "", 5, 400, {}, true},
    // A file of 750 KB shown 2000 times: its bytes are held once, not
    // read into a copy for each image (1.5 GB).
    {"large_file_many_times",
     [](auto& aTree) {
       aTree.Write("noise.png", NoisePng(512));
       std::string content;
       for (int i = 0; i < 2000; ++i)
         content += "<image x=\"" + std::to_string(i % 8 * 8) + "\" y=\"" + std::to_string(i / 8 % 8 * 8) +
                    "\" width=\"8\" height=\"8\" href=\"noise.png\"/>";
       return Svg64(content);
     },
     0, "", 10, 200, {}, true},
    // Distinct pictures of that size: four fill the render's budget of
    // decoded pixels (1 GiB), and the render stops before decoding the
    // fifth. Decoding and touching that gigabyte takes about 8 processor
    // seconds on an idle machine, more on a busy one: the bound leaves room.
    {"distinct_huge_pictures", [](auto& aTree) { return ManyPictures(aTree, 5, 300); }, 1,
     "drawing refused: Render stopped: pictures of more than 268435456 pixels decoded", 25, 1200},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class HostileDocument : public ::testing::TestWithParam<TCase> {};

// VEKT_HOSTILE_KEEP=DIR keeps each case's folder as DIR/<case> for
// bench/hostile/measure.py.
std::unique_ptr<TTempTree> CaseTree(const char* aName) {
  const char* keep = std::getenv("VEKT_HOSTILE_KEEP");
  if (!keep || !*keep) return std::make_unique<TTempTree>();
  return std::make_unique<TTempTree>(fs::path(keep) / aName);
}

TEST_P(HostileDocument, IsRefusedOrDrawnWithinBounds) {
  const TCase& test = GetParam();
  const std::unique_ptr<TTempTree> treeHolder = CaseTree(test.Name);
  const TTempTree& tree = *treeHolder;
  const std::string doc = tree.Write("doc.svg", test.Make(tree));
  const std::string out = (tree.Root() / "out.png").string();
  fs::remove(out);
  const unsigned seconds = kSanitized ? test.Seconds * 6 : test.Seconds;
  const TRunResult run = RunRender({doc, "-o", out}, TRunLimits{seconds, 2048});
  EXPECT_EQ(run.ExitCode, test.ExitCode) << run.Stderr;
  EXPECT_NE(run.Stderr.find(test.Message), std::string::npos) << run.Stderr;
  // A refused document writes no picture; a drawn one does.
  EXPECT_EQ(fs::exists(out), test.ExitCode == 0) << run.Stderr;
  EXPECT_LT(run.Stderr.size(), 4096u);
  EXPECT_LT(run.CpuSeconds, seconds);
  if (!kSanitized) {
    EXPECT_LT(run.PeakKiB, test.PeakMiB * 1024L);
  }
  if (test.Pixel.X >= 0) {
    testing_support::TRawImage image;
    ASSERT_TRUE(testing_support::ReadPng(out, image));
    ASSERT_LT(static_cast<unsigned>(test.Pixel.X), image.Width);
    ASSERT_LT(static_cast<unsigned>(test.Pixel.Y), image.Height);
    const uint8_t* pixel = &image.Pixels[(static_cast<size_t>(test.Pixel.Y) * image.Width + test.Pixel.X) * 4];
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
              (std::vector<int>{test.Pixel.B, test.Pixel.G, test.Pixel.R, test.Pixel.A}));
  }
  if (test.Painted) {
    testing_support::TRawImage image;
    ASSERT_TRUE(testing_support::ReadPng(out, image));
    bool painted = false;
    for (size_t i = 3; i < image.Pixels.size() && !painted; i += 4) painted = image.Pixels[i] != 0;
    EXPECT_TRUE(painted);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, HostileDocument, ::testing::ValuesIn(kCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// Large documents: the peak above the empty document's stays within a
// multiple of the file, 4 where the engine's own copies of the text are all
// there is (a style attribute). The other rows are bounded by what remains:
// - arcs: cairo's own copy of the filled path's points.
// - a dash list written "1 2 3..." (2 bytes a dash): the parsed list (16
//   bytes a dash, value and unit; a list of plain numbers is drawn from it
//   without a copy), the stroke style's lengths in single precision (the
//   context's and the style's, 8), the list in double precision that
//   cairo's API takes (8), cairo's own copy of it (8), and the text kept
//   by the document and by the attribute's value (4): 22 times the file.
// - the same list in em (4 bytes a dash) set by a style rule on each of
//   50 nested groups: the style of every group being drawn refers to the
//   rule's list and the evaluated style of each shares the rule's text;
//   only the line copies the list to resolve its units.
// - a sheet of ".cN{fill:red}" rules (18 bytes a rule): about 550 bytes a
//   rule, its rule object with its property list, its selector object and
//   its compound with one part, each an allocation of its own; a rule's
//   attribute objects are made only once an element matches it.
// - tspans (16 bytes each): about 1.6 KB a tspan, its DOM element and text
//   node, the element tree's node wrappers and child lists, the tspan
//   element, its layout entry and the layout records of its character.
// - attributes of one element (12 bytes each): about 145 bytes an
//   attribute, a name record each (the names all differ), its value and
//   index slots, and the parser's list of the start tag while it is read.
struct TMemoryCase {
  const char* Name;
  std::function<std::string()> Make;
  double Ratio;
};

const TMemoryCase kMemoryCases[] = {
    {"long_style_attribute", [] { return LongStyleAttribute(8 << 20); }, 4},
    {"many_arcs", [] { return ManyArcs(500000); }, 7},
    {"long_dash_array", [] { return LongDashArray(1000000); }, 25},
    {"nested_em_dash_array", [] { return NestedEmDashArray(50, 250000); }, 25},
    {"cdata_style_sheet", [] { return CDataStyleSheet(2 << 20); }, 35},
    {"many_tspans", [] { return ManyTspans(60000); }, 110},
    {"many_attributes_memory", [] { return ManyAttributes(500000); }, 14},
};

void PrintTo(const TMemoryCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class HostileMemory : public ::testing::TestWithParam<TMemoryCase> {
 protected:
  static constexpr TRunLimits kLimits{5, 1024};

  // The peak of the same command on an empty document, measured in this
  // run: what every render holds whatever the document.
  static void SetUpTestSuite() {
    TTempTree tree;
    const std::string doc = tree.Write("doc.svg", Svg(""));
    FloorKiB = RunRender({doc, "-o", (tree.Root() / "out.png").string()}, kLimits).PeakKiB;
  }

  static inline long FloorKiB = 0;
};

TEST_P(HostileMemory, PeakStaysWithinAMultipleOfTheFile) {
  const TMemoryCase& test = GetParam();
  const std::unique_ptr<TTempTree> treeHolder = CaseTree(test.Name);
  const std::string doc = treeHolder->Write("doc.svg", test.Make());
  const double fileKiB = static_cast<double>(fs::file_size(doc)) / 1024;
  const unsigned seconds = kSanitized ? kLimits.Seconds * 6 : kLimits.Seconds;
  const TRunResult run =
      RunRender({doc, "-o", (treeHolder->Root() / "out.png").string()}, TRunLimits{seconds, kLimits.MemoryMiB});
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_LT(run.CpuSeconds, seconds);
  if (kSanitized) return;
  ASSERT_GT(FloorKiB, 0);
  const double ratio = static_cast<double>(run.PeakKiB - FloorKiB) / fileKiB;
  EXPECT_LT(ratio, test.Ratio) << "peak " << run.PeakKiB << " KiB, floor " << FloorKiB << " KiB, file "
                               << fileKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Documents, HostileMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// A negative size is an error in the document: it counts as absent, and
// the content is drawn instead of a blank picture.
TEST(HostileSizes, NegativeSizeIsTakenAsAbsent) {
  TTempTree tree;
  const std::string doc = tree.Write(
      "doc.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"-50\" height=\"-20\" viewBox=\"0 0 10 10\">"
                 "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");
  const std::string out = (tree.Root() / "out.png").string();
  const TRunResult run = RunRender({doc, "-o", out});
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  testing_support::TRawImage image;
  ASSERT_TRUE(testing_support::ReadPng(out, image));
  ASSERT_EQ(image.Width, 10u);
  const uint8_t* pixel = &image.Pixels[(5 * image.Width + 5) * 4];  // BGRA
  EXPECT_GT(pixel[2], 200);
  EXPECT_GT(pixel[3], 200);
}

TEST(HostileOptions, SizeOverTheLimitSaysWhatTheLimitIs) {
  const TRunResult run = RunRender({"in.svg", "-o", "out.png", "--width", "100000"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Stderr.find("--width takes a whole number of pixels from 1 to 16384"), std::string::npos)
      << run.Stderr;
}

}  // namespace
}  // namespace vekt::hostile
