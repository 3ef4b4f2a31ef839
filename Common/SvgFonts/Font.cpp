// The font element: glyph lookup by text, kerning tables and registration
// of the SVG font tags.

#include <algorithm>
#include <functional>
#include <iterator>

#include "Common/Core/StringParser.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/SvgFonts/SvgFonts.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

// The smallest index both ascending lists hold; -1 when none.
int32_t FirstCommon(const std::vector<int32_t>& aLeft, const std::vector<int32_t>& aRight) {
  // Walks both lists at once and drops the smaller head, which cannot turn up later in the other
  // ascending list. {0, 3, 5} and {1, 3} drop 0, then 1, and meet at 3. An unsorted list could
  // lose a match.
  auto left = aLeft.begin();
  auto right = aRight.begin();
  while (left != aLeft.end() && right != aRight.end()) {
    if (*left == *right) return *left;
    if (*left < *right) {
      ++left;
    } else {
      ++right;
    }
  }
  return -1;
}

// Polynomial hashes of UTF-16 text modulo the prime 2^61 - 1. From the
// hashes of a text's prefixes, the hash of any stretch of it follows in
// constant time: H(p, l) = P(p + l) - P(p) * B^l.
constexpr uint64_t kHashPrime = (uint64_t(1) << 61) - 1;
// Larger than 65536, the highest value one unit adds in HashAppend.
constexpr uint64_t kHashBase = 131071;

// One subtraction is enough because the callers pass sums below twice the prime.
uint64_t HashReduce(uint64_t aValue) { return aValue >= kHashPrime ? aValue - kHashPrime : aValue; }

// 2^61 leaves the remainder 1 modulo the prime, so the bits from 61 up can simply be added to the
// lower ones. A product of 2^61 + 5 splits into 5 and 1 and gives 6. The product needs 128 bits,
// as both factors can have 61.
uint64_t HashMul(uint64_t aLeft, uint64_t aRight) {
  const unsigned __int128 product = static_cast<unsigned __int128>(aLeft) * aRight;
  return HashReduce((static_cast<uint64_t>(product) & kHashPrime) + static_cast<uint64_t>(product >> 61));
}

// The + 1 makes a zero unit count; without it, one U+0000 and two of them would both hash to 0.
// "A" gives 66, and "AB" gives 66 * 131071 + 67 = 8650753.
uint64_t HashAppend(uint64_t aHash, char16_t aChar) { return HashReduce(HashMul(aHash, kHashBase) + aChar + 1); }

// Must agree with TTextHashes::Of for the same units: the glyphs' keys are hashed here, the text's
// keys there, and both meet in FGlyphByUniCode.
uint64_t HashOf(std::u16string_view aText) {
  uint64_t hash = 0;
  for (const char16_t c : aText) hash = HashAppend(hash, c);
  return hash;
}

// The hash of any stretch of a text up to aLongest units; the tables are
// only built when stretches longer than one unit are asked for.
class TTextHashes {
 public:
  // FPrefix[i] is the hash of the first i units and FPower[i] is the base to the power i, kept
  // only up to the longest stretch that will be asked for. FText is a view, so the text must
  // outlive this object.
  TTextHashes(std::u16string_view aText, size_t aLongest) : FText(aText) {
    if (aLongest <= 1) return;
    FPrefix.resize(aText.size() + 1, 0);
    for (size_t i = 0; i < aText.size(); ++i) FPrefix[i + 1] = HashAppend(FPrefix[i], aText[i]);
    FPower.resize(std::min(aLongest, aText.size()) + 1, 1);
    for (size_t i = 1; i < FPower.size(); ++i) FPower[i] = HashMul(FPower[i - 1], kHashBase);
  }
  // The stretch must lie inside the text, hold at least one unit and be no longer than aLongest. A
  // single unit is hashed directly, which also works when the tables were not built.
  uint64_t Of(size_t aPos, size_t aLength) const {
    if (aLength == 1) return HashAppend(0, FText[aPos]);
    // The prime is added before the subtraction because the values are unsigned and the difference
    // could otherwise wrap below 0.
    return HashReduce(FPrefix[aPos + aLength] + kHashPrime - HashMul(FPrefix[aPos], FPower[aLength]));
  }

 private:
  std::u16string_view FText;
  std::vector<uint64_t> FPrefix;
  std::vector<uint64_t> FPower;
};

}  // namespace

