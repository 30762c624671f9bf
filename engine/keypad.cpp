/*
 * Edits a calculator expression by one key press and returns the new text. applyKey handles
 * clearing and deleting first, then the length limit, and then picks a rule from the key and from
 * how the text ends. Its helpers insert a missing "*" or "0", replace a trailing operator, or
 * return the text unchanged to refuse a key.
 */
#include "engine/keypad.h"

#include "engine/alphabet.h"
#include "engine/expression.h"

namespace cambrel {
namespace {

std::string append(std::string_view expression, std::string_view tail) {
  std::string out;
  out.reserve(expression.size() + tail.size());
  out.append(expression);
  out.append(tail);
  return out;
}

std::string digitKey(std::string_view expression, char last, std::string_view digit) {
  // A closed group or percentage is a finished operand, so a digit after it starts a new factor.
  if (last == ')' || last == '%') return append(expression, append("*", digit));
  const std::string_view number = trailingNumber(expression);
  if (number == "0") {
    // "5+0" then "3" gives "5+3": a lone zero is replaced, even when the number is full.
    return append(expression.substr(0, expression.size() - 1), digit);
  }
  std::size_t digits = number.size();
  // The point does not count: "123456789.12345" has 14 digits and takes one more.
  if (number.find('.') != std::string_view::npos) --digits;
  if (digits >= kMaxNumberDigits) return std::string(expression);
  return append(expression, digit);
}

std::string pointKey(std::string_view expression, char last) {
  if (last == ')' || last == '%') return append(expression, "*0.");
  const std::string_view number = trailingNumber(expression);
  // A second point would make a number that cannot be parsed.
  if (number.find('.') != std::string_view::npos) return std::string(expression);
  return append(expression, number.empty() ? "0." : ".");
}

std::string operatorKey(std::string_view expression, char last, char op) {
  if (expression.empty() || last == '(') {
    // Only a prefix minus may open an operand.
    return op == '-' ? append(expression, "-") : std::string(expression);
  }
  if (isOperator(last)) {
    const std::string_view base = expression.substr(0, expression.size() - 1);
    // The operator is then a prefix minus. Replacing it in "(-" with "*" would leave an operator
    // without a left operand.
    if (base.empty() || base.back() == '(') return std::string(expression);
    return append(base, std::string_view(&op, 1));
  }
  return append(expression, std::string_view(&op, 1));
}

}  // namespace

std::string applyKey(std::string_view expression, std::string_view key) {
  if (key == "clear") return {};
  // The size test keeps the subtraction from wrapping on an empty text.
  if (key == "back") return std::string(expression.substr(0, expression.empty() ? 0 : expression.size() - 1));
  // Comes after "clear" and "back" so that a full expression can still be shortened.
  if (expression.size() >= kMaxExpressionLength) return std::string(expression);

  const char last = expression.empty() ? '\0' : expression.back();
  const bool closed = endsWithOperand(expression);
  if (key.size() == 1 && isDigit(key[0])) return digitKey(expression, last, key);
  if (key == ".") return pointKey(expression, last);
  if (key == "%") return closed && last != '%' ? append(expression, "%") : std::string(expression);
  if (key == "(") return append(expression, closed ? "*(" : "(");
  // Closing needs both an operand and an open group, so "(2+" and "(" refuse ")".
  const bool canClose = closed && openParenCount(expression) > 0;
  if (key == ")") return canClose ? append(expression, ")") : std::string(expression);
  // "(2" becomes "(2)", "5" becomes "5*(" and "5+" becomes "5+(".
  if (key == "()") return append(expression, canClose ? ")" : closed ? "*(" : "(");
  if (key.size() == 1 && isOperator(key[0])) return operatorKey(expression, last, key[0]);
  return std::string(expression);  // not a key of the keypad
}

std::string_view trailingNumber(std::string_view expression) {
  std::size_t start = expression.size();
  while (start > 0 && isNumberChar(expression[start - 1])) --start;
  // The result points into the caller's text and must not outlive it.
  return expression.substr(start);
}

bool endsWithOperand(std::string_view expression) {
  if (expression.empty()) return false;
  const char last = expression.back();
  return isNumberChar(last) || last == ')' || last == '%';
}

bool startsNumber(std::string_view key) { return key == "." || (key.size() == 1 && isDigit(key[0])); }

}  // namespace cambrel
