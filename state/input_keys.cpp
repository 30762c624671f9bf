/*
 * Supplies the keypad's layout and translates other input into its terms. Physical key values
 * become the keys the keypad sends, and a step up or down the currency list becomes a code. The
 * functions keep no state and answer none for input that has no meaning here.
 */
#include "state/input_keys.h"

#include "engine/alphabet.h"

#include <algorithm>

namespace cambrel {

namespace {

// A key that shows and is named by what it sends: the digits.
KeypadKey digit(const char* key) { return {key, key, KeyKind::Num, key, {}, {}}; }

// The operator is sent as its ASCII character while the label shows its display glyph.
KeypadKey op(char key, const char* name) {
  return {std::string(1, key), std::string(operatorGlyph(key)), KeyKind::Op, name, {}, {}};
}

}  // namespace

std::vector<KeypadKey> keypadKeys(std::string_view decimalLabel) {
  using enum KeyKind;
  return {
      {"clear", "C", Fn, "Clear", {}, {}},
      {"()", "( )", Fn, "Brackets", {}, {}},
      {"%", "%", Fn, "Percent", {}, {}},
      op('/', "Divide"),
      digit("7"), digit("8"), digit("9"), op('*', "Multiply"),
      digit("4"), digit("5"), digit("6"), op('-', "Minus"),
      digit("1"), digit("2"), digit("3"), op('+', "Plus"),
      {".", std::string(decimalLabel), Num, "Decimal point", {}, {}},
      digit("0"),
      {"back", "", Fn, "Backspace (hold to clear)", KeyIcon::Backspace, "clear"},
      {"=", "=", Eq, "Equals", {}, {}},
  };
}

std::optional<std::string_view> keyboardKey(std::string_view keyValue) {
  // A digit comes back as a view of the caller's own text, so that text must outlive the result;
  // mapped keys point into the constant table.
  if (keyValue.size() == 1 && keyValue[0] >= '0' && keyValue[0] <= '9') return keyValue;
  for (const auto& [value, key] : keyboardKeyMap) {
    if (value == keyValue) return key;
  }
  return std::nullopt;
}

std::optional<std::string> adjacentCurrency(const std::vector<std::string>& currencies, std::string_view active,
                                            int step) {
  const auto at = std::find(currencies.begin(), currencies.end(), active);
  if (at == currencies.end()) return std::nullopt;
  // Signed arithmetic lets a step above the first row become -1, which the range check below
  // refuses. With three codes, 2 + 1 = 3 is refused too.
  const auto index = static_cast<long>(at - currencies.begin()) + step;
  if (index < 0 || index >= static_cast<long>(currencies.size())) return std::nullopt;
  return currencies[static_cast<std::size_t>(index)];
}

}  // namespace cambrel