// ---------------------------------------------------------------------------
// TSVGKernList

void TSVGKernList::AddNames(const std::string& aNames, int32_t aKernIndex) {
  // Splits at commas and files the kern index under each name. An empty string, or the empty item
  // after a trailing comma, passes through the loop once and adds nothing.
  size_t pos = 0;
  while (pos <= aNames.size()) {
    size_t comma = aNames.find(',', pos);
    if (comma == std::string::npos) comma = aNames.size();
    std::string_view item(aNames.data() + pos, comma - pos);
    const size_t first = item.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos) {
      item.remove_prefix(first);
      // Cuts the item at its first inner white space, so " a b " files only "a".
      item = item.substr(0, item.find_first_of(" \t\r\n"));
      std::vector<int32_t>& indexes = FItems[platform::rtl::Utf8ToUtf16(item)];
      // The caller passes growing kern indexes, so a repeat within one list, as in "A,A", can only
      // be the last entry. This keeps the indexes ascending and distinct, as FirstCommon and the
      // merge in KernIndexes need.
      if (indexes.empty() || indexes.back() != aKernIndex) indexes.push_back(aKernIndex);
    }
    pos = comma + 1;
  }
}

// Files the kern index under every character of the ranges, one key each: a range from A to C
// makes three keys and takes 3 from aBudget. The budget is the caller's and runs on from call to
// call; once it is used up, further characters are left out.
void TSVGKernList::AddUnicodeRanges(const std::string& aRanges, int32_t aKernIndex,
                                    int64_t& aBudget) {
  TSVGStringParser parser(aRanges, true, false);
  for (const TSVGCharRange& range : parser.ReadUnicodeRange()) {
    if (range.ToChar < range.FromChar) continue;
    for (uint32_t c = range.FromChar; c <= range.ToChar && aBudget > 0; ++c, --aBudget) {
      std::vector<int32_t>& indexes = FItems[std::u16string(1, static_cast<char16_t>(c))];
      if (indexes.empty() || indexes.back() != aKernIndex) indexes.push_back(aKernIndex);
    }
  }
}

// Null means that no kern lists the key. The pointer leads into FItems, so it must not be kept
// past a change of the tables.
const std::vector<int32_t>* TSVGKernList::GetKernIndex(const std::u16string& aKey) const {
  auto found = FItems.find(aKey);
  return found == FItems.end() ? nullptr : &found->second;
}

// ---------------------------------------------------------------------------
// TSVGFont

TSVGFont::~TSVGFont() { ClearLookups(); }

void TSVGFont::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFont);
}

TSVGAttrDataType TSVGFont::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "externalResourcesRequired") return adtBoolean;
  if (aAttributeName == "horiz-origin-x" || aAttributeName == "horiz-origin-y" ||
      aAttributeName == "horiz-adv-x" || aAttributeName == "vert-origin-x" ||
      aAttributeName == "vert-origin-y" || aAttributeName == "vert-adv-y")
    return adtNumber;
  return TSVGElement::AttributeDataType(aAttributeName);
}

// Finds the first font-face child and keeps it in FWFontFace; ChildAdded and ChildRemoved maintain
// that pointer, so the children are searched only while none is known.
RefPtr<ISVGFontFaceSVG> TSVGFont::GetFontFace() {
  if (!FWFontFace) {
    IXMLNodeList* children = GetChildNodes();
    for (int i = 0; children && i < children->GetCount() && !FWFontFace; ++i)
      FWFontFace = dynamic_cast<ISVGFontFaceSVG*>(children->Get(i).get());
  }
  return RefPtr<ISVGFontFaceSVG>(FWFontFace);
}

RefPtr<ISVGGlyph> TSVGFont::GetMissingGlyph() {
  EnsureLookups();
  return FMissingGlyph;
}

// Without the attribute a vertical advance is one em of the font-face, or 1000 units when the font
// has no font-face.
double TSVGFont::GetVertAdvY() {
  RefPtr<ISVGFontFaceSVG> face = GetFontFace();
  return NumberAttribute("vert-adv-y", face ? face->GetUnitsPerEM() : 1000);
}

// Centres the glyph by default: a horizontal advance of 600 puts the vertical origin at 300.
double TSVGFont::GetVertOriginX() { return NumberAttribute("vert-origin-x", GetHorizAdvX() / 2); }

