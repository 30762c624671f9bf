#include "engine/expression.h"

#include "base/text.h"
#include "engine/alphabet.h"

#include <algorithm>
#include <optional>

namespace cambrel {
namespace {

// A value and whether it was written as a percentage, which lets a sum scale it by its left side.
struct Operand {
  Decimal value;
  bool percent = false;
};

using Step = Result<Operand, ExpressionError>;

// The tokens of a text as views into it, read one at a time; the text was checked beforehand.
struct Lexeme {
  TokenType type;
  std::string_view text;
};

// The one lexer: the token starting at or after `pos` (spaces skipped), or none at the end; `pos`
// moves past it.
std::optional<Lexeme> nextLexeme(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && isExpressionSpace(text[pos])) ++pos;
  if (pos >= text.size()) return std::nullopt;
  const std::size_t start = pos;
  const char c = text[pos++];
  if (isNumberChar(c)) {
    while (pos < text.size() && isNumberChar(text[pos])) ++pos;
    return Lexeme{TokenType::Num, text.substr(start, pos - start)};
  }
  if (c == '%') return Lexeme{TokenType::Pct, {}};
  if (c == '(') return Lexeme{TokenType::Lp, {}};
  if (c == ')') return Lexeme{TokenType::Rp, {}};
  return Lexeme{TokenType::Op, text.substr(start, 1)};
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) { advance(); }

  Step sum() {
    Step first = product();
    if (!first) return first;
    if (!nextIsOp('+') && !nextIsOp('-')) return first;
    Decimal running = std::move(first).value().value;
    while (nextIsOp('+') || nextIsOp('-')) {
      const bool add = next_.text[0] == '+';
      advance();
      Step right = product();
      if (!right) return right;
      // "50+10%" adds 10% of 50; an unmarked operand is added as it is.
      const Decimal amount = right->percent ? running.times(right->value) : std::move(right).value().value;
      running = add ? running.plus(amount) : running.minus(amount);
    }
    return Operand{std::move(running), false};
  }

  bool atEnd() const { return !hasNext_; }

 private:
  Step product() {
    Step first = signedOperand();
    if (!first) return first;
    if (!nextIsOp('*') && !nextIsOp('/')) return first;  // keeps the percent mark
    Decimal running = std::move(first).value().value;
    while (nextIsOp('*') || nextIsOp('/')) {
      const bool multiply = next_.text[0] == '*';
      advance();
      Step right = signedOperand();
      if (!right) return right;
      if (multiply) {
        running = running.times(right->value);
      } else {
        auto quotient = running.div(right->value);
        if (!quotient) return ExpressionError{"Division by zero"};
        running = std::move(*quotient);
      }
    }
    return Operand{std::move(running), false};
  }

  Step signedOperand() {
    if (nextIsOp('-') || nextIsOp('+')) {
      const bool negate = next_.text[0] == '-';
      advance();
      if (++depth_ > kMaxNesting) return ExpressionError{"Too deeply nested"};
      Step inner = signedOperand();
      --depth_;
      if (!inner || !negate) return inner;
      return Operand{inner->value.neg(), inner->percent};
    }
    return percented();
  }

  Step percented() {
    Step base = primary();
    if (!base) return base;
    if (!hasNext_ || next_.type != TokenType::Pct) return base;
    Operand out = std::move(base).value();
    while (hasNext_ && next_.type == TokenType::Pct) {
      advance();
      out.value = out.value.percent();
      out.percent = true;
    }
    return out;
  }

  Step primary() {
    if (!hasNext_) return ExpressionError{"Unexpected end"};
    if (next_.type == TokenType::Num) {
      const std::string_view number = next_.text;
      advance();
      auto value = Decimal::fromText(number);
      if (!value) return ExpressionError{"Bad number \"" + std::string(number) + "\""};
      return Operand{std::move(*value), false};
    }
    if (next_.type != TokenType::Lp) return ExpressionError{"Unexpected end"};
    advance();
    if (++depth_ > kMaxNesting) return ExpressionError{"Too deeply nested"};
    Step inner = sum();
    --depth_;
    if (!inner) return inner;
    if (!hasNext_ || next_.type != TokenType::Rp) return ExpressionError{"Missing )"};
    advance();
    return Operand{std::move(inner).value().value, false};  // "50+(10%)" is 50.1: the group is not a percentage
  }

  bool nextIsOp(char op) const { return hasNext_ && next_.type == TokenType::Op && next_.text[0] == op; }

  void advance() {
    const auto lexeme = nextLexeme(text_, pos_);
    hasNext_ = lexeme.has_value();
    if (hasNext_) next_ = *lexeme;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Lexeme next_{TokenType::Num, {}};
  bool hasNext_ = false;
  int depth_ = 0;
};

// The "Unexpected" error for the first character outside the alphabet, so that a bad character
// anywhere fails the expression before anything is computed.
std::optional<ExpressionError> checkAlphabet(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isExpressionChar(c) || isExpressionSpace(c)) continue;
    // Name the whole character, not its first byte, when the text is UTF-8.
    const std::size_t length = std::min(utf8SequenceLength(static_cast<unsigned char>(c)), text.size() - i);
    return ExpressionError{"Unexpected \"" + std::string(text.substr(i, length)) + "\""};
  }
  return std::nullopt;
}

}  // namespace

std::string_view tokenTypeName(TokenType type) {
  switch (type) {
    case TokenType::Num: return "num";
    case TokenType::Op: return "op";
    case TokenType::Pct: return "pct";
    case TokenType::Lp: return "lp";
    case TokenType::Rp: return "rp";
  }
  return "";
}

Result<std::vector<Token>, ExpressionError> tokenize(std::string_view text) {
  if (auto error = checkAlphabet(text)) return *error;
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (const auto lexeme = nextLexeme(text, pos)) tokens.push_back({lexeme->type, std::string(lexeme->text)});
  return tokens;
}

Result<Decimal, ExpressionError> evaluate(std::string_view text) {
  if (auto error = checkAlphabet(text)) return *error;
  Parser parser(text);
  if (parser.atEnd()) return Decimal();  // the empty text, or only spaces
  Step result = parser.sum();
  if (!result) return result.error();
  if (!parser.atEnd()) return ExpressionError{"Unexpected input"};
  return std::move(result).value().value;
}

std::optional<Decimal> evaluateLoose(std::string_view text) {
  text = withoutDanglingEnd(text);
  const int open = openParenCount(text);
  Result<Decimal, ExpressionError> value = ExpressionError{""};
  if (open > 0) {
    std::string closed(text);
    closed.append(static_cast<std::size_t>(open), ')');
    value = evaluate(closed);
  } else {
    value = evaluate(text);
  }
  if (!value) return std::nullopt;
  return std::move(value).value();
}

int openParenCount(std::string_view text) {
  int count = 0;
  for (const char c : text) {
    if (c == '(') ++count;
    if (c == ')') --count;
  }
  return count;
}

}  // namespace cambrel
