// The expression language: numbers, + - * /, percent and parentheses.
// tokenize() splits a text, evaluate() computes a complete expression or says why it cannot,
// evaluateLoose() computes what the user is still typing. None of them edits text (see keypad.h).
#pragma once

#include "engine/decimal.h"
#include "base/named_enum.h"
#include "base/result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

enum class TokenType { Num, Op, Pct, Lp, Rp };
constexpr std::array<std::string_view, 5> enumNames(TokenType) { return {"num", "op", "pct", "lp", "rp"}; }

// "num", "op", "pct", "lp", "rp".
constexpr std::string_view tokenTypeName(TokenType type) { return nameOf(type); }

struct Token {
  TokenType type;
  // The digits and points as written for Num ("1.2.3"), the operator for Op, empty otherwise.
  std::string value;
  bool operator==(const Token&) const = default;
};

// Message is one of: Unexpected "x", Bad number "1.2.3", Missing ), Unexpected end,
// Unexpected input, Division by zero, Too deeply nested.
struct ExpressionError {
  std::string message;
  bool operator==(const ExpressionError&) const = default;
};

// Parentheses and prefix signs nest at most this deep; typed text cannot come near it, and the bound
// keeps a corrupt saved expression from exhausting the stack.
inline constexpr int kMaxNesting = 1000;

Result<std::vector<Token>, ExpressionError> tokenize(std::string_view text);

// "200+10%+10%" is 242: the second 10% is of 220. The empty text is zero.
Result<Decimal, ExpressionError> evaluate(std::string_view text);

// Drops trailing operators and "(", closes open parentheses, and yields no value on any error:
// "5*(2+" is 10, "5)" has no value, "" and "(" are zero.
std::optional<Decimal> evaluateLoose(std::string_view text);

// Count of "(" minus count of ")" over the whole text, regardless of order (")(" counts 0).
int openParenCount(std::string_view text);

}  // namespace cambrel