double TSVGFont::GetVertOriginY() {
  RefPtr<ISVGFontFaceSVG> face = GetFontFace();
  return NumberAttribute("vert-origin-y", face ? face->GetAscent() : 0);
}

void TSVGFont::SetHorizAdvX(double aValue) { SetAttribute("horiz-adv-x", ConvertNumber(aValue)); }
void TSVGFont::SetHorizOriginX(double aValue) { SetAttribute("horiz-origin-x", ConvertNumber(aValue)); }
void TSVGFont::SetHorizOriginY(double aValue) { SetAttribute("horiz-origin-y", ConvertNumber(aValue)); }
void TSVGFont::SetVertAdvY(double aValue) { SetAttribute("vert-adv-y", ConvertNumber(aValue)); }
void TSVGFont::SetVertOriginX(double aValue) { SetAttribute("vert-origin-x", ConvertNumber(aValue)); }
void TSVGFont::SetVertOriginY(double aValue) { SetAttribute("vert-origin-y", ConvertNumber(aValue)); }

void TSVGFont::ChildAdded(TXMLNode* aNode) {
  TSVGElement::ChildAdded(aNode);
  if (!FWFontFace) FWFontFace = dynamic_cast<ISVGFontFaceSVG*>(aNode);
  // Glyph indexes are child positions: any insertion moves them.
  ClearLookups();
}

void TSVGFont::ChildRemoved(TXMLNode* aNode) {
  TSVGElement::ChildRemoved(aNode);
  // Must be cleared before the node can go away; the next GetFontFace then looks for another
  // font-face among the children.
  if (FWFontFace && dynamic_cast<ISVGFontFaceSVG*>(aNode) == FWFontFace) FWFontFace = nullptr;
  // The positions of the later children shift, and the lookups may still name the removed glyph.
  ClearLookups();
}

// Returns to the state before CreateLookups. FGlyphByUniCode points at entries of the lists
// emptied here, so the selection index has to be marked invalid along with them;
// EnsureSelectionIndex rebuilds it before the next use.
void TSVGFont::ClearLookups() {
  FLookupsCreated = false;
  FCharGlyphList.clear();
  FFiledGlyphs.clear();
  FSelectionIndexValid = false;
  FGlyphIndexes.clear();
  FMissingGlyph = nullptr;
  FHKern = TKernTables{};
  FVKern = TKernTables{};
}

void TSVGFont::EnsureLookups() {
  if (!FLookupsCreated) CreateLookups();
}

// Builds the lookups in one pass over the children: kerns go into the table of their direction,
// glyphs into the lists by first unit.
void TSVGFont::CreateLookups() {
  ClearLookups();
  // Set after ClearLookups, which resets it, and before the loop, because GlyphAdd does nothing
  // while it is false.
  FLookupsCreated = true;
  IXMLNodeList* children = GetChildNodes();
  // One budget for all kerns of both directions, so that many wide ranges together cannot fill
  // memory with keys.
  int64_t budget = kMaxKernKeys;
  for (int i = 0; children && i < children->GetCount(); ++i) {
    RefPtr<IXMLNode> child = children->Get(i);
    if (auto* kern = dynamic_cast<ISVGKern*>(child.get())) {
      TKernTables& tables = dynamic_cast<ISVGVKern*>(kern) ? FVKern : FHKern;
      // The kern's place in K ties its two sides together: left and right lists store the same
      // index, and Kern looks for an index found on both sides.
      const auto index = static_cast<int32_t>(tables.K.size());
      tables.K.push_back(kern->GetK());
      tables.NameLeft.AddNames(kern->GetG1(), index);
      tables.UnicodeLeft.AddUnicodeRanges(kern->GetU1(), index, budget);
      tables.NameRight.AddNames(kern->GetG2(), index);
      tables.UnicodeRight.AddUnicodeRanges(kern->GetU2(), index, budget);
      continue;
    }
    auto* glyph = dynamic_cast<ISVGGlyph*>(child.get());
    if (!glyph) continue;
    // The index counts children of every kind, so font-face, glyph, hkern, glyph gives the glyphs
    // 1 and 3, and GlyphAt can go straight back to the child. It is stored before GlyphAdd, which
    // reads it.
    FGlyphIndexes[glyph] = i;
    GlyphAdd(glyph);
    // With several missing glyphs the last one stays.
    if (glyph->GetIsMissing()) FMissingGlyph = glyph;
  }
}

