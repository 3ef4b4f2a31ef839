/*
 * Checks a WOFF2 file's header and directory, then lets the woff2 library rebuild the sfnt font
 * from it. ReadLayout walks the directory and condenses it into a TWOFF2Layout, and CheckLayout
 * judges those figures before memory is reserved from them. The library writes its result through
 * TFontStreamOut into the destination stream. When the conversion fails, RaiseConversionError uses
 * the layout once more to choose the error.
 */
#include "Common/FontFiles/SFNTConvertWOFF2.h"

#include <woff2/decode.h>
#include <woff2/output.h>

#include <algorithm>
#include <vector>

#include "Common/FontFiles/Brotli.h"
#include "Common/FontFiles/SFNTConvertWOFF.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

using platform::rtl::Exception;

namespace {

constexpr uint32_t kWOFF2Signature = 0x774F4632;  // "wOF2"
constexpr uint32_t kCollectionFlavor = 0x74746366;  // "ttcf"
constexpr int kArbitraryTag = 63;
constexpr double kMaxCompressionRatio = 100.0;

// Tags of the known-table indices of the directory's flag byte.
constexpr char kKnownTags[63][5] = {
    "cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cvt ", "fpgm", "glyf",
    "loca", "prep", "CFF ", "VORG", "EBDT", "EBLC", "gasp", "hdmx", "kern", "LTSH", "PCLT",
    "VDMX", "vhea", "vmtx", "BASE", "GDEF", "GPOS", "GSUB", "EBSC", "JSTF", "MATH", "CBDT",
    "CBLC", "COLR", "CPAL", "SVG ", "sbix", "acnt", "avar", "bdat", "bloc", "bsln", "cvar",
    "fdsc", "feat", "fmtx", "fvar", "gvar", "hsty", "just", "lcar", "mort", "morx", "opbd",
    "prop", "trak", "Zapf", "Silf", "Glat", "Gloc", "Feat", "Sill"};

[[noreturn]] void InvalidWOFF2() { throw Exception("Invalid WOFF2 file."); }

struct TWOFF2Layout {
  uint32_t Flavor = 0;
  uint32_t TotalSfntSize = 0;
  uint32_t TotalCompressedSize = 0;
  uint32_t CompressedOffset = 0;
  uint64_t UncompressedSize = 0;  // the tables as stored, before transforms
  bool HasGlyf = false, HasLoca = false;
  bool GlyfTransformed = false, LocaTransformed = false;
};

uint32_t ReadBase128(TSFNTFontStreamRef& stream) {
  uint32_t value = 0;
  if (!stream.ReadUIntBase128(value)) InvalidWOFF2();
  return value;
}

// Nothing is kept from the collection directory. It is read to check that each table index exists
// and to move the stream to its end, where the compressed data begins.
void ReadCollectionDirectory(TSFNTFontStreamRef& stream, uint16_t numTables) {
  uint32_t version = stream.ReadUInt32();
  if (version != 0x00010000 && version != 0x00020000) InvalidWOFF2();
  uint16_t numFonts = stream.Read255UInt16();
  if (numFonts == 0) InvalidWOFF2();
  for (int font = 0; font < numFonts; ++font) {
    uint16_t fontTables = stream.Read255UInt16();
    stream.ReadUInt32();
    for (int i = 0; i < fontTables; ++i) {
      if (stream.Read255UInt16() >= numTables) InvalidWOFF2();
    }
  }
}

// Reads the header and directories; any malformed or truncated part is an
// invalid file.
TWOFF2Layout ReadLayout(TSFNTFontStreamRef& stream) {
  TWOFF2Layout layout;
  // Errors raised by the stream while reading, such as for truncated data, leave here as the one
  // invalid-file error.
  try {
    stream.SetPosition(0);
    if (stream.ReadUInt32() != kWOFF2Signature) InvalidWOFF2();
    layout.Flavor = stream.ReadUInt32();
    if (stream.ReadUInt32() != static_cast<uint32_t>(stream.Size())) InvalidWOFF2();
    uint16_t numTables = stream.ReadUInt16();
    if (numTables == 0) InvalidWOFF2();
    stream.ReadUInt16();  // reserved
    layout.TotalSfntSize = stream.ReadUInt32();
    layout.TotalCompressedSize = stream.ReadUInt32();
    stream.Skip(4 + 5 * 4);  // versions, metadata and private-data block fields
    for (int i = 0; i < numTables; ++i) {
      uint8_t flags = stream.ReadUInt8();
      // The low six bits pick the tag and the top two the transform version. For example, 0x0A is
      // index 10, glyf, with version 0, and 0xCA is glyf with version 3.
      int index = flags & 0x3F;
      TTableTag tag = index == kArbitraryTag ? stream.ReadTag() : MakeTag(kKnownTags[index]);
      int transformVersion = flags >> 6;
      uint32_t origLength = ReadBase128(stream);
      bool glyfOrLoca = tag == MakeTag("glyf") || tag == MakeTag("loca");
      // Version 0 means transformed for glyf and loca but untransformed for other tables. So 0x0A
      // is a transformed glyf and 0xCA a plain one.
      bool transformed = glyfOrLoca ? transformVersion == 0 : transformVersion != 0;
      // A second length follows only for a transformed table. It is the size inside the compressed
      // block, which is what UncompressedSize must add up.
      uint32_t storedLength = transformed ? ReadBase128(stream) : origLength;
      if (origLength > kMaxWebFontSize) InvalidWOFF2();
      layout.UncompressedSize += storedLength;
      if (tag == MakeTag("glyf")) {
        layout.HasGlyf = true;
        layout.GlyfTransformed = transformed;
      } else if (tag == MakeTag("loca")) {
        layout.HasLoca = true;
        layout.LocaTransformed = transformed;
      }
    }
    if (layout.Flavor == kCollectionFlavor) ReadCollectionDirectory(stream, numTables);
    if (stream.Position() > stream.Size()) InvalidWOFF2();
    layout.CompressedOffset = static_cast<uint32_t>(stream.Position());
  } catch (const Exception&) {
    InvalidWOFF2();
  }
  return layout;
}

void CheckLayout(const TWOFF2Layout& layout, uint32_t fileSize) {
  if (uint64_t{layout.CompressedOffset} + layout.TotalCompressedSize > fileSize) InvalidWOFF2();
  if (layout.UncompressedSize == 0 || layout.UncompressedSize > kMaxWebFontSize ||
      layout.TotalSfntSize > kMaxWebFontSize) {
    InvalidWOFF2();
  }
  // A collection may hold several glyf and loca tables, which the layout's single set of flags
  // cannot pair up, so these checks cover single fonts only.
  if (layout.Flavor != kCollectionFlavor) {
    if (layout.HasGlyf != layout.HasLoca) throw Exception("Cannot have just one of glyf/loca");
    if (layout.GlyfTransformed != layout.LocaTransformed) {
      throw Exception("Cannot transform just one of glyf/loca");
    }
  }
  // A 1000-byte file that declares 150000 stored bytes has a ratio of 150.0 and is refused, while
  // exactly 100 passes. The file size is not zero, since ReadLayout has already read a header from
  // it.
  double ratio = static_cast<double>(layout.UncompressedSize) / fileSize;
  if (ratio > kMaxCompressionRatio) {
    throw Exception(platform::rtl::Format("Implausible compression ratio %.01f", {ratio}));
  }
}

// The decoder's output, written into a font stream no larger than the
// largest web font accepted.
class TFontStreamOut : public woff2::WOFF2Out {
 public:
  explicit TFontStreamOut(TSFNTFontStream& aStream) : FStream(aStream) {}

