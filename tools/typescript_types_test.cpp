// The TypeScript of each kind of member, on a fixture that has every kind the page's values have.
#include "tools/typescript_types.h"

#include "tests/support/number_entries.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixture {

enum class Shade { Light, Dark };
constexpr std::array<std::string_view, 2> enumNames(Shade) { return {"light", "dark"}; }
// No test declares this enum, so a member of it is written out as its union of names, 'star',
// while Shade, which the first test declares, is referred to by name.
enum class Mark { Star };
constexpr std::array<std::string_view, 1> enumNames(Mark) { return {"star"}; }

struct Inner {
  std::string_view text;
  int count = 0;
};
template <class F>
void fields(const Inner& i, F&& f) {
  f("text", i.text), f("count", i.count);
}

struct Outer {
  bool on = false;
  std::optional<std::string> note;
  std::vector<Inner> items;
  std::optional<Inner> first;
  // The item type comes out as number | null, and since it contains a space typeOf puts it in
  // parentheses before the brackets. The items of grid, string[], contain none and simply become
  // string[][].
  std::vector<std::optional<double>> gaps;
  std::vector<std::vector<std::string>> grid;
  Shade shade = Shade::Light;
  std::optional<Mark> mark;
  std::size_t index = 0;
};
template <class F>
void fields(const Outer& o, F&& f) {
  // The label has no field behind it: the types follow what the visitor passes, not what the
  // struct stores, and a string_view counts as text.
  f("on", o.on), f("note", o.note), f("items", o.items), f("first", o.first), f("gaps", o.gaps), f("grid", o.grid),
      f("shade", o.shade), f("mark", o.mark), f("index", o.index), f("label", std::string_view("computed"));
}

// Its test never declares Inner, so no name can be found for the member.
struct HoldsUndeclared {
  Inner inner;
};
template <class F>
void fields(const HoldsUndeclared& h, F&& f) {
  f("inner", h.inner);
}

using Table = cambrel::testing::NumberEntries;

struct Record {
  std::string base;
  std::optional<std::string> source;
  Table table;
};
template <class F>
void fields(const Record& r, F&& f) {
  // The wrapper makes the member source?: string, where a bare optional such as Outer's note stays
  // present and becomes string | null.
  f("base", r.base), f("source", cambrel::omittedWhenEmpty(r.source)), f("table", r.table);
}

// Its members by case: a circle has a radius; a box two sides and a rounded flag written only when on.
struct Figure {
  bool circle = true;
  double size = 0;
  bool rounded = false;
};
template <class F>
void fields(const Figure& x, F&& f) {
  // A default Figure only shows the circle's members, so one visit of a default value could not
  // describe the struct; declareShapes is given samples of both cases instead.
  if (x.circle) {
    f("shape", std::string_view("circle")), f("radius", x.size);
    return;
  }
  f("shape", std::string_view("box")), f("width", x.size), f("height", x.size);
  if (x.rounded) f("rounded", true);
}

}  // namespace fixture

namespace cambrel::tools {
namespace {

TEST(TypeScriptTypes, EachKindOfMemberAsThePageReceivesIt) {
  TypeScriptTypes types;
  // Outer comes before the Inner and Shade it refers to. That works because declare only records
  // the name and a function to run later; the members' types are looked up when text() runs, by
  // which time all three names are known.
  types.declare<fixture::Outer>("Outer", Look::Plain, {"/** Added by the page. */", "extra: Date;"});
  types.declare<fixture::Inner>("Inner");
  types.declare<fixture::Shade>("Shade");
  EXPECT_EQ(types.text(),
            "export type Outer = {\n"
            "  on: boolean;\n"
            "  note: string | null;\n"
            "  items: Inner[];\n"
            "  first: Inner | null;\n"
            "  gaps: (number | null)[];\n"
            "  grid: string[][];\n"
            "  shade: Shade;\n"
            "  mark: 'star' | null;\n"
            "  index: number;\n"
            "  label: string;\n"
            "  /** Added by the page. */\n"
            "  extra: Date;\n"
            "};\n"
            "\n"
            "export type Inner = {\n"
            "  text: string;\n"
            "  count: number;\n"
            "};\n"
            "\n"
            "export type Shade = 'light' | 'dark';\n");
}

TEST(TypeScriptTypes, AFrozenRecordWithAnOmittableMemberAndAMap) {
  TypeScriptTypes types;
  types.declare<fixture::Record>("Record", Look::Frozen);
  types.declareMap("Table", fixture::Table{{{"USD", 1.0}}}, Look::Frozen);
  EXPECT_EQ(types.text(),
            "export type Record = {\n"
            "  readonly base: string;\n"
            "  readonly source?: string;\n"
            "  readonly table: Table;\n"
            "};\n"
            "\n"
            "export type Table = Readonly<Record<string, number>>;\n");

  TypeScriptTypes empty;
  // An empty sample is accepted here; the throw comes from text(), which is when the entries are
  // visited.
  empty.declareMap("Table", fixture::Table{});
  EXPECT_THROW(empty.text(), std::logic_error) << "an empty sample says nothing of the values";
}

TEST(TypeScriptTypes, AStructOfMembersByCaseIsTheUnionOfItsShapes) {
  TypeScriptTypes types;
  // The two box samples share one shape. Both write width and height, but only the second writes
  // rounded, so it is counted once in two samples and becomes optional; as it was never false, its
  // type is true. The single circle sample makes radius required.
  types.declareShapes<fixture::Figure>("Figure", "shape", {{true, 1, false}, {false, 2, false}, {false, 2, true}}, Look::Frozen);
  EXPECT_EQ(types.text(),
            "export type Figure =\n"
            "  | { readonly shape: 'circle'; readonly radius: number }\n"
            "  | { readonly shape: 'box'; readonly width: number; readonly height: number; readonly rounded?: true };\n");

  TypeScriptTypes untagged;
  // No member of Figure is called kind, so the sample yields no tag value.
  untagged.declareShapes<fixture::Figure>("Figure", "kind", {{true, 1, false}});
  EXPECT_THROW(untagged.text(), std::logic_error) << "a sample without its tag";
}

TEST(TypeScriptTypes, AStructWithoutANameOrWithTwoIsRefused) {
  TypeScriptTypes undeclared;
  undeclared.declare<fixture::HoldsUndeclared>("HoldsUndeclared");
  // A missing name shows only when the text is made.
  EXPECT_THROW(undeclared.text(), std::logic_error);

  TypeScriptTypes twice;
  twice.declare<fixture::Inner>("Inner");
  // A type claimed twice is refused at once, in declare itself. The claim is kept by C++ type, so
  // giving a different page name does not help.
  EXPECT_THROW(twice.declare<fixture::Inner>("Other"), std::logic_error);
}

}  // namespace
}  // namespace cambrel::tools