void TSVGFont::GlyphAdd(ISVGGlyph* aGlyph) {
  // Before the lookups exist there is nothing to update; CreateLookups will meet the glyph among
  // the children.
  if (!FLookupsCreated || !aGlyph) return;
  std::u16string unicode = platform::rtl::Utf8ToUtf16(aGlyph->GetUniCode());
  // A glyph without unicode cannot be chosen by text, but FindGlyphID still finds it by name.
  if (unicode.empty() || unicode[0] == 0) return;
  // Filing the same glyph again changes nothing, so GlyphRemove has a single entry to find.
  if (!FFiledGlyphs.insert(aGlyph).second) return;
  // Adding to the list can move its entries, to which FGlyphByUniCode points.
  FSelectionIndexValid = false;
  std::vector<TGlyphEntry>& list = FCharGlyphList[unicode[0]];
  auto index = FGlyphIndexes.find(aGlyph);
  list.push_back({aGlyph, std::move(unicode),
                  index != FGlyphIndexes.end() ? index->second : aGlyph->GetGlyphIndex()});
}

void TSVGFont::GlyphRemove(ISVGGlyph* aGlyph) {
  if (FFiledGlyphs.erase(aGlyph) == 0) return;
  FSelectionIndexValid = false;
  // Searches by the glyph itself and not by its unicode, so the entry is found even if the
  // attribute has changed since it was filed.
  for (auto it = FCharGlyphList.begin(); it != FCharGlyphList.end(); ++it) {
    std::vector<TGlyphEntry>& list = it->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [aGlyph](const TGlyphEntry& aEntry) { return aEntry.Glyph == aGlyph; });
    if (found == list.end()) continue;
    list.erase(found);
    // No empty list may stay behind: EnsureSelectionIndex takes the front of each list's lengths.
    // The erase ends the use of the iterator, hence the return right after.
    if (list.empty()) FCharGlyphList.erase(it);
    return;
  }
}

// Compares the names of the children directly, so it needs no lookups and also finds glyphs
// without unicode. The first match wins.
RefPtr<ISVGGlyph> TSVGFont::FindGlyphID(const std::string& aID) {
  IXMLNodeList* children = GetChildNodes();
  for (int i = 0; children && i < children->GetCount(); ++i) {
    RefPtr<IXMLNode> child = children->Get(i);
    auto* glyph = dynamic_cast<ISVGGlyph*>(child.get());
    if (glyph && glyph->GetGlyphName() == aID) return RefPtr<ISVGGlyph>(glyph);
  }
  return nullptr;
}

// Matches the whole string, not a prefix: the first unit picks the list, then each entry is
// compared in full.
RefPtr<ISVGGlyph> TSVGFont::FindGlyphUniCode(const std::string& aUniCode) {
  EnsureLookups();
  const std::u16string unicode = platform::rtl::Utf8ToUtf16(aUniCode);
  if (unicode.empty()) return nullptr;
  auto list = FCharGlyphList.find(unicode[0]);
  if (list == FCharGlyphList.end()) return nullptr;
  for (const TGlyphEntry& entry : list->second) {
    if (entry.UniCode == unicode) return RefPtr<ISVGGlyph>(entry.Glyph);
  }
  return nullptr;
}

// Prepares the longest-match search of SelectGlyphs. The stored pointers lead into the vectors of
// FCharGlyphList, so any change to these must reset FSelectionIndexValid, as GlyphAdd, GlyphRemove
// and ClearLookups do.
void TSVGFont::EnsureSelectionIndex() {
  if (FSelectionIndexValid) return;
  FSelectionIndexValid = true;
  FGlyphByUniCode.clear();
  FUniCodeLengths.clear();
  FLongestUniCode = 0;
  for (const auto& [first, list] : FCharGlyphList) {
    std::vector<size_t>& lengths = FUniCodeLengths[first];
    for (const TGlyphEntry& entry : list) {
      FGlyphByUniCode[{entry.UniCode, HashOf(entry.UniCode)}] = &entry;
      lengths.push_back(entry.UniCode.size());
    }
    // Leaves each length once, longest first: "f", "fi", "fl" and "ffi" give {3, 2, 1} for the
    // unit f.
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    FLongestUniCode = std::max(FLongestUniCode, lengths.front());
  }
}

