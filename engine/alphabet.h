// The expression alphabet: the characters an expression is written in and what each one is. The
// keypad, the evaluator, the saved-record check and history all ask here, so that they cannot
// disagree about a character. It reads single characters only; tokens are the lexer's (expression.h).
#pragma once

#include <string_view>

namespace cambrel {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits and the point: the characters of one number ("1.2.3" is one, if a bad one).
constexpr bool isNumberChar(char c) { return isDigit(c) || c == '.'; }

// The four operators "+", "-", "*" and "/".
constexpr bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// How an operator is shown, on its key and in a formatted expression: "−" (U+2212, not the hyphen),
// "×", "÷" and "+"; nothing for another character. The terminal also reads these back.
constexpr std::string_view operatorGlyph(char op) {
  switch (op) {
    case '+':
      return "+";
    case '-':
      return "\u2212";
    case '*':
      return "\u00D7";
    case '/':
      return "\u00F7";
    default:
      return {};
  }
}

// What the keypad writes: "0"-"9" . + - * / % ( ). The store keeps nothing else.
constexpr bool isExpressionChar(char c) { return isNumberChar(c) || isOperator(c) || c == '%' || c == '(' || c == ')'; }

// The evaluator also reads text that a person typed, so it skips spaces between tokens ("1 + 2");
// the keypad never writes one, and a saved expression with one is not the keypad's.
constexpr bool isExpressionSpace(char c) { return c == ' '; }

// Whether an unfinished expression may end with this: an operator or "(" waits for an operand, so
// "5*(2+" is read as "5*(2".
constexpr bool isDangling(char c) { return isOperator(c) || c == '('; }

// The text without the operators and "(" at its end: "5*(2+" gives "5*(2", "+(" gives "".
constexpr std::string_view withoutDanglingEnd(std::string_view text) {
  while (!text.empty() && isDangling(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace cambrel
