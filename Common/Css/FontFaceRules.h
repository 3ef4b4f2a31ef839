#pragma once
// @font-face rules of a style sheet and the list of web-safe font stacks.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/IntfAttributes.h"
#include "Common/Core/IntfText.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// A downloadable font: its family, its sources in order and the descriptors
// it is selected by.
class TCSSFontFace : public virtual ICSSFontFace, public virtual ISVGFontDescriptor {
 public:
  static RefPtr<TCSSFontFace> Create();
  RefPtr<TCSSFontFace> CreateCopy();
  // Copies every descriptor and the sources of another font-face rule; other
  // sources are ignored.
  void Assign(IInterface* aSource);

  std::string GetFontFamily() override { return FFontFamily; }
  const std::vector<TCssFontFaceSrc>& GetSrc() override { return FSrc; }
  void SetFontFamily(const std::string& aValue) override { FFontFamily = aValue; }
  // Reads the body after its "{" up to and including the "}".
  void ParseCSS(TSVGCssParser& aParser) override;

  TSVGFontStretch GetFontStretch() override { return FFontStretch; }
  TSVGFontStyle GetFontStyle() override { return FFontStyle; }
  TSVGFontVariant GetFontVariant() override { return FFontVariant; }
  TSVGFontWeight GetFontWeight() override { return FFontWeight; }
  std::string GetUnicodeRange() override { return FUnicodeRange; }
  void SetFontStretch(TSVGFontStretch aValue) { FFontStretch = aValue; }
  void SetFontStyle(TSVGFontStyle aValue) { FFontStyle = aValue; }
  void SetFontVariant(TSVGFontVariant aValue) { FFontVariant = aValue; }
  void SetFontWeight(TSVGFontWeight aValue) { FFontWeight = aValue; }
  void SetUnicodeRange(const std::string& aValue) { FUnicodeRange = aValue; }
  void SetSrc(const std::vector<TCssFontFaceSrc>& aValue) { FSrc = aValue; }

 private:
  // Reads one descriptor; true when its value reader already consumed the
  // ";" that ends it.
  bool ReadDescriptor(TSVGCssParser& aParser);
  void ReadSources(TSVGCssParser& aParser);

  std::string FFontFamily;
  std::vector<TCssFontFaceSrc> FSrc;
  TSVGFontStyle FFontStyle = sfsNormal;
  TSVGFontVariant FFontVariant = sfvNormal;
  TSVGFontWeight FFontWeight = sfwNormal;
  TSVGFontStretch FFontStretch = sfstNormal;
  std::string FUnicodeRange;
};

// Thirteen font stacks that render alike on most systems.
extern const std::array<std::string_view, 13> CSSWebsafeFonts;

// Appends the entries of CSSWebsafeFonts in order.
void WebsafeFontlist(platform::rtl::TStringList& aStrings);

}  // namespace vekt
