/*
 * Checks that component trees are written as form text and read back to the same state, that an
 * inherited form stores just its differences, and that malformed text raises EReadError. The test
 * classes describe their state in PublishProperties and DefineProperties, which serve writing and
 * reading alike, while Write and Read wrap the streams. Child classes are looked up by name, so
 * RegisterTestClasses has to run before a form with children is written or read. The last two
 * tests use collections on their own, with TTestStop supplying the items of most of them.
 */
#include "platform/rtl/FormFile.h"

#include <gtest/gtest.h>

#include <typeindex>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"

using namespace vekt::platform::rtl;

namespace {

// The position in the table is the enum value, so Shape = 2 is written as skStar. Reordering the
// names changes the expected text.
constexpr const char* kShapeNames[] = {"skCircle", "skSquare", "skStar"};
// Here the position is a bit number: 0b1010 has bits 1 and 3 set and is written as [eTop,
// eBottom].
constexpr const char* kEdgeNames[] = {"eLeft", "eTop", "eRight", "eBottom"};

// A held object stored as "<name>.<property>".
class TTestFont : public TPersistent {
 public:
  std::string ClassName() const override { return "TTestFont"; }
  // Each call passes the current value, the default and a setter. The defaults must agree with the
  // member initialisers below, or an untouched object would be written as if it had been changed.
  void PublishProperties(TPropertyPublisher& aPublisher) override {
    aPublisher.String("Name", Name, "Sans", [this](std::string aValue) { Name = std::move(aValue); });
    aPublisher.Int<int>("Size", Size, 10, [this](int aValue) { Size = aValue; });
  }
  std::string Name = "Sans";
  int Size = 10;
};

// Item type for the collections under test. The inherited constructors let CollectionItemsOf
// create items of this type. An item whose values are all defaults is still written, as a bare
// item and end, so the item count survives.
class TTestStop : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  std::string ClassName() const override { return "TTestStop"; }
  void PublishProperties(TPropertyPublisher& aPublisher) override {
    aPublisher.Double("Offset", Offset, 0.0, [this](double aValue) { Offset = aValue; });
    aPublisher.String("Color", Color, "", [this](std::string aValue) { Color = std::move(aValue); });
  }
  double Offset = 0;
  std::string Color;
};

// A component with a property of every kind, a held object, a collection,
// a binary property and a count of Loaded calls.
class TTestWidget : public TComponent {
 public:
  std::string ClassName() const override { return "TTestWidget"; }
  void PublishProperties(TPropertyPublisher& aPublisher) override {
    TComponent::PublishProperties(aPublisher);
    // Int<int> also limits the range: the malformed cases expect 3000000000 to be refused for
    // Left, while Big takes the full 64 bits.
    aPublisher.Int<int>("Left", Left, 0, [this](int aValue) { Left = aValue; });
    aPublisher.Integer("Big", Big, 0, [this](int64_t aValue) { Big = aValue; });
    aPublisher.Double("Ratio", Ratio, 1.0, [this](double aValue) { Ratio = aValue; });
    aPublisher.Boolean("Visible", Visible, true, [this](bool aValue) { Visible = aValue; });
    aPublisher.String("Caption", Caption, "", [this](std::string aValue) { Caption = std::move(aValue); });
    aPublisher.Enum("Shape", Shape, kShapeNames, 0, [this](int aValue) { Shape = aValue; });
    // The default 0b0011 stands for eLeft and eTop, and matches the initial value of Edges.
    aPublisher.Set("Edges", Edges, kEdgeNames, 0b0011, [this](uint64_t aValue) { Edges = aValue; });
    // Lines, Font and Stops are passed without a default or a setter, so reading fills the held
    // objects in place instead of replacing them.
    aPublisher.Lines("Lines", Lines);
    aPublisher.Object("Font", Font);
    aPublisher.Collection("Stops", Stops);
  }
  void DefineProperties(TFiler& aFiler) override {
    TComponent::DefineProperties(aFiler);
    // Without an ancestor, or with one of another type, this is null and the rule for standalone
    // forms applies.
    const auto* ancestor = dynamic_cast<const TTestWidget*>(aFiler.GetAncestor());
    // Against an ancestor the test is difference, not emptiness. A derived form that clears
    // inherited data must still write an empty block, or reading would bring the ancestor's bytes
    // back.
    const bool hasData = ancestor ? ancestor->Data != Data : !Data.empty();
    aFiler.DefineBinaryProperty(
        "Data",
        [this](TStream& aStream) {
          // A length, then that many bytes: reading past the block fails.
          uint32_t size = 0;
          aStream.ReadBuffer(&size, sizeof(size));
          Data.resize(size);
          if (size > 0) aStream.ReadBuffer(Data.data(), size);
        },
        [this](TStream& aStream) {
          // The length goes first as four bytes in the machine's byte order. The 43 bytes set in
          // MakeForm start as 2B000000 on a little-endian machine, and empty data is just
          // 00000000.
          const auto size = static_cast<uint32_t>(Data.size());
          aStream.WriteBuffer(&size, sizeof(size));
          if (size > 0) aStream.WriteBuffer(Data.data(), size);
        },
        hasData);
  }
  // Copies Left at the moment of the call, which lets a test prove that the properties were set
  // before Loaded ran. LeftWhenLoaded starts at -1 to show that no call has happened yet.
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
    LeftWhenLoaded = Left;
  }

  int Left = 0;
  int64_t Big = 0;
  double Ratio = 1.0;
  bool Visible = true;
  std::string Caption;
  int Shape = 0;
  uint64_t Edges = 0b0011;
  TStringList Lines;
  TTestFont Font;
  TOwnedCollection Stops{this, CollectionItemsOf<TTestStop>()};
  std::string Data;
  int LoadedCount = 0;
  int LeftWhenLoaded = -1;
};

