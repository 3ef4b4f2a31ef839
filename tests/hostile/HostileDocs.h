#pragma once
// Hostile documents, made at test time: most are large, and a generator
// shows what each holds better than megabytes of checked-in text.

#include <string>

namespace vekt::hostile {

// An outermost svg element of 10 x 10 around aContent.
std::string Svg(const std::string& aContent);
// One rect with aCount attributes.
std::string ManyAttributes(int aCount);
// A group that binds aCount prefixes, holding aUses elements named with the
// last one.
std::string ManyNamespaceDeclarations(int aCount, int aUses);
// One style rule with aCount distinct properties that applies to a shape.
std::string ManyProperties(int aCount);
// aLevels groups, each holding ten uses of the one before; 10^aLevels
// rects are drawn in all.
std::string UseFanOut(int aLevels);
// A group of ten rects (each with aRectAttrs), four levels of ten uses of
// the level below (10^5 rects), aDefs beside them and a thousand copies of
// aTop: 10^8 rects drawn when aTop shows the top level. The picture is
// aSide pixels square.
std::string FanIn(const std::string& aDefs, const std::string& aTop, const std::string& aRectAttrs = "",
                  int aSide = 10);
// Entities each expanding to ten of the one before.
std::string EntityBomb(int aLevels);
// aDepth nested groups around aInner.
std::string DeepNesting(int aDepth, const std::string& aInner = "");
// aDepth groups of opacity 0.99, each holding aShapes small rects before
// the next group, around aInner.
std::string NestedTranslucentGroups(int aDepth, int aShapes, const std::string& aInner = "");
// aDefs, then aDepth groups, each shifted against its parent and carrying
// aAttributes, around one rect.
std::string NestedShiftedGroups(int aDepth, const std::string& aDefs, const std::string& aAttributes);
std::string LongPath(int aSegments);
// A path of aCount quarter-circle arcs in one direction: nearly all of it
// lies outside the picture, so filling it costs cairo little.
std::string ManyArcs(int aCount);
// A stroked line with a dash list of aCount lengths.
std::string LongDashArray(int aCount);
// aDepth nested groups around a stroked line, under a style rule that
// gives every element a dash list of aCount lengths in em.
std::string NestedEmDashArray(int aDepth, int aCount);
// A linear gradient of aStops stops, red to the middle and blue after it
// (half opaque when aTranslucent), filling aShapes rects that cover a
// picture of aSide pixels square.
std::string ManyGradientStops(int aStops, int aShapes, bool aTranslucent, int aSide = 10);
// A rect whose style attribute holds about aBytes of declarations, all but
// the last of properties not known.
std::string LongStyleAttribute(size_t aBytes);
// A style sheet of about aBytes of small rules in one CDATA section.
std::string CDataStyleSheet(size_t aBytes);
// A text element of aCount tspans of one character each.
std::string ManyTspans(int aCount);
// A text element of aTextPaths textPaths of one character each, all along
// one wavy path of aCurves curves.
std::string ManyTextPaths(int aCurves, int aTextPaths);
// One text element of aChars characters (words of ten letters and a space)
// on one line, starting inside the picture.
std::string LongText(size_t aChars);
// An image whose data IRI carries aBytes of base64 (random bytes after a
// PNG signature).
std::string DataImage(size_t aBytes);
std::string Base64(const std::string& aBytes);
// An image whose data IRI is a PNG of aWidth x aHeight opaque pixels of one
// colour: a few kilobytes that decode to 4 bytes a pixel.
std::string PictureDataImage(unsigned aWidth, unsigned aHeight);
// A PNG file of aWidth x aHeight announced in its header only.
std::string PngHeader(unsigned aWidth, unsigned aHeight);
// A PNG file of aSide x aSide pixels of one bit each, every byte of the
// rows aFill: tens of kilobytes that decode to 4 bytes a pixel.
std::string BilevelPng(unsigned aSide, uint8_t aFill);
// A PNG file of aSide x aSide pixels of noise: it holds about as many bytes
// as its pixels do.
std::string NoisePng(unsigned aSide);

}  // namespace vekt::hostile