// Glyph indexes and advances get one entry per glyph, the cluster map one per UTF-16 unit, holding
// the number of its glyph in this result. With glyphs for "ffi" and "x", the text "ffix" gives two
// glyphs and the clusters {0, 0, 0, 1}. An empty or outlying stretch gives empty arrays and still
// true.
bool TSVGFont::SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                            TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                            TSVGFloatArray& aAdvances) {
  EnsureLookups();
  EnsureSelectionIndex();
  aGlyphIndices.clear();
  aClusterMap.clear();
  aAdvances.clear();
  if (aStartPos < 0 || aLength <= 0) return true;
  // Added as size_t, since the sum of two large int32_t values would overflow.
  const size_t end = std::min(aText.size(), size_t(aStartPos) + size_t(aLength));
  const auto start = static_cast<size_t>(aStartPos);
  if (start >= end) return true;
  // Only the chosen stretch is hashed, so positions passed to Of count from start.
  const TTextHashes hashes(aText.substr(start, end - start), FLongestUniCode);
  const int32_t missingIndex = FMissingGlyph ? FGlyphIndexes[FMissingGlyph.get()] : -1;
  ISVGGlyph* previous = nullptr;
  size_t pos = start;
  while (pos < end) {
    // The longest unicode that matches the text here: one lookup per
    // length the glyphs of this character have, longest first.
    const TGlyphEntry* best = nullptr;
    if (auto lengths = FUniCodeLengths.find(aText[pos]); lengths != FUniCodeLengths.end()) {
      // Skips the lengths that exceed the rest of the stretch: with {3, 2, 1} and 2 units left,
      // the search begins at 2. Without this the hash would read past the tables.
      auto length = std::lower_bound(lengths->second.begin(), lengths->second.end(), end - pos, std::greater<>());
      for (; !best && length != lengths->second.end(); ++length) {
        const TUniCodeKey key{aText.substr(pos, *length), hashes.Of(pos - start, *length)};
        if (auto found = FGlyphByUniCode.find(key); found != FGlyphByUniCode.end()) best = found->second;
      }
    }
    const auto glyphNumber = static_cast<int32_t>(aGlyphIndices.size());
    if (best) {
      aGlyphIndices.push_back(best->Index);
      aAdvances.push_back(best->Glyph->GetHorizAdvX());
      // The kerning of a pair comes off the advance of its left glyph, known only now that the
      // right one is: 500 with a kern of 40 becomes 460. previous is set only if the last entry
      // came from a matched glyph, so glyphNumber - 1 exists.
      if (previous) aAdvances[glyphNumber - 1] -= HKern(previous, best->Glyph);
      previous = best->Glyph;
      aClusterMap.insert(aClusterMap.end(), best->UniCode.size(), glyphNumber);
      pos += best->UniCode.size();
      continue;
    }
    // No glyph for the character: the missing glyph, or none at all.
    previous = nullptr;
    // Steps over a whole character, so both halves of a surrogate pair share one missing glyph.
    // Cutting the text at end keeps the step inside the stretch.
    size_t next = pos;
    platform::rtl::Utf16Decode(aText.substr(0, end), next);
    const size_t units = next - pos;
    if (FMissingGlyph) {
      aGlyphIndices.push_back(missingIndex);
      aAdvances.push_back(FMissingGlyph->GetHorizAdvX());
      aClusterMap.insert(aClusterMap.end(), units, glyphNumber);
    } else {
      // -1 marks units that have no glyph; the other two arrays do not grow.
      aClusterMap.insert(aClusterMap.end(), units, -1);
    }
    pos += units;
  }
  return true;
}

// Null for an index out of range and for a child that is not a glyph; the kerning by index then
// answers 0.
RefPtr<ISVGGlyph> TSVGFont::GlyphAt(int32_t aIndex) {
  IXMLNodeList* children = GetChildNodes();
  if (!children || aIndex < 0 || aIndex >= children->GetCount()) return nullptr;
  return Supports<ISVGGlyph>(children->Get(aIndex));
}

double TSVGFont::HKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) {
  RefPtr<ISVGGlyph> left = GlyphAt(aGlyphIndexL);
  RefPtr<ISVGGlyph> right = GlyphAt(aGlyphIndexR);
  return left && right ? HKern(left.get(), right.get()) : 0;
}