// A container: its children are the widgets placed in it.
class TTestPanel : public TTestWidget {
 public:
  std::string ClassName() const override { return "TTestPanel"; }
  // Reports just the placed children that aRoot owns, so a component belonging to another owner is
  // not written as part of this form. This nesting is what puts Button1 inside Panel1 in the text,
  // although the form owns both.
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override {
    for (TComponent* child : Placed) {
      if (child->GetOwner() == aRoot) aProc(child);
    }
  }
  // Plain pointers that keep nothing alive. The components live as long as their owner holds them.
  std::vector<TComponent*> Placed;
};

// A widget that can sit in a panel. GetParentComponent and SetParentComponent are its side of the
// link, and the panel's Placed list is the other; both are updated together.
class TTestButton : public TTestWidget {
 public:
  std::string ClassName() const override { return "TTestButton"; }
  TComponent* GetParentComponent() const override { return FParent; }
  // A parent that is not a TTestPanel, null included, is ignored and leaves the link as it was.
  // Call this once per button, since each call appends an entry to Placed.
  void SetParentComponent(TComponent* aParent) override {
    if (auto* panel = dynamic_cast<TTestPanel*>(aParent)) {
      FParent = panel;
      panel->Placed.push_back(this);
    }
  }

 private:
  TTestPanel* FParent = nullptr;
};

class TTestForm : public TTestWidget {
 public:
  std::string ClassName() const override { return "TTestForm"; }
};
// Adds nothing but its own class name, which is enough to play the inherited form on top of
// TTestForm.
class TTestDerivedForm : public TTestForm {
 public:
  std::string ClassName() const override { return "TTestDerivedForm"; }
};

// Several tests call this in one process, so registering the same class again under the same name
// has to be harmless. A different class under a taken name is an error, as a later test checks.
void RegisterTestClasses() {
  RegisterClass<TTestPanel>("TTestPanel");
  RegisterClass<TTestButton>("TTestButton");
  RegisterClass<TTestForm>("TTestForm");
}

// With no ancestor the whole tree is written as "object"; with one, matching components become
// "inherited" and keep just what differs.
std::string Write(TComponent& aRoot, TComponent* aAncestor = nullptr) {
  TStringStream stream;
  WriteComponent(stream, aRoot, aAncestor);
  return stream.DataString();
}

// Fills an existing component rather than creating one, so two reads in a row layer an inherited
// form over its base.
void Read(TComponent& aRoot, const std::string& aText) {
  TStringStream stream(aText);
  ReadComponent(stream, aRoot);
}

