// applyKey edits the expression text one key at a time so that it always stays readable by
// evaluateLoose; it never evaluates. The "=" key and the fresh-result rule belong to the store's press.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cambrel {

// A number holds at most this many digits, on both sides of the point.
inline constexpr std::size_t kMaxNumberDigits = 15;
// From this length on only "back" and "clear" change the text; one key adds at most three characters.
inline constexpr std::size_t kMaxExpressionLength = 120;
// The longest text the keys can make: 119 characters and one key's three.
inline constexpr std::size_t kLongestTypedExpression = kMaxExpressionLength + 2;

// Keys: "0"-"9", ".", "+", "-", "*", "/", "%", "(", ")", "()", "back", "clear".
// "(2+3)" then "4" gives "(2+3)*4"; "5+" then "*" gives "5*"; a refused key returns the text unchanged.
std::string applyKey(std::string_view expression, std::string_view key);

// The run of digits and points at the end: "12+3.5" gives "3.5", "5+" gives "".
std::string_view trailingNumber(std::string_view expression);

// Whether the text ends with a digit, ".", ")" or "%".
bool endsWithOperand(std::string_view expression);

// Digits and "." are the keys that start a new calculation after a result.
bool startsNumber(std::string_view key);

}  // namespace cambrel
