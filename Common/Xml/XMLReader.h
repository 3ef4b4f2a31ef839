#pragma once
// The XML tokenizer of the engine. It reads SVG/XML text from a file or a
// stream in blocks, decodes it to UTF-8, expands entity and character
// references and reports what it finds through events, in document order.
// It builds nothing itself: the SAX parser, the formatter and the validity
// check drive it.
//
// Line ends of the file (CR LF, a lone CR) are read as one line feed.
// Accepted: elements, attributes, character data, comments, CDATA sections,
// processing instructions with pseudo-attributes, XML declarations, a
// document type declaration whose internal subset declares entities, the five
// predefined entities, character references and references to declared
// entities. Nothing is validated.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common/Core/Base.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {

class EXmlReaderException : public Exception {
 public:
  using Exception::Exception;
};

// One piece of decoded text the reader is consuming: a block of the stream
// or the replacement text of a reference. The text is UTF-8; FPos and FSize
// are byte offsets into it, CharPos the character index of FPos.
class TSVGXMLBuffer {
 public:
  // Replaces the text; the read position goes to 0 when initPos is set.
  void SetBuffer(std::string_view text, bool initPos);
  void AddBuffer(std::string_view text);

  // The character at the read position, 0 at or past the end.
  char32_t GetCurChar() const;
  // GetCurChar, then advances past it (by one byte past the end).
  char32_t NextChar();
  // Whether the text at the read position starts with literal
  // (case-sensitive); never consumes.
  bool Eval(std::string_view literal) const;
  // Up to 30 characters before the character read last, " ... ", and up to
  // 30 characters starting with it.
  std::string GetSample() const;

  char32_t CurChar() const { return GetCurChar(); }
  const std::string& EntityName() const { return FEntityName; }
  const std::string& Chars() const { return FChars; }
  bool Eof() const { return FPos >= FSize; }
  int64_t Pos() const { return FPos; }
  int64_t Size() const { return FSize; }
  // One less than the bytes left to read.
  int64_t Remaining() const { return FSize - FPos - 1; }
  int64_t CharPos() const;

 private:
  friend class TSVGXMLReader;

  std::string FChars;
  int64_t FPos = -1;
  int64_t FSize = 0;
  std::string FEntityName;
  // Set for text handed back after a reference that was not expanded: its
  // characters were already counted where they were first read.
  bool FReplay = false;
  // Set for the replacement text of a reference, which is not in the file:
  // once it is read, the line and column go back to just after the
  // reference, so positions in messages stay those of the file.
  bool FExpansion = false;
  int64_t FResumeLine = 0;
  int64_t FResumeCol = 0;
  // Characters before byte FCountedPos, so that repeated position queries
  // (one per reported error) only count what was read since the last one.
  mutable int64_t FCountedPos = 0;
  mutable int64_t FCountedChars = 0;
  // Set for a block of the stream (always the bottom of the stack).
  bool FBlock = false;
  uint64_t FId = 0;
};

class TSVGXMLReader;

using TSVGXMLDeclarationEvent =
    std::function<void(TSVGXMLReader& sender, platform::rtl::TStringList& aAttributes)>;
using TSVGXMLProcessingInstrEvent = std::function<void(
    TSVGXMLReader& sender, const std::string& aTarget, platform::rtl::TStringList& aAttributes)>;
using TSVGXMLDocTypeStartEvent =
    std::function<void(TSVGXMLReader& sender, platform::rtl::TStringList& aTags)>;
using TSVGXMLDocTypeEndEvent = std::function<void(TSVGXMLReader& sender)>;
using TSVGXMLEntityEvent = std::function<void(
    TSVGXMLReader& sender, const std::string& aEntityName, const std::string& aEntityValue,
    const std::string& aPublicId, const std::string& aSystemId, const std::string& aNotationName)>;
using TSVGXMLEntityRefEvent = std::function<void(
    TSVGXMLReader& sender, const std::string& aEntityName, std::string& aEntityValue)>;
using TSVGXMLElementStartEvent =
    std::function<void(TSVGXMLReader& sender, const std::string& aName,
                       platform::rtl::TStringList& aAttributes, bool& aIsEmptyTag)>;