// A form with a panel holding a button, properties of every kind away from
// their defaults on the form and a few on the children.
RefPtr<TTestForm> MakeForm() {
  RegisterTestClasses();
  auto form = CreateComponent<TTestForm>(nullptr);
  form->SetName("Form1");
  form->Left = -12;
  // The lowest 64-bit value has no positive counterpart, so it exposes a reader that parses the
  // digits first and negates afterwards.
  form->Big = std::numeric_limits<int64_t>::min();
  form->Ratio = 0.1;
  form->Visible = false;
  // Covers the quoting rules in one string: the single quote is doubled, the line feed and tab
  // become #10 and #9, and UTF-8 sequences of two, three and four bytes pass through unchanged.
  form->Caption = "It's \"two\"\nlines: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\t";
  form->Shape = 2;
  form->Edges = 0b1010;
  form->Lines.Add("first");
  form->Lines.Add("");
  form->Font.Name = "Serif";
  auto* stop = static_cast<TTestStop*>(form->Stops.Add());
  stop->Offset = 0.25;
  stop->Color = "red";
  // A second stop left at its defaults exercises the bare item.
  form->Stops.Add();
  // The explicit length 3 is needed because the first byte is zero, which would otherwise end the
  // literal at once.
  form->Data = std::string("\x00\x01\xFF", 3) + std::string(40, 'x');

  // The local references to the panel and button end with this function. Both stay alive because
  // the form passed here is their owner.
  auto panel = CreateComponent<TTestPanel>(form.get());
  panel->SetName("Panel1");
  panel->Left = 5;
  auto button = CreateComponent<TTestButton>(form.get());
  button->SetName("Button1");
  button->SetParentComponent(panel.get());
  button->Caption = "OK";
  return form;
}

TEST(FormFileTest, WrittenReadAndWrittenAgainIsByteIdentical) {
  RefPtr<TTestForm> form = MakeForm();
  const std::string text = Write(*form);
  // The exact text fixes the order of properties, the indentation and the line breaks. Data takes
  // 4 + 43 = 47 bytes, or 94 hex digits, split into a line of 64 and one of 30.
  EXPECT_EQ(text,
            "object Form1: TTestForm\n"
            "  Left = -12\n"
            "  Big = -9223372036854775808\n"
            "  Ratio = 0.1\n"
            "  Visible = False\n"
            "  Caption = 'It''s \"two\"'#10'lines: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'#9\n"
            "  Shape = skStar\n"
            "  Edges = [eTop, eBottom]\n"
            "  Lines.Strings = (\n"
            "    'first'\n"
            "    '')\n"
            "  Font.Name = 'Serif'\n"
            "  Stops = <\n"
            "    item\n"
            "      Offset = 0.25\n"
            "      Color = 'red'\n"
            "    end\n"
            "    item\n"
            "    end>\n"
            "  Data = {\n"
            "    2B0000000001FF78787878787878787878787878787878787878787878787878\n"
            "    787878787878787878787878787878}\n"
            "  object Panel1: TTestPanel\n"
            "    Left = 5\n"
            "    object Button1: TTestButton\n"
            "      Caption = 'OK'\n"
            "    end\n"
            "  end\n"
            "end\n");

  auto copy = CreateComponent<TTestForm>(nullptr);
  Read(*copy, text);
  // Writing the copy again compares the whole tree at once; the checks below pin single values, so
  // a failure is easier to place.
  EXPECT_EQ(Write(*copy), text);
  EXPECT_EQ(copy->GetName(), "Form1");
  EXPECT_EQ(copy->Caption, form->Caption);
  EXPECT_EQ(copy->Big, form->Big);
  EXPECT_EQ(copy->Data, form->Data);
  ASSERT_EQ(copy->Stops.GetCount(), 2);
  EXPECT_EQ(static_cast<TTestStop*>(copy->Stops.GetItem(0))->Color, "red");
  auto* panel = dynamic_cast<TTestPanel*>(copy->FindComponent("Panel1"));
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Placed.size(), 1u);
  // Proves that reading restored the placement in the panel and not just the ownership by the
  // form.
  EXPECT_EQ(panel->Placed[0], copy->FindComponent("Button1"));

  // Every component read gets Loaded once, after all properties are set.
  EXPECT_EQ(copy->LoadedCount, 1);
  EXPECT_EQ(copy->LeftWhenLoaded, -12);
  EXPECT_EQ(panel->LoadedCount, 1);
  EXPECT_FALSE(copy->InState(csLoading));
  EXPECT_FALSE(panel->InState(csLoading));

  // Defaults are left out.
  auto fresh = CreateComponent<TTestForm>(nullptr);
  // A component without a name is written with its class alone, without the colon.
  EXPECT_EQ(Write(*fresh), "object TTestForm\nend\n");
}

