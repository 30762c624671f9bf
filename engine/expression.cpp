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

// The tokens of a text as views into it, read one at a time; the text was checked beforehand.
struct Lexeme {
  TokenType type;
  std::string_view text;
};

// The one lexer: the token starting at or after `pos` (spaces skipped) into `out`, false at the end;
// `pos` moves past it.
bool nextLexeme(std::string_view text, std::size_t& pos, Lexeme& out) {
  while (pos < text.size() && isExpressionSpace(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  const std::size_t start = pos;
  const char c = text[pos++];
  if (isNumberChar(c)) {
    while (pos < text.size() && isNumberChar(text[pos])) ++pos;
    out = {TokenType::Num, text.substr(start, pos - start)};
  } else if (c == '%') {
    out = {TokenType::Pct, {}};
  } else if (c == '(') {
    out = {TokenType::Lp, {}};
  } else if (c == ')') {
    out = {TokenType::Rp, {}};
  } else {
    out = {TokenType::Op, text.substr(start, 1)};
  }
  return true;
}

// Each rule computes into `out` and says whether it could; the first failure's message is kept in
// error_, so that no rule builds or moves a result-or-error value on the way up.
class Parser {
 public:
  // `closing` more ")" are read after the text's own tokens, as if written at its end.
  Parser(std::string_view text, int closing) : text_(text), closing_(closing) { advance(); }

  bool sum(Operand& out) {
    if (!product(out)) return false;
    if (!nextIsOp('+') && !nextIsOp('-')) return true;
    Operand right;
    while (nextIsOp('+') || nextIsOp('-')) {
      const bool add = next_.text[0] == '+';
      advance();
      if (!product(right)) return false;
      // "50+10%" adds 10% of 50; an unmarked operand is added as it is.
      if (right.percent) right.value = out.value.times(right.value);
      out.value = add ? out.value.plus(right.value) : out.value.minus(right.value);
    }
    out.percent = false;
    return true;
  }

  bool atEnd() const { return !hasNext_; }
  std::string& error() { return error_; }

 private:
  bool product(Operand& out) {
    if (!signedOperand(out)) return false;
    if (!nextIsOp('*') && !nextIsOp('/')) return true;  // keeps the percent mark
    Operand right;
    while (nextIsOp('*') || nextIsOp('/')) {
      const bool multiply = next_.text[0] == '*';
      advance();
      if (!signedOperand(right)) return false;
      if (multiply) {
        out.value = out.value.times(right.value);
      } else {
        auto quotient = out.value.div(right.value);
        if (!quotient) return fail("Division by zero");
        out.value = std::move(*quotient);
      }
    }
    out.percent = false;
    return true;
  }

  bool signedOperand(Operand& out) {
    if (nextIsOp('-') || nextIsOp('+')) {
      const bool negate = next_.text[0] == '-';
      advance();
      if (++depth_ > kMaxNesting) return fail("Too deeply nested");
      if (!signedOperand(out)) return false;
      --depth_;
      if (negate) out.value = out.value.neg();
      return true;
    }
    return percented(out);
  }

  bool percented(Operand& out) {
    if (!primary(out)) return false;
    while (hasNext_ && next_.type == TokenType::Pct) {
      advance();
      out.value = out.value.percent();
      out.percent = true;
    }
    return true;
  }

  bool primary(Operand& out) {
    if (!hasNext_) return fail("Unexpected end");
    if (next_.type == TokenType::Num) {
      const std::string_view number = next_.text;
      advance();
      auto value = Decimal::fromText(number);
      if (!value) return fail("Bad number \"" + std::string(number) + "\"");
      out = Operand{std::move(*value), false};
      return true;
    }
    if (next_.type != TokenType::Lp) return fail("Unexpected end");
    advance();
    if (++depth_ > kMaxNesting) return fail("Too deeply nested");
    if (!sum(out)) return false;
    --depth_;
    if (!hasNext_ || next_.type != TokenType::Rp) return fail("Missing )");
    advance();
    out.percent = false;  // "50+(10%)" is 50.1: the group is not a percentage
    return true;
  }

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool nextIsOp(char op) const { return hasNext_ && next_.type == TokenType::Op && next_.text[0] == op; }

  void advance() {
    hasNext_ = nextLexeme(text_, pos_, next_);
    if (!hasNext_ && closing_ > 0) {
      --closing_;
      next_ = Lexeme{TokenType::Rp, {}};
      hasNext_ = true;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int closing_ = 0;
  Lexeme next_{TokenType::Num, {}};
  bool hasNext_ = false;
  int depth_ = 0;
  std::string error_;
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

Result<std::vector<Token>, ExpressionError> tokenize(std::string_view text) {
  if (auto error = checkAlphabet(text)) return *error;
  std::vector<Token> tokens;
  std::size_t pos = 0;
  for (Lexeme lexeme{TokenType::Num, {}}; nextLexeme(text, pos, lexeme);) {
    tokens.push_back({lexeme.type, std::string(lexeme.text)});
  }
  return tokens;
}

namespace {

// evaluate() of the text followed by `closing` ")", without building that text.
Result<Decimal, ExpressionError> evaluateClosed(std::string_view text, int closing) {
  if (auto error = checkAlphabet(text)) return *error;
  Parser parser(text, closing);
  if (parser.atEnd()) return Decimal();  // the empty text, or only spaces
  Operand result;
  if (!parser.sum(result)) return ExpressionError{std::move(parser.error())};
  if (!parser.atEnd()) return ExpressionError{"Unexpected input"};
  return std::move(result.value);
}

}  // namespace

Result<Decimal, ExpressionError> evaluate(std::string_view text) { return evaluateClosed(text, 0); }

std::optional<Decimal> evaluateLoose(std::string_view text) {
  text = withoutDanglingEnd(text);
  auto value = evaluateClosed(text, std::max(openParenCount(text), 0));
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