using TSVGXMLElementEndEvent = std::function<void(TSVGXMLReader& sender, const std::string& aName)>;
using TSVGXMLTextEvent = std::function<void(TSVGXMLReader& sender, const std::string& aText)>;
using TSVGXMLCommentEvent = std::function<void(TSVGXMLReader& sender, const std::string& aComment)>;
// Clearing aException makes the reader go on as if the input had been
// accepted; errors from the limits below are raised regardless.
using TSVGXMLErrorEvent = std::function<void(
    TSVGXMLReader& sender, int aCode, const std::string& aReason, int aLine, int aLinePos,
    const std::string& aSrcText, const std::string& aUrl, int aFilePos, bool& aException)>;

class TSVGXMLReader {
 public:
  // Limits against hostile input. The expansion budget counts the bytes of
  // every replacement text longer than one character (single characters,
  // such as the predefined entities, cannot amplify the input); it stops
  // "billion laughs" documents long before memory runs out while leaving
  // room for any real use of entities.
  static constexpr int64_t kMaxEntityExpansion = 16 * 1024 * 1024;
  static constexpr int kMaxEntityDepth = 64;
  // Deeper element trees would only serve to exhaust the stack of the
  // recursive tree walks that consume them.
  static constexpr int kMaxElementDepth = 1024;
  static constexpr int kMaxDocTypeDepth = 16;
  // Each switch decodes the current block again; real documents declare
  // their encoding once.
  static constexpr int kMaxEncodingSwitches = 16;
  static constexpr int64_t kMaxTokenSize = 256 * 1024 * 1024;
  // A gzip-compressed document (an .svgz file) is read inflated, up to this
  // many bytes.
  static constexpr int64_t kMaxInflatedSize = 256 * 1024 * 1024;
  static constexpr int kDefaultBufferSize = 16384;

  TSVGXMLReader();
  TSVGXMLReader(const TSVGXMLReader&) = delete;
  TSVGXMLReader& operator=(const TSVGXMLReader&) = delete;

  // Reads a whole document. A null encoding lets the byte-order mark and the
  // XML declaration decide; a byte-order mark overrides a forced encoding.
  // bufferSize <= 0 means 16384 bytes per block.
  void Parse(const std::string& aFileName, const platform::rtl::TEncoding* aEncoding = nullptr,
             int aBufferSize = 0);
  // The stream is not owned and is read from position 0.
  void Parse(platform::rtl::TStream& aStream, const platform::rtl::TEncoding* aEncoding = nullptr,
             int aBufferSize = 0);
  // Finds the file's encoding from its byte-order mark and XML declaration,
  // then loads it as lines of text with that encoding.
  void LoadToStrings(const std::string& aFileName, platform::rtl::TStringList& aStrings);

  // Adds an entity or replaces the text of an existing one.
  void AddEntity(const std::string& aName, const std::string& aValue);
  // Back to the five predefined entities.
  void ClearEntityList();

  const platform::rtl::TEncoding* Encoding() const { return FEncoding; }
  // Switches the encoding and decodes the current block again, keeping the
  // read position as a character index.
  void SetEncoding(const platform::rtl::TEncoding* aEncoding);
  bool Eof() const;
  // Characters consumed so far (expanded references included).
  int64_t Position() const;
  // A fragment may hold several elements, and text, at its top level; a
  // document holds one root element with only blanks, comments and
  // instructions around it.
  bool Fragment() const { return FFragment; }
  void SetFragment(bool value) { FFragment = value; }
  bool ReplaceEntities() const { return FReplaceEntities; }
  void SetReplaceEntities(bool value) { FReplaceEntities = value; }
  bool StopReading() const { return FStopReading; }
  // The data of the processing instruction being reported to
  // OnProcessingInstr, as written.
  const std::string& ProcessingInstrData() const { return FText; }
  // Reports a fault a client found in what was just read (such as a start
  // tag that is not well-formed once its namespaces are known), with the
  // position and through OnError like the reader's own errors.
  void RaiseError(const std::string& message) { RaiseException(message); }
  void SetStopReading(bool value) { FStopReading = value; }

  TSVGXMLDeclarationEvent OnXMLDeclaration;
  TSVGXMLProcessingInstrEvent OnProcessingInstr;
  TSVGXMLDocTypeStartEvent OnDocTypeStart;
  TSVGXMLDocTypeEndEvent OnDocTypeEnd;
  TSVGXMLEntityEvent OnEntity;
  TSVGXMLEntityRefEvent OnEntityRef;
  TSVGXMLElementStartEvent OnElementStart;
  TSVGXMLElementEndEvent OnElementEnd;
  TSVGXMLTextEvent OnCharacters;
  TSVGXMLTextEvent OnCData;
  TSVGXMLCommentEvent OnComment;
  TSVGXMLErrorEvent OnError;

