/*
 * Builds SVG documents and PNG files that are simple to generate but costly to read: long lists,
 * deep nesting, references that multiply and large pictures. Callers choose the sizes, and the
 * same arguments give the same input because the random generators have fixed seeds. Document
 * builders wrap their content with Svg, except FanIn and ManyGradientStops, which write their own
 * root to set its size. The functions named for a PNG return raw file bytes, which need Base64
 * before they can stand in a data URI.
 */
#include "HostileDocs.h"

#include <cstdint>
#include <random>
#include <vector>

#include <zlib.h>

#include "platform/codecs/ImageCodecs.h"

namespace vekt::hostile {

namespace {

// Most significant byte first, as PNG requires: 13 becomes 00 00 00 0D.
void PutBigEndian(std::string& aOut, uint32_t aValue) {
  for (int shift = 24; shift >= 0; shift -= 8) aOut += static_cast<char>((aValue >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data. Empty data is
// valid and gives length 0 with a checksum over the four type letters.
void PutChunk(std::string& aOut, const char* aType, const std::string& aData) {
  PutBigEndian(aOut, static_cast<uint32_t>(aData.size()));
  const std::string typed = aType + aData;
  aOut += typed;
  PutBigEndian(aOut, static_cast<uint32_t>(
                         crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string Base64(const std::string& aBytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((aBytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < aBytes.size(); i += 3) {
    // The cast to an unsigned byte matters: where char is signed, a byte from 0x80 up would
    // otherwise extend its sign over the higher bits.
    uint32_t n = static_cast<uint8_t>(aBytes[i]) << 16;
    if (i + 1 < aBytes.size()) n |= static_cast<uint8_t>(aBytes[i + 1]) << 8;
    if (i + 2 < aBytes.size()) n |= static_cast<uint8_t>(aBytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    // Missing input bytes become padding. The single byte "A" (0x41) gives n = 0x410000 and so
    // "QQ==".
    out += i + 1 < aBytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < aBytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// The content goes in as it stands, without escaping, so callers must pass well-formed markup.
std::string Svg(const std::string& aContent) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"10\" height=\"10\">" +
         aContent + "</svg>";
}

// The names are numbered because XML forbids repeating an attribute on one element.
std::string ManyAttributes(int aCount) {
  std::string rect = "<rect width=\"5\" height=\"5\"";
  for (int i = 0; i < aCount; ++i) rect += " a" + std::to_string(i) + "=\"1\"";
  return Svg(rect + "/>");
}

std::string ManyNamespaceDeclarations(int aCount, int aUses) {
  std::string g = "<g";
  for (int i = 0; i < aCount; ++i) g += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
  g += ">";
  // Uses the prefix declared last, so a search from the first declaration passes all the others
  // each time. aCount must be at least 1, or the prefix would be undeclared.
  const std::string use = "<p" + std::to_string(aCount - 1) + ":x/>";
  for (int i = 0; i < aUses; ++i) g += use;
  return Svg(g + "<rect width=\"5\" height=\"5\"/></g>");
}

std::string ManyProperties(int aCount) {
  std::string rule = "rect{";
  for (int i = 0; i < aCount; ++i) rule += "p" + std::to_string(i) + ":1;";
  return Svg("<style>" + rule + "}</style><rect width=\"5\" height=\"5\"/>");
}

// Each level refers ten times to the one below, so the drawing holds 10 to the power of aLevels
// rectangles: 3 levels give 1000 from only 31 use elements. With 0 levels the last use points
// straight at the rectangle.
std::string UseFanOut(int aLevels) {
  std::string defs = "<defs><rect id=\"g0\" width=\"1\" height=\"1\"/>";
  for (int level = 1; level <= aLevels; ++level) {
    defs += "<g id=\"g" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) defs += "<use xlink:href=\"#g" + std::to_string(level - 1) + "\"/>";
    defs += "</g>";
  }
  return Svg(defs + "</defs><use xlink:href=\"#g" + std::to_string(aLevels) + "\"/>");
}

// Group g0 holds 10 rectangles and each of the four levels above multiplies by 10, so g4 stands
// for 100,000. aTop is repeated 1000 times outside the defs; if it draws g4 once, that makes 100
// million. aDefs comes after the groups and inside the defs.
std::string FanIn(const std::string& aDefs, const std::string& aTop, const std::string& aRectAttrs, int aSide) {
  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                    std::to_string(aSide) + "\" height=\"" + std::to_string(aSide) + "\"><defs><g id=\"g0\">";
  for (int i = 0; i < 10; ++i)
    doc += "<rect x=\"" + std::to_string(i) + "\" width=\"1\" height=\"1\" " + aRectAttrs + "/>";
  doc += "</g>";
  for (int level = 1; level <= 4; ++level) {
    doc += "<g id=\"g" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) doc += "<use xlink:href=\"#g" + std::to_string(level - 1) + "\"/>";
    doc += "</g>";
  }
  doc += aDefs + "</defs>";
  for (int i = 0; i < 1000; ++i) doc += aTop;
  return doc + "</svg>";
}

// Entity e0 is 10 characters and each level repeats the one below ten times, so 3 levels expand to
// 10,000 characters. The declarations belong to the document type, which must precede the root
// element, hence the prefix before Svg.
std::string EntityBomb(int aLevels) {
  std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e0 \"0123456789\">";
  for (int level = 1; level <= aLevels; ++level) {
    doc += "<!ENTITY e" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) doc += "&e" + std::to_string(level - 1) + ";";
    doc += "\">";
  }
  return doc + "]>" + Svg("<text>&e" + std::to_string(aLevels) + ";</text>");
}

std::string DeepNesting(int aDepth, const std::string& aInner) {
  std::string open, close;
  for (int i = 0; i < aDepth; ++i) {
    open += "<g>";
    close += "</g>";
  }
  return Svg(open + aInner + close);
}

// An opacity below 1 applies to a group as a whole, so its content has to be combined before
// blending, once per level. The remainders keep the small rectangles at 0 to 8, inside the 10 by
// 10 page.
std::string NestedTranslucentGroups(int aDepth, int aShapes, const std::string& aInner) {
  std::string open, close;
  for (int i = 0; i < aDepth; ++i) {
    open += "<g opacity=\"0.99\">";
    for (int j = 0; j < aShapes; ++j)
      open += "<rect x=\"" + std::to_string((i + j) % 9) + "\" y=\"" + std::to_string(j % 9) +
              "\" width=\"1\" height=\"1\"/>";
    close += "</g>";
  }
  return Svg(open + aInner + close);
}

// The shifts add up: 100 levels move the rectangle by 1,2. A large depth can therefore carry it
// off the page.
std::string NestedShiftedGroups(int aDepth, const std::string& aDefs, const std::string& aAttributes) {
  std::string open, close;
  for (int i = 0; i < aDepth; ++i) {
    open += "<g transform=\"translate(0.01 0.02)\" " + aAttributes + ">";
    close += "</g>";
  }
  return Svg(aDefs + open + "<rect width=\"5\" height=\"5\" fill=\"#00ff00\"/>" + close);
}

std::string LongPath(int aSegments) {
  std::string d = "M0 0";
  // Each pass goes out and straight back, so 2 * aSegments lines stay within one unit of the
  // origin.
  for (int i = 0; i < aSegments; ++i) d += " l1 1 l-1 -1";
  return Svg("<path d=\"" + d + "\"/>");
}

std::string ManyArcs(int aCount) {
  std::string d = "M0 0";
  d.reserve(d.size() + 16 * static_cast<size_t>(aCount));
  // Each arc is a quarter circle of radius 1 that ends 1,1 further on, so the path runs off the
  // page after ten of them. The text is 15 characters, within the 16 reserved.
  for (int i = 0; i < aCount; ++i) d += " a1 1 0 0 1 1 1";
  return Svg("<path d=\"" + d + "\"/>");
}

std::string LongDashArray(int aCount) {
  std::string dashes;
  dashes.reserve(2 * static_cast<size_t>(aCount));
  for (int i = 0; i < aCount; ++i) {
    if (i > 0) dashes += ' ';
    // Cycles through 1 to 7, so no dash is zero and each number takes one character.
    dashes += static_cast<char>('1' + i % 7);
  }
  return Svg("<path d=\"M0 5 H10\" stroke=\"black\" stroke-dasharray=\"" + dashes + "\"/>");
}

std::string ManyGradientStops(int aStops, int aShapes, bool aTranslucent, int aSide) {
  const std::string opacity = aTranslucent ? "\" stop-opacity=\"0.5\"/>" : "\"/>";
  std::string content = "<linearGradient id=\"g\">";
  for (int i = 0; i < aStops; ++i) {
    // Offsets rise from 0 and stay below 1; 4 stops give 0, 0.25, 0.5 and 0.75, the first two red
    // and the others blue. The cast keeps the division from truncating to 0.
    content += "<stop offset=\"" + std::to_string(static_cast<double>(i) / aStops) + "\" stop-color=\"" +
               (2 * i < aStops ? "#ff0000" : "#0000ff") + opacity;
  }
  content += "</linearGradient>";
  for (int i = 0; i < aShapes; ++i) content += "<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>";
  const std::string side = std::to_string(aSide);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
         "\" viewBox=\"0 0 10 10\">" + content + "</svg>";
}

std::string NestedEmDashArray(int aDepth, int aCount) {
  std::string dashes;
  dashes.reserve(4 * static_cast<size_t>(aCount));
  for (int i = 0; i < aCount; ++i) {
    if (i > 0) dashes += ' ';
    dashes += static_cast<char>('1' + i % 7);
    dashes += "em";
  }
  std::string open, close;
  for (int i = 0; i < aDepth; ++i) {
    open += "<g>";
    close += "</g>";
  }
  // The universal selector sets the list on every element instead of letting the groups inherit
  // it. Lengths in em depend on the font size of the element they are set on.
  return Svg("<style>*{stroke-dasharray:" + dashes + "}</style>" + open +
             "<path d=\"M0 5 H10\" stroke=\"black\"/>" + close);
}

std::string LongStyleAttribute(size_t aBytes) {
  std::string style;
  style.reserve(aBytes + 16);
  // Adds whole declarations until aBytes is reached, so the result may run slightly over. The fill
  // comes last and takes effect only if the entire list is read.
  for (int i = 0; style.size() < aBytes; ++i) style += "p" + std::to_string(i) + ":1;";
  return Svg("<rect width=\"5\" height=\"5\" style=\"" + style + "fill:blue\"/>");
}

std::string CDataStyleSheet(size_t aBytes) {
  std::string rules;
  rules.reserve(aBytes + 32);
  for (int i = 0; rules.size() < aBytes; ++i) rules += ".c" + std::to_string(i) + "{fill:red}\n";
  // The rectangle needs rule c5, the sixth. The first five take 14 bytes each, so it exists only
  // when aBytes is above 70.
  return Svg("<style><![CDATA[" + rules + "]]></style><rect class=\"c5\" width=\"5\" height=\"5\"/>");
}

std::string ManyTspans(int aCount) {
  std::string spans;
  spans.reserve(16 * static_cast<size_t>(aCount));
  for (int i = 0; i < aCount; ++i) spans += "<tspan>a</tspan>";
  return Svg("<text y=\"5\" font-size=\"2\">" + spans + "</text>");
}

std::string ManyTextPaths(int aCurves, int aTextPaths) {
  std::string path = "<path id=\"p\" d=\"M0 5";
  // Relative curves, each ending 20 units to the right of its start, so the path grows with
  // aCurves while every textPath shares it.
  for (int i = 0; i < aCurves; ++i) path += " c5 -20 15 20 20 0";
  std::string text = "<text font-size=\"2\">";
  for (int i = 0; i < aTextPaths; ++i) text += "<textPath xlink:href=\"#p\">a</textPath>";
  return Svg(path + "\"/>" + text + "</text>");
}

std::string LongText(size_t aChars) {
  std::string text;
  // The loop repeats the ten letters a to j and a space, which gives a break every 11 characters.
  text.reserve(aChars);
  while (text.size() < aChars) text += text.size() % 11 == 10 ? ' ' : static_cast<char>('a' + text.size() % 11);
  return Svg("<text x=\"1\" y=\"8\" font-size=\"8\">" + text + "</text>");
}

std::string DataImage(size_t aBytes) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // Only the signature is PNG; the rest is noise from a fixed seed. Base64 turns 3 bytes into 4
  // characters, so 3000 bytes make the 4000 asked for.
  std::mt19937 random(7);
  while (bytes.size() < aBytes * 3 / 4) bytes += static_cast<char>(random() & 0xFF);
  return Svg("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," + Base64(bytes) + "\"/>");
}

std::string PictureDataImage(unsigned aWidth, unsigned aHeight) {
  platform::codecs::TRawImage image;
  image.Width = aWidth;
  image.Height = aHeight;
  // Widening the first factor makes the whole product size_t, so large sides do not wrap in
  // unsigned arithmetic.
  image.Pixels.resize(size_t{aWidth} * aHeight * 4);
  for (size_t i = 0; i < image.Pixels.size(); i += 4) {
    image.Pixels[i + 2] = 255;  // BGRA red
    image.Pixels[i + 3] = 255;
  }
  std::vector<uint8_t> png;
  std::string error;
  // On failure the encoder's message is returned in place of a document, so a caller sees it as
  // the content.
  if (!platform::codecs::EncodeImage(platform::codecs::TImageFormat::ifPng, image, png, error)) return error;
  return Svg("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," +
             Base64(std::string(png.begin(), png.end())) + "\"/>");
}

std::string PngHeader(unsigned aWidth, unsigned aHeight) {
  std::string png = "\x89PNG\r\n\x1a\n";
  PutBigEndian(png, 13);
  png += "IHDR";
  PutBigEndian(png, aWidth);
  PutBigEndian(png, aHeight);
  // The explicit length is needed because the literal contains zero bytes, which would end it
  // early.
  png += std::string("\x08\x06\x00\x00\x00", 5);
  PutBigEndian(png, 0);  // a wrong checksum: the size must be refused before it matters
  return png;
}

std::string NoisePng(unsigned aSide) {
  platform::codecs::TRawImage image;
  image.Width = aSide;
  image.Height = aSide;
  image.Pixels.resize(size_t{aSide} * aSide * 4);
  std::mt19937 random(11);
  // Noise hardly compresses, so the file stays large for its size in pixels. The next loop then
  // makes every pixel opaque.
  for (uint8_t& byte : image.Pixels) byte = static_cast<uint8_t>(random());
  for (size_t i = 3; i < image.Pixels.size(); i += 4) image.Pixels[i] = 255;
  std::vector<uint8_t> png;
  std::string error;
  if (!platform::codecs::EncodeImage(platform::codecs::TImageFormat::ifPng, image, png, error)) return error;
  return std::string(png.begin(), png.end());
}

std::string BilevelPng(unsigned aSide, uint8_t aFill) {
  std::string header;
  PutBigEndian(header, aSide);
  PutBigEndian(header, aSide);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // one-bit grey, no interlace
  // One filter byte plus the pixels packed eight to a byte and rounded up: a side of 10 takes 1 +
  // 2 bytes. The fill covers the filter byte too, so it is reset below.
  std::string row(1 + (aSide + 7) / 8, static_cast<char>(aFill));
  row[0] = 0;  // no filter
  z_stream deflater{};
  deflateInit(&deflater, Z_BEST_COMPRESSION);
  std::string compressed;
  std::vector<unsigned char> out(1 << 16);
  // The same row is fed aSide times, so the raw picture is never held in memory. The extra last
  // pass has no input and only finishes the stream.
  for (unsigned y = 0; y <= aSide; ++y) {
    const bool last = y == aSide;
    deflater.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
    deflater.avail_in = last ? 0 : static_cast<uInt>(row.size());
    // A completely filled buffer may mean more output is waiting, so deflate is called again until
    // it leaves room.
    do {
      deflater.next_out = out.data();
      deflater.avail_out = static_cast<uInt>(out.size());
      deflate(&deflater, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - deflater.avail_out);
    } while (deflater.avail_out == 0);
  }
  deflateEnd(&deflater);
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", compressed);
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace vekt::hostile
