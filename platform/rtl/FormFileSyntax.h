#pragma once
// The text of form files as a tree: objects with properties and child
// objects, parsed from text and printed back. Printing a parsed tree gives
// the same text as the printer gave before, byte for byte.
//
//   object Form1: TForm1
//     Caption = 'It''s'#10'two lines'      strings: quoted, '' for a quote,
//     Left = -12                           #n for a code point
//     Scale = 1.25                         numbers: integers and doubles
//     Visible = False                      identifiers: booleans, enumerations
//     Anchors = [akLeft, akTop]            sets
//     Lines.Strings = (                    lists of strings and numbers
//       'one'
//       'two')
//     Items = <                            collections
//       item
//         Name = 'first'
//       end>
//     Data = {                             bytes, in hexadecimal
//       00FF10}
//     object Button1: TButton              child objects
//     end
//   end
//
// "inherited" in place of "object" marks an object of an inherited form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vekt::platform::rtl {

struct TFormObject;

enum class TFormValueKind : uint8_t { vkNumber, vkString, vkIdent, vkSet, vkList, vkCollection, vkBinary };

class TFormValue {
 public:
  static TFormValue Integer(int64_t aValue);
  // The shortest text that reads back as the same double.
  static TFormValue Double(double aValue);
  static TFormValue Boolean(bool aValue);
  static TFormValue String(std::string aValue);
  static TFormValue Ident(std::string aValue);
  static TFormValue Set(std::vector<std::string> aIdents);
  // Numbers, strings and identifiers.
  static TFormValue List(std::vector<TFormValue> aItems);
  // Items as objects without name and class, holding properties only.
  static TFormValue Collection(std::vector<TFormObject> aItems);
  static TFormValue Binary(std::string aBytes);

  TFormValueKind Kind() const { return FKind; }
  // The typed readers raise EReadError "Invalid property value" for a
  // value of another kind or out of range.
  int64_t AsInteger() const;
  // A number, or the identifiers inf and nan.
  double AsDouble() const;
  bool AsBoolean() const;
  const std::string& AsString() const;
  const std::string& AsIdent() const;
  const std::string& AsBinary() const;
  // The number, string, identifier or bytes.
  const std::string& Text() const { return FText; }
  // The identifiers of a set, the values of a list.
  const std::vector<TFormValue>& Items() const { return FItems; }
  const std::vector<TFormObject>& CollectionItems() const { return FObjects; }

  friend bool operator==(const TFormValue& aLeft, const TFormValue& aRight);

 private:
  // Out of line: TFormObject is incomplete here, and a constructor defined
  // in the class would need its vector's destructor.
  TFormValue(TFormValueKind aKind, std::string aText);
  friend class TFormParser;

  TFormValueKind FKind;
  std::string FText;
  std::vector<TFormValue> FItems;
  std::vector<TFormObject> FObjects;
};

struct TFormProperty {
  // Dotted for a property of a held object ("Font.Name").
  std::string Name;
  TFormValue Value;
  // Where it stands in the text (1-based); 0 for a tree not read from text.
  int Line = 0;
};

struct TFormObject {
  bool Inherited = false;
  std::string Name;
  std::string ClassName;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  int Line = 0;
};

bool operator==(const TFormProperty& aLeft, const TFormProperty& aRight);
bool operator==(const TFormObject& aLeft, const TFormObject& aRight);

// Limits against hostile files: objects and collections nest at most
// kMaxFormDepth deep, a text holds at most kMaxFormValues properties,
// objects and values, and at most kMaxFormText bytes.
constexpr int kMaxFormDepth = 64;
constexpr int64_t kMaxFormValues = 1 << 20;
constexpr int64_t kMaxFormText = int64_t(256) << 20;

// Parses one object followed by nothing but blanks. Raises EReadError
// "Form file line <n>: <what is wrong>".
TFormObject ParseFormText(std::string_view aText);
std::string PrintFormText(const TFormObject& aObject);

}  // namespace vekt::platform::rtl