  bool Write(const void* aBuffer, size_t aCount) override {
    return Write(aBuffer, static_cast<size_t>(FStream.Size()), aCount);
  }

  bool Write(const void* aBuffer, size_t aOffset, size_t aCount) override {
    // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
    // could overflow.
    if (aOffset > kMaxWebFontSize || aCount > kMaxWebFontSize - aOffset) return false;
    try {
      // A write that lies wholly within the existing data replaces bytes in place. One that
      // reaches past the end goes through the stream position.
      if (aOffset + aCount <= static_cast<size_t>(FStream.Size())) {
        FStream.WriteBytes(aBuffer, static_cast<int64_t>(aOffset), static_cast<int32_t>(aCount));
      } else {
        // Sequential writes grow the stream within its reserved capacity.
        FStream.SetPosition(static_cast<int64_t>(aOffset));
        FStream.WriteBytes(aBuffer, static_cast<int32_t>(aCount));
      }
    } catch (const Exception&) {
      // The decoder learns of a failed write from the result, so no exception passes through the
      // library.
      return false;
    }
    return true;
  }

  size_t Size() override { return static_cast<size_t>(FStream.Size()); }

 private:
  TSFNTFontStream& FStream;
};

// Tells a broken compressed block from other faults the decoder reports.
void RaiseConversionError(const TSFNTFontStreamRef& source, const TWOFF2Layout& layout) {
  // Decompresses the block again on its own, into a buffer of exactly the declared size, which
  // CheckLayout has limited. If that succeeds, the fault lies in the font data and the file is
  // reported as invalid.
  std::vector<uint8_t> decoded(static_cast<size_t>(layout.UncompressedSize));
  size_t decodedSize = decoded.size();
  int result = BrotliDecompress(layout.TotalCompressedSize, source.GetPtr(layout.CompressedOffset),
                                decodedSize, decoded.data());
  if (result != 1 || decodedSize != decoded.size()) throw Exception("Brotli decompression error.");
  InvalidWOFF2();
}

}  // namespace

void WOFF2ReadHeader(TSFNTFontStreamRef& aSource, TSFNTFontStream& aDestination) {
  BrotliInit();
  // BrotliInit raises only for the common library, so a missing decoder has to be caught here.
  if (!ProcessBrotliLoader().DecoderLoaded()) throw Exception("Brotli decoding lib not loaded.");
  TWOFF2Layout layout = ReadLayout(aSource);
  auto fileSize = static_cast<uint32_t>(aSource.Size());
  CheckLayout(layout, fileSize);

  // Reserves at most four times the stored size, whatever the header declares: 1000 stored bytes
  // reserve no more than 4000. CheckLayout has already limited both figures, so the cast fits.
  aDestination.SetCapacity(
      static_cast<int32_t>(std::min<uint64_t>(layout.TotalSfntSize, 4 * layout.UncompressedSize)));
  TFontStreamOut out(aDestination);
  if (!woff2::ConvertWOFF2ToTTF(aSource.Memory(), fileSize, &out)) {
    RaiseConversionError(aSource, layout);
  }
  aDestination.SetPosition(aDestination.Size());
}

}  // namespace vekt