TEST(FormFileTest, DoublesReadBackBitForBit) {
  // One third does not survive 15 significant digits, so the text must carry more. The other
  // values cover signed zero, both ends of the range, subnormals, infinities and NaN.
  const double values[] = {0.1,
                           -0.0,
                           1e300,
                           -2.5e-310,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           1.0 / 3.0,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double value : values) {
    TTestWidget widget;
    widget.Ratio = value;
    TFormObject tree;
    tree.ClassName = "TTestWidget";
    // Works on the property list directly, so no class has to be registered: the properties go
    // into a tree, the tree to text, and the parsed text back into a second widget.
    tree.Properties = WriteProperties(widget);
    const std::string text = PrintFormText(tree);
    TTestWidget copy;
    ReadProperties(copy, ParseFormText(text).Properties);
    uint64_t written = 0;
    uint64_t read = 0;
    // Compares bits because == would accept 0.0 for -0.0 and reject a NaN that came back
    // correctly.
    std::memcpy(&written, &value, sizeof(value));
    std::memcpy(&read, &copy.Ratio, sizeof(value));
    EXPECT_EQ(read, written) << text;
  }
}

TEST(FormFileTest, InheritedFormWritesOnlyWhatDiffers) {
  RefPtr<TTestForm> base = MakeForm();
  const std::string baseText = Write(*base);
  RegisterClass<TTestDerivedForm>("TTestDerivedForm");

  // The derived form starts as the base form read into it.
  auto ancestor = CreateComponent<TTestDerivedForm>(nullptr);
  // The text names TTestForm, yet a TTestDerivedForm accepts it. The ancestor and the derived form
  // thus start out equal, and each edit below accounts for one difference in the expected text.
  Read(*ancestor, baseText);
  auto derived = CreateComponent<TTestDerivedForm>(nullptr);
  Read(*derived, baseText);
  derived->SetName("Form2");
  derived->Left = 0;  // back to the default: differs from the ancestor
  derived->Data.clear();
  static_cast<TTestWidget*>(derived->FindComponent("Button1"))->Caption = "Cancel";
  // Button2 has no counterpart in the ancestor, so it appears as "object" between inherited
  // components, even though its properties are all defaults. Panel1 changes nothing itself and
  // serves as the frame around both buttons.
  auto extra = CreateComponent<TTestButton>(derived.get());
  extra->SetName("Button2");
  extra->SetParentComponent(derived->FindComponent("Panel1"));

  const std::string text = Write(*derived, ancestor.get());
  EXPECT_EQ(text,
            "inherited Form2: TTestDerivedForm\n"
            "  Left = 0\n"
            "  Data = {\n"
            "    00000000}\n"
            "  inherited Panel1: TTestPanel\n"
            "    inherited Button1: TTestButton\n"
            "      Caption = 'Cancel'\n"
            "    end\n"
            "    object Button2: TTestButton\n"
            "    end\n"
            "  end\n"
            "end\n");

  // Reading the base form and then the inherited one rebuilds it.
  auto rebuilt = CreateComponent<TTestDerivedForm>(nullptr);
  Read(*rebuilt, baseText);
  Read(*rebuilt, text);
  // Compared twice: against the ancestor, to show that the differences are the same, and as a
  // whole, to show that the inherited values are too.
  EXPECT_EQ(Write(*rebuilt, ancestor.get()), text);
  EXPECT_EQ(Write(*rebuilt), Write(*derived));
  // One Loaded call for each of the two reads.
  EXPECT_EQ(rebuilt->LoadedCount, 2);
}

