#pragma once
// Rewrites SVG text from the events of a TSVGXMLReader. Used by the image
// lists, whose entries may be drawn in several styles: a style is an outer
// SVG text that refers to the entry's SVG through an entity reference, and
// entity values can be replaced per style.
//
// The formatter collects the entity declarations of a text (optionally
// letting the caller replace each value) and writes them back as the
// internal subset of an SVG 1.1 Basic document type declaration in front of
// the rewritten text; it can stop after the declarations; and it can put
// the rewritten text of an inner SVG in place of a placeholder entity
// reference of an outer SVG. The output is UTF-8 without byte-order mark and
// without XML declaration. Text, attribute and entity values are escaped so
// the output is well-formed XML; references that were left unexpanded stay
// references.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Common/Xml/SaxParser.h"
#include "Common/Xml/XMLReader.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {

class TSVGFormatter {
 public:
  TSVGFormatter();
  virtual ~TSVGFormatter();
  TSVGFormatter(const TSVGFormatter&) = delete;
  TSVGFormatter& operator=(const TSVGFormatter&) = delete;

  // Rewrites aStrings into aOutput, references left as written. With
  // aDTDOnly reading stops after the document type declaration (or at the
  // first start tag), so OnEntity sees every declaration. Nothing is written
  // when the rewritten body is empty, nor when the reader raises.
  void Format(const platform::rtl::TStringList& aStrings, platform::rtl::TStream& aOutput,
              bool aDTDOnly);
  // Rewrites aOuterSVG into aOutput with every reference to the entity
  // aInnerSVGPlaceholder replaced by the rewritten aInnerSVG; the other
  // references of the outer text are expanded.
  void Format(const platform::rtl::TStringList& aOuterSVG,
              const platform::rtl::TStringList& aInnerSVG,
              const std::string& aInnerSVGPlaceholder, platform::rtl::TStream& aOutput);
  // One run of the reader over aInput, written to aOutput.
  void FormatInternal(platform::rtl::TStream& aInput, platform::rtl::TStream& aOutput,
                      bool aReplaceEntities, const platform::rtl::TEncoding* aEncoding);

  // Sets the value of the entity aName, adding it when new.
  void AddEntity(const std::string& aName, const std::string& aValue);
  // The declarations of the last run, as name=value lines in order.
  platform::rtl::TStringList EntityList() const;
  static void WriteOutput(platform::rtl::TStream& aStream, std::string_view aText);
  void WriteDTD(platform::rtl::TStream& aStream);

  // Called for every entity declaration with a copy of its value, which the
  // handler may change; an empty value drops the declaration.
  TProcEntityRefEvent OnEntity;
  // Called for every reference the reader resolves, after the placeholder
  // was filled in.
  TProcEntityRefEvent OnEntityRef;

 protected:
  void Init(TSVGXMLReader& aReader, bool aReplaceEntities);

  virtual void DoText(TSVGXMLReader& aSender, const std::string& aText);
  virtual void DoComment(TSVGXMLReader& aSender, const std::string& aComment);
  virtual void DoDocTypeStart(TSVGXMLReader& aSender, platform::rtl::TStringList& aTags);
  virtual void DoDocTypeEnd(TSVGXMLReader& aSender);
  virtual void DoEntity(TSVGXMLReader& aSender, const std::string& aEntityName,
                        const std::string& aEntityValue, const std::string& aPublicId,
                        const std::string& aSystemId, const std::string& aNotationName);
  virtual void DoElementStart(TSVGXMLReader& aSender, const std::string& aName,
                              platform::rtl::TStringList& aAttributes, bool& aIsEmptyTag);
  virtual void DoElementEnd(TSVGXMLReader& aSender, const std::string& aName);
  virtual void DoEntityRef(TSVGXMLReader& aSender, const std::string& aEntityName,
                           std::string& aEntityValue);
  virtual void DoInnerEntity(const std::string& aEntityName, std::string& aEntityValue);
  virtual void DoCData(TSVGXMLReader& aSender, const std::string& aText);

 private:
  void WriteBody(platform::rtl::TMemoryStream& aBody, platform::rtl::TStream& aOutput);
  void WriteEscaped(std::string_view aText, bool aAttribute);

  platform::rtl::TStream* FOutput = nullptr;
  TSVGXMLReader* FReader = nullptr;
  const platform::rtl::TEncoding* FEncoding;
  std::string FInnerSVGPlaceholder;
  std::unique_ptr<platform::rtl::TMemoryStream> FInnerSVG;
  // Kept as pairs rather than name=value lines: a value may hold "=".
  std::vector<std::pair<std::string, std::string>> FEntityList;
  bool FDTDOnly = false;
  bool FReplaceEntities = false;
  std::string FScratch;
};

}  // namespace vekt