double TSVGFont::VKern(int32_t aGlyphIndexL, int32_t aGlyphIndexR) {
  RefPtr<ISVGGlyph> left = GlyphAt(aGlyphIndexL);
  RefPtr<ISVGGlyph> right = GlyphAt(aGlyphIndexR);
  return left && right ? VKern(left.get(), right.get()) : 0;
}

double TSVGFont::HKern(ISVGGlyph* aGlyphL, ISVGGlyph* aGlyphR) {
  EnsureLookups();
  return Kern(FHKern, aGlyphL, aGlyphR);
}

double TSVGFont::VKern(ISVGGlyph* aGlyphL, ISVGGlyph* aGlyphR) {
  EnsureLookups();
  return Kern(FVKern, aGlyphL, aGlyphR);
}

// A pair applies when the glyph is listed by its name or by its whole
// unicode (so a glyph of two characters never matches a character); the
// kern indexes of both lists, merged in font order.
std::vector<int32_t> TSVGFont::KernIndexes(const TSVGKernList& aNames,
                                           const TSVGKernList& aUnicodes, ISVGGlyph* aGlyph) {
  // Stands in for a list that was not found, so that the merge needs no special case.
  static const std::vector<int32_t> none;
  const std::vector<int32_t>* byName =
      aNames.GetKernIndex(platform::rtl::Utf8ToUtf16(aGlyph->GetGlyphName()));
  const std::vector<int32_t>* byUnicode =
      aUnicodes.GetKernIndex(platform::rtl::Utf8ToUtf16(aGlyph->GetUniCode()));
  if (!byName) byName = &none;
  if (!byUnicode) byUnicode = &none;
  std::vector<int32_t> result;
  result.reserve(byName->size() + byUnicode->size());
  // The result stays ascending for FirstCommon: {0, 4} and {2} give {0, 2, 4}. A kern that lists
  // the glyph both ways appears twice, which does not change the smallest common index.
  std::merge(byName->begin(), byName->end(), byUnicode->begin(), byUnicode->end(),
             std::back_inserter(result));
  return result;
}

double TSVGFont::Kern(const TKernTables& aTables, ISVGGlyph* aGlyphL, ISVGGlyph* aGlyphR) {
  if (!aGlyphL || !aGlyphR || aTables.K.empty()) return 0;
  const std::vector<int32_t> left = KernIndexes(aTables.NameLeft, aTables.UnicodeLeft, aGlyphL);
  if (left.empty()) return 0;
  const std::vector<int32_t> right = KernIndexes(aTables.NameRight, aTables.UnicodeRight, aGlyphR);
  const int32_t index = FirstCommon(left, right);
  // The earliest kern that lists the left glyph on its left and the right glyph on its right wins:
  // {0, 2} and {1, 2} give K[2].
  return index < 0 ? 0 : aTables.K[index];
}

// ---------------------------------------------------------------------------
// Registration

void RegisterSvgFontElements() {
  using platform::xml::XMLNodeClassOf;
  // glyph and missing-glyph share one class; CreateLookups tells them apart by GetIsMissing.
  const struct {
    const char* Tag;
    platform::xml::TXMLNodeClass NodeClass;
  } bindings[] = {
      {"font", XMLNodeClassOf<TSVGFont>},
      {"font-face", XMLNodeClassOf<TSVGFontFace>},
      {"font-face-src", XMLNodeClassOf<TSVGFontFaceSrc>},
      {"font-face-uri", XMLNodeClassOf<TSVGFontFaceUri>},
      {"font-face-format", XMLNodeClassOf<TSVGFontFaceFormat>},
      {"font-face-name", XMLNodeClassOf<TSVGFontFaceName>},
      {"glyph", XMLNodeClassOf<TSVGGlyph>},
      {"missing-glyph", XMLNodeClassOf<TSVGGlyph>},
      {"hkern", XMLNodeClassOf<TSVGHKern>},
      {"vkern", XMLNodeClassOf<TSVGVKern>},
  };
  for (const auto& binding : bindings)
    TSVGXMLDocument::ClassRegisterDocBinding(binding.Tag, binding.NodeClass, SSVGNamespaceURI);
}

}  // namespace vekt