TEST(FormFileTest, MalformedInputRaisesReadErrorNamingTheLine) {
  RegisterTestClasses();
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {"", "line 1: object expected"},
      {"object F: TTestForm\n  Left = 1\n", "line 3: end expected"},
      {"object F: TTestForm\nend\nend\n", "line 3: end of file expected"},
      {"object F: TOther\nend\n", "line 1: Class TOther does not match TTestForm"},
      {"object F: TTestForm\n  Left 1\nend\n", "line 2: '=' expected"},
      {"object F: TTestForm\n  Colour = 1\nend\n", "line 2: Property Colour does not exist"},
      {"object F: TTestForm\n  Left = 'ten'\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Left = 3000000000\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Left = 1.5\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Big = 9223372036854775808\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Visible = Yes\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Shape = skOval\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Edges = [eTop eLeft]\nend\n", "line 2: ',' expected"},
      {"object F: TTestForm\n  Edges = [eMiddle]\nend\n", "line 2: Invalid property value"},
      {"object F: TTestForm\n  Caption = 'open\nend\n", "line 2: unterminated string"},
      {"object F: TTestForm\n  Caption = #55296\nend\n", "line 2: invalid character code"},
      {"object F: TTestForm\n  Caption = #99999999\nend\n", "line 2: invalid character code"},
      {"object F: TTestForm\n  Lines.Strings = (\n 'a'\n", "line 4: value expected"},
      {"object F: TTestForm\n  Stops = <\n    thing\n", "line 3: item expected"},
      {"object F: TTestForm\n  Stops = <\n    item\n      Offset = x\n    end>\nend\n",
       "line 4: Invalid property value"},
      {"object F: TTestForm\n  Data = {\n  0G}\nend\n", "line 3: invalid binary data"},
      {"object F: TTestForm\n  Data = {\n  012}\nend\n", "line 3: odd number of hexadecimal digits"},
      {"object F: TTestForm\n  Data = {0000\n", "line 2: '}' expected"},
      // A length of 64 over a block of 4 bytes: the reader stops at the block.
      {"object F: TTestForm\n  Data = {40000000}\nend\n", "line 2: "},
      {"object F: TTestForm\n  object B: TNothing\n  end\nend\n", "line 2: Class TNothing not found"},
      {"object F: TTestForm\n  inherited B: TTestButton\n  end\nend\n", "line 2: Ancestor for 'B' not found"},
      {"object F: TTestForm\n  object B: TTestButton\n  end\n  object B: TTestButton\n  end\nend\n",
       "line 4: A component named B already exists"},
      {"object F: TTestForm\n  object 1B: TTestButton\n  end\nend\n", "line 2: object name or class name expected"},
      {"object F: TTestForm\n  Left = @\nend\n", "line 2: unexpected character"},
  };
  for (const TCase& test : cases) {
    // A new form for each case keeps values set before one error from affecting the next.
    auto form = CreateComponent<TTestForm>(nullptr);
    try {
      Read(*form, test.Text);
      ADD_FAILURE() << "no error for " << test.Text;
    } catch (const EReadError& error) {
      EXPECT_NE(error.Message().find(std::string("Form file ") + test.Message), std::string::npos)
          << error.Message() << " for " << test.Text;
    }
    // Nothing half-read stays behind.
    EXPECT_EQ(form->GetComponentCount(), 0) << test.Text;
    EXPECT_FALSE(form->InState(csLoading)) << test.Text;
  }

  // Nesting past the limit, in objects and in collections, is refused
  // before it can exhaust the stack.
  std::string deep;
  for (int i = 0; i <= kMaxFormDepth; ++i) deep += "object A: TTestPanel\n";
  EXPECT_THROW(ParseFormText(deep), EReadError);
  std::string nested = "object F: TTestForm\n";
  // The unknown property X does not matter, since parsing only builds the tree; names are matched
  // against a class when properties are read into an object.
  for (int i = 0; i <= kMaxFormDepth; ++i) nested += "X = <item\n";
  EXPECT_THROW(ParseFormText(nested), EReadError);
}

TEST(FormFileTest, WritingAnUnregisteredChildClassFails) {
  RegisterTestClasses();
  // Claims the registered name but is another type. Looking up the name alone would succeed, and
  // reading the text would then create a plain TTestButton, so writing has to compare the type
  // too.
  class TUnregistered : public TTestButton {
   public:
    std::string ClassName() const override { return "TTestButton"; }
  };
  auto form = CreateComponent<TTestForm>(nullptr);
  CreateComponent<TUnregistered>(form.get());
  EXPECT_THROW(Write(*form), EWriteError);
  EXPECT_THROW(RegisterClass<TUnregistered>("TTestButton"), EFilerError);
  // The tolerant registration keeps the first class and says so.
  EXPECT_FALSE(RegisterClassIfFree<TUnregistered>("TTestButton"));
  EXPECT_EQ(FindClass("TTestButton")->Type, std::type_index(typeid(TTestButton)));
  // Repeating the pair that is already registered counts as success, unlike the stranger above.
  EXPECT_TRUE(RegisterClassIfFree<TTestButton>("TTestButton"));
}

