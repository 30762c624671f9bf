// The on-screen keypad's twenty keys and the physical keyboard's map onto them: fixed tables the views
// draw and consult. Nothing here presses a key or changes state; the store's handleKey does that.
#pragma once

#include "base/named_enum.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

// Picks a key's look: digits and the point, functions, operators, equals.
enum class KeyKind { Num, Fn, Op, Eq };
constexpr std::array<std::string_view, 4> enumNames(KeyKind) { return {"num", "fn", "op", "eq"}; }

// What a key shows in place of a label.
enum class KeyIcon { Backspace };
constexpr std::array<std::string_view, 1> enumNames(KeyIcon) { return {"backspace"}; }

struct KeypadKey {
  std::string key;    // what the keypad sends: "7", "()", "back", "="…
  std::string label;  // what it shows; empty where an icon stands instead
  KeyKind kind = KeyKind::Num;
  std::string name;   // accessible name: "Divide", "7"…
  std::optional<KeyIcon> icon;
  std::optional<std::string> hold;  // what holding the key sends: "clear" on the back key
};

// The members the page sees, in its order: web/js_values.h reads them from here.
template <class F>
void fields(const KeypadKey& k, F&& f) {
  f("key", k.key), f("label", k.label), f("kind", k.kind), f("name", k.name), f("icon", k.icon), f("hold", k.hold);
}

// In grid order, four to a row. The decimal key shows `decimalLabel` (the locale's separator) but
// always sends ".".
std::vector<KeypadKey> keypadKeys(std::string_view decimalLabel);

// Key values of keyboard events other than single digits, and the keypad key each one types.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 16> keyboardKeyMap = {{
    {"+", "+"}, {"-", "-"}, {"*", "*"}, {"x", "*"}, {"X", "*"}, {"/", "/"}, {"%", "%"}, {"(", "("},
    {")", ")"}, {".", "."}, {",", "."}, {"=", "="}, {"Enter", "="}, {"Backspace", "back"},
    {"Escape", "clear"}, {"Delete", "clear"},
}};

// "7" gives "7", "x" gives "*", "Enter" gives "="; Tab, Space and other letters give none.
std::optional<std::string_view> keyboardKey(std::string_view keyValue);

// The code `step` places from `active` in the list (-1 for the one above), or none at either end
// and when `active` is not listed: arrow keys never wrap around.
std::optional<std::string> adjacentCurrency(const std::vector<std::string>& currencies, std::string_view active,
                                            int step);

}  // namespace cambrel
