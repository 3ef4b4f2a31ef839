/*
 * Checks the containers and small value types that hold attributes: shared name atoms, the
 * attribute dictionary, the listener hook of an attribute and the text store with an in-place
 * limit. The dictionary tests compare stored pointers and not just names, so an entry that was
 * silently replaced is noticed. The other tests mostly change one object after a copy or an
 * earlier value was taken, and check that nothing else changed with it.
 */
#include "Common/Core/AttributeDict.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "Common/Attributes/Attributes.h"
#include "Common/Core/ShortText.h"

namespace vekt {
namespace {

// Each call makes a new attribute without a parent, so two attributes of the same name can still
// be told apart by address.
RefPtr<ISVGAttribute> Attr(const std::string& aName) {
  return MakeRef<TSVGAttribute>(nullptr, aName, asXML, adtString);
}

// Known names are matched with their case, so "Fill" is not known, and a default atom is empty and
// not known either.
TEST(AtomTest, KnownNamesNeedNoCopyAndOthersAreShared) {
  EXPECT_TRUE(TSVGAtom("fill").IsKnown());
  EXPECT_TRUE(TSVGAtom("d").IsKnown());
  EXPECT_FALSE(TSVGAtom("Fill").IsKnown());
  EXPECT_FALSE(TSVGAtom().IsKnown());
  EXPECT_TRUE(TSVGAtom().empty());

  // A name of 45 characters that is not a known one. Its copy points at the same characters
  // instead of holding its own.
  TSVGAtom odd(std::string("data-") + std::string(40, 'x'));
  TSVGAtom copy = odd;
  EXPECT_EQ(copy.View().data(), odd.View().data());
  // Giving one holder a new name must leave the shared characters alive for the other.
  odd = TSVGAtom("stroke");
  EXPECT_EQ(copy, "data-" + std::string(40, 'x'));
  EXPECT_EQ(odd, TSVGAtom("stroke"));
  EXPECT_FALSE(odd == copy);
}

// The dictionary against a std::map doing the same edits, small and past
// the size where the hash index takes over.
TEST(AttributeDictTest, AnswersLikeAMapThroughAddsAndErases) {
  for (int count : {5, 200}) {
    SCOPED_TRACE(count);
    TSVGAttributeDict dict;
    std::map<std::string, ISVGAttribute*> model;
    for (int i = 0; i < count; ++i) {
      // Gives fill0, n1, x2, n3, fill4 and so on. The number keeps the names distinct; the erase
      // loop below must build them by the same rule.
      const std::string name = i % 2 ? "n" + std::to_string(i) : std::string(i % 4 ? "x" : "fill") + std::to_string(i);
      RefPtr<ISVGAttribute> attr = Attr(name);
      EXPECT_TRUE(dict.emplace(name, attr).second);
      // A second emplace under a taken name is refused and must keep the first attribute; the
      // pointer comparison below would show a replacement.
      EXPECT_FALSE(dict.emplace(name, Attr(name)).second);
      model[name] = attr.get();
    }
    // Removes every third entry, starting with the first: of 5 names, 0 and 3 go and three stay.
    for (int i = 0; i < count; i += 3) {
      const std::string name = i % 2 ? "n" + std::to_string(i) : std::string(i % 4 ? "x" : "fill") + std::to_string(i);
      EXPECT_EQ(dict.erase(name), 1u);
      EXPECT_EQ(dict.erase(name), 0u);
      model.erase(name);
    }
    ASSERT_EQ(dict.size(), model.size());
    for (const auto& [name, attr] : model) {
      auto it = dict.find(name);
      ASSERT_NE(it, dict.end()) << name;
      EXPECT_EQ(it->first, name);
      EXPECT_EQ(it->second.get(), attr);
    }
    size_t seen = 0;
    // An erased name still met while iterating would make at() throw, and a wrong attribute would
    // leave the count short.
    for (const auto& [key, attr] : dict) seen += model.at(key.Str()) == attr.get();
    EXPECT_EQ(seen, model.size());
    EXPECT_FALSE(dict.count("nothing"));
  }
}

TEST(AttributeDictTest, IndexOperatorAtAndErasingInALoop) {
  TSVGAttributeDict dict;
  EXPECT_THROW(dict.at("fill"), std::out_of_range);
  dict["fill"] = Attr("fill");
  EXPECT_EQ(dict.at("fill")->GetLocalName(), "fill");
  // Reading a missing name through the index operator adds it with a null attribute, which is why
  // the size is then 2; at() throws instead.
  EXPECT_EQ(dict["stroke"], nullptr);
  EXPECT_EQ(dict.size(), 2u);

  for (int i = 0; i < 40; ++i) dict.emplace("a" + std::to_string(i), Attr("a"));
  // The loop header does not advance: erase returns the iterator to go on from, and kept entries
  // step by one.
  for (auto it = dict.begin(); it != dict.end();) it = it->first.View()[0] == 'a' ? dict.erase(it) : it + 1;
  EXPECT_EQ(dict.size(), 2u);
  EXPECT_TRUE(dict.count("fill") && dict.count("stroke"));

  TSVGAttributeDict other = dict;
  dict.clear();
  EXPECT_TRUE(dict.empty());
  EXPECT_TRUE(other.count("fill"));
}

TEST(AttributeTest, ListenerHearsChangesAndComesBackAsACallback) {
  struct TCounter : TSVGAttributeListener {
    // The counter is declared before the attribute and so outlives it, as the attribute is given
    // only its address.
    void AttributeChanged(ISVGAttribute*) override { ++Calls; }
    int Calls = 0;
  } counter;
  auto attr = MakeRef<TSVGAttribute>(nullptr, "x", asXML, adtDimension);
  attr->SetListener(&counter);
  attr->SetNodeValue("1");
  // The callback handed out leads to the listener, so calling it by hand makes the second call
  // after the one from SetNodeValue.
  attr->GetOnChange()(attr.get());
  EXPECT_EQ(counter.Calls, 2);
  // Clearing the callback detaches the listener too, so the next change leaves the count at 2.
  attr->SetOnChange(nullptr);
  EXPECT_FALSE(attr->GetOnChange());
  attr->SetNodeValue("2");
  EXPECT_EQ(counter.Calls, 2);
}

// Texts on both sides of the in-place limit, replaced by each other and by
// a part of themselves.
TEST(ShortTextTest, KeepsEveryLengthAndSurvivesAssigningItsOwnPart) {
  TShortText text;
  EXPECT_TRUE(text.empty());
  for (const std::string& s : {std::string(), std::string("#fefffc"), std::string(15, 'a'),
                               std::string(16, 'b'), std::string(100000, 'c'), std::string("none")}) {
    text.Assign(s);
    EXPECT_EQ(text.View(), s);
  }
  text.Assign("matrix(0.7938,0,0,0.7938,57.5,131.8)");
  // The source is a view into the text's own storage, so Assign must not release or overwrite it
  // before it is copied. Offset 7 is just after "matrix(".
  text.Assign(text.View().substr(7, 6));
  EXPECT_EQ(text.Str(), "0.7938");
  text.Assign(std::string(40, 'x'));
  text.Assign(text.View().substr(1, 20));
  EXPECT_EQ(text.Str(), std::string(20, 'x'));
  text.Clear();
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace vekt
