/*
 * Supplies the keypad's key table, translates keyboard key values and finds a neighbour in a
 * currency list. The three functions share no mutable state and do not call one another; each
 * answers from its arguments and fixed tables.
 */
#include "state/input_keys.h"

#include "engine/alphabet.h"

#include <algorithm>

namespace cambrel {

std::vector<KeypadKey> keypadKeys(std::string_view decimalLabel) {
  using enum KeyKind;
  // Values follow the member order of KeypadKey: key, label, kind, name, icon, hold. Reordering
  // the struct means reordering every row.
  return {
      {"clear", "C", Fn, "Clear", {}, {}},
      {"()", "( )", Fn, "Brackets", {}, {}},
      {"%", "%", Fn, "Percent", {}, {}},
      {"/", std::string(operatorGlyph('/')), Op, "Divide", {}, {}},
      {"7", "7", Num, "7", {}, {}},
      {"8", "8", Num, "8", {}, {}},
      {"9", "9", Num, "9", {}, {}},
      {"*", std::string(operatorGlyph('*')), Op, "Multiply", {}, {}},
      {"4", "4", Num, "4", {}, {}},
      {"5", "5", Num, "5", {}, {}},
      {"6", "6", Num, "6", {}, {}},
      {"-", std::string(operatorGlyph('-')), Op, "Minus", {}, {}},
      {"1", "1", Num, "1", {}, {}},
      {"2", "2", Num, "2", {}, {}},
      {"3", "3", Num, "3", {}, {}},
      {"+", std::string(operatorGlyph('+')), Op, "Plus", {}, {}},
      {".", std::string(decimalLabel), Num, "Decimal point", {}, {}},
      {"0", "0", Num, "0", {}, {}},
      {"back", "", Fn, "Backspace (hold to clear)", KeyIcon::Backspace, "clear"},
      {"=", "=", Eq, "Equals", {}, {}},
  };
}

std::optional<std::string_view> keyboardKey(std::string_view keyValue) {
  // The length is tested first, so empty text is never indexed and "12" is not taken for a digit.
  // The view returned here refers to the caller's text, which must outlive it.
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
  // Signed arithmetic lets a step of -1 from index 0 give -1, which the range check refuses; an
  // unsigned index would wrap.
  const auto index = static_cast<long>(at - currencies.begin()) + step;
  if (index < 0 || index >= static_cast<long>(currencies.size())) return std::nullopt;
  return currencies[static_cast<std::size_t>(index)];
}

}  // namespace cambrel