 private:
  // Input.
  void ParseFrom(platform::rtl::TStream& stream, const platform::rtl::TEncoding* encoding,
                 int bufferSize, const std::string& fileName);
  void CheckNotReading() const;
  void ParseStream();
  void BeginRead();
  bool StreamAtEnd();
  size_t ReadBytes(size_t offset, size_t count);
  size_t ReadMore(size_t offset, size_t count);
  size_t CompleteBlock(size_t offset, size_t count);
  void DecodeBytes(const uint8_t* bytes, size_t count, std::string& text) const;
  bool ReadNextBlock();
  void ExtendBlock(size_t missingChars);

  // The buffer stack.
  TSVGXMLBuffer& PushBuffer();
  void PopBuffer();
  bool PrepareTop();

  // Characters.
  char32_t ReadCharRaw();
  char32_t ReadCharRawSlow();
  char32_t ReadChar();
  char32_t ReadWhiteSpace();
  void Skip(int count);
  bool Eval(std::string_view literal);
  template <bool Keep>
  void ScanPlain(std::string& out, uint8_t stopClass);
  void Append(std::string& out, char32_t c);
  bool ReplaceEntity(char32_t& c);
  char32_t ReadRefChar();
  char32_t CollectRefName(char32_t c, std::string& name);
  void PushExpansion(const std::string& name, const std::string& text);

  // Markup.
  void ParseNode(int docTypeDepth);
  void ParseStartTag(char32_t c);
  bool AtXMLDeclaration();
  void ParseEndTag();
  char32_t ParseAttributes(std::string_view terminators, bool uniqueNames);
  bool IsRepeatedName(std::string_view name);
  void CheckRepeatedNames();
  void ParseAttrValue(std::string& value);
  char32_t ReadCharData();
  char32_t ReadOutsideRoot();
  void ParseDeclaration(int docTypeDepth);
  void ParseComment();
  void ParseCData();
  void SkipDeclaration();
  void ParseDocType(int docTypeDepth);
  void ParseEntityDecl();
  bool ReadQuotedLiteral(std::string& literal);
  char32_t ReadNotation(std::string& notation);
  void ParseProcessingInstr();
  void ParseXMLDeclaration();
  void ApplyDeclaredEncoding(const std::string& name);
  void PushTag(const std::string& name);

  // Errors.
  void RaiseException(const std::string& message, bool mayContinue = true);
  void RaiseExpected(std::string_view expected, char32_t found);
  void RaiseLimit(const std::string& message) { RaiseException(message, false); }
  std::string Sample() const;

  std::string FFileName;
  int FBufferSize = kDefaultBufferSize;
  platform::rtl::TStream* FStream = nullptr;
  size_t FBytesRead = 0;
  const platform::rtl::TEncoding* FEncoding;
  const platform::rtl::TEncoding* FForceEncoding = nullptr;
  std::vector<uint8_t> FByteBuffer;
  // Slots above FDepth are kept so that their strings keep their capacity.
  std::vector<TSVGXMLBuffer> FInBufferStack;
  size_t FDepth = 0;
  TSVGXMLBuffer* FTop = nullptr;
  uint64_t FNextBufferId = 0;
  int64_t FInOffSet = 0;
  int64_t FLine = 0;
  int64_t FCol = 0;
  int64_t FExpanded = 0;
  int FEncodingSwitches = 0;
  bool FIsEntity = false;
  bool FIsLtEntity = false;
  // The token scratch strings, reused so that tokens cost no allocation.
  std::string FName;
  std::string FAttrName;
  std::string FAttrValue;
  std::string FText;
  std::string FRefName;
  std::string FRefRaw;
  std::string FEntityValue;
  std::string FDecoded;
  platform::rtl::TStringList FAttributes;
  platform::rtl::TStringList FTags;
  std::vector<std::string> FTagStack;
  size_t FTagDepth = 0;
  std::unordered_map<std::string, std::string> FEntityList;
  bool FReplaceEntities = true;
  bool FStopReading = false;
  bool FFragment = false;
  // Set once the root element has started.
  bool FRootStarted = false;
};

// Loads a file as lines of text in the encoding its byte-order mark or XML
// declaration names.
void XMLLoadToStrings(const std::string& aFileName, platform::rtl::TStringList& aStrings);

}  // namespace vekt