TEST(CollectionTest, ItemsKeepIDsAndChangesReachUpdateOncePerBracket) {
  class TLoggedCollection : public TCollection {
   public:
    TLoggedCollection() : TCollection(CollectionItemsOf<TTestStop>()) {}
    std::vector<std::string> Log;

   protected:
    // A null item means that the collection as a whole changed.
    void Update(TCollectionItem* aItem) override { Log.push_back(aItem ? "update item" : "update all"); }
    // Asks for the ID during the call, so an item being deleted must still be intact when it is
    // announced.
    void Notify(TCollectionItem* aItem, TCollectionNotification aAction) override {
      Log.push_back((aAction == TCollectionNotification::cnAdded ? "added " : "deleting ") +
                    std::to_string(aItem->GetID()));
    }
  };
  TLoggedCollection collection;
  TCollectionItem* a = collection.Add();
  TCollectionItem* b = collection.Add();
  // Inserting at 0 gives the order c, a, b with the IDs 2, 0, 1: position and ID are independent.
  TCollectionItem* c = collection.Insert(0);
  EXPECT_EQ(c->GetIndex(), 0);
  EXPECT_EQ(b->GetIndex(), 2);
  EXPECT_EQ(c->GetID(), 2);
  c->SetIndex(5);  // clamped to the last place
  EXPECT_EQ(collection.GetItem(2), c);
  EXPECT_EQ(collection.FindItemID(0), a);
  collection.Delete(0);
  EXPECT_EQ(collection.FindItemID(0), nullptr);
  EXPECT_EQ(collection.Add()->GetID(), 3);  // IDs are not reused
  // Moving c logs a lone "update all", as no item was added or deleted. The other steps log the
  // item first and the update after it.
  EXPECT_EQ(collection.Log,
            (std::vector<std::string>{"added 0", "update all", "added 1", "update all", "added 2", "update all",
                                      "update all", "deleting 0", "update all", "added 3", "update all"}));
  EXPECT_THROW(collection.GetItem(3), EListError);
  EXPECT_EQ(b->GetOwner(), &collection);

  collection.Log.clear();
  // Inside the bracket the item notifications still arrive at once, but the updates of Clear and
  // Add merge into one at EndUpdate. Clear works from the last item to the first, hence 3, 2, 1.
  collection.BeginUpdate();
  collection.Clear();
  collection.Add();
  collection.EndUpdate();
  EXPECT_EQ(collection.Log, (std::vector<std::string>{"deleting 3", "deleting 2", "deleting 1", "added 4", "update all"}));
}

TEST(CollectionTest, AssignCopiesItemsOrRaisesForStrangers) {
  // TTestStop has no Assign of its own, so this type adds one to make copying possible. Any other
  // source goes to the inherited Assign, which raises.
  class TCopyStop : public TTestStop {
   public:
    using TTestStop::TTestStop;
    void Assign(const TPersistent* aSource) override {
      const auto* source = dynamic_cast<const TTestStop*>(aSource);
      if (!source) return TTestStop::Assign(aSource);
      Offset = source->Offset;
      Color = source->Color;
    }
  };
  TCollection source(CollectionItemsOf<TCopyStop>());
  static_cast<TTestStop*>(source.Add())->Color = "blue";
  TOwnedCollection copy(nullptr, CollectionItemsOf<TCopyStop>());
  // The two items present beforehand show that Assign replaces the contents instead of appending:
  // one item is left.
  copy.Add();
  copy.Add();
  copy.Assign(&source);
  ASSERT_EQ(copy.GetCount(), 1);
  EXPECT_EQ(static_cast<TTestStop*>(copy.GetItem(0))->Color, "blue");

  TTestFont font;
  try {
    // The message takes the source from ClassName and names the collection's own class as the
    // target.
    copy.Assign(&font);
    ADD_FAILURE();
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "Cannot assign a TTestFont to a TOwnedCollection");
  }
  // Plain items have nothing to copy.
  TCollection plain;
  plain.Add();
  // The default item type has no Assign that accepts another item, so copying fails at the first
  // item. An empty source would not reach that point.
  EXPECT_THROW(TCollection().Assign(&plain), EConvertError);
}

}  // namespace
