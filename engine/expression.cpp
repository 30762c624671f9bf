#include "engine/expression.h"

#include <algorithm>

namespace cambrel {
namespace {


bool isDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// A value and whether it was written as a percentage, which lets a sum scale it by its left side.
struct Operand {
  Decimal value;
  bool percent = false;
};

using Step = Result<Operand, ExpressionError>;

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

  Step sum() {
    Step first = product();
    if (!first) return first;
    if (!nextIsOp('+') && !nextIsOp('-')) return first;
    Decimal running = first->value;
    while (nextIsOp('+') || nextIsOp('-')) {
      const bool add = tokens_[pos_++].value[0] == '+';
      Step right = product();
      if (!right) return right;
      // "50+10%" adds 10% of 50; an unmarked operand is added as it is.
      const Decimal amount = right->percent ? running.times(right->value) : right->value;
      running = add ? running.plus(amount) : running.minus(amount);
    }
    return Operand{running, false};
  }

  bool atEnd() const { return pos_ == tokens_.size(); }

 private:
  Step product() {
    Step first = signedOperand();
    if (!first) return first;
    if (!nextIsOp('*') && !nextIsOp('/')) return first;  // keeps the percent mark
    Decimal running = first->value;
    while (nextIsOp('*') || nextIsOp('/')) {
      const bool multiply = tokens_[pos_++].value[0] == '*';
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
    return Operand{running, false};
  }

  Step signedOperand() {
    if (nextIsOp('-') || nextIsOp('+')) {
      const bool negate = tokens_[pos_++].value[0] == '-';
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
    Operand out = std::move(base).value();
    static const Decimal hundred = *Decimal::fromText("100");
    while (pos_ < tokens_.size() && tokens_[pos_].type == TokenType::Pct) {
      ++pos_;
      out.value = *out.value.div(hundred);
      out.percent = true;
    }
    return out;
  }

  Step primary() {
    if (pos_ == tokens_.size()) return ExpressionError{"Unexpected end"};
    const Token& token = tokens_[pos_];
    if (token.type == TokenType::Num) {
      ++pos_;
      auto value = Decimal::fromText(token.value);
      if (!value) return ExpressionError{"Bad number \"" + token.value + "\""};
      return Operand{std::move(*value), false};
    }
    if (token.type != TokenType::Lp) return ExpressionError{"Unexpected end"};
    ++pos_;
    if (++depth_ > kMaxNesting) return ExpressionError{"Too deeply nested"};
    Step inner = sum();
    --depth_;
    if (!inner) return inner;
    if (pos_ == tokens_.size() || tokens_[pos_].type != TokenType::Rp) return ExpressionError{"Missing )"};
    ++pos_;
    return Operand{std::move(inner)->value, false};  // "50+(10%)" is 50.1: the group is not a percentage
  }

  bool nextIsOp(char op) const {
    return pos_ < tokens_.size() && tokens_[pos_].type == TokenType::Op && tokens_[pos_].value[0] == op;
  }

  const std::vector<Token>& tokens_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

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
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (isDigitOrPoint(c)) {
      std::size_t end = i;
      while (end < text.size() && isDigitOrPoint(text[end])) ++end;
      tokens.push_back({TokenType::Num, std::string(text.substr(i, end - i))});
      i = end;
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      tokens.push_back({TokenType::Op, std::string(1, c)});
      ++i;
    } else if (c == '%' || c == '(' || c == ')') {
      tokens.push_back({c == '%' ? TokenType::Pct : c == '(' ? TokenType::Lp : TokenType::Rp, {}});
      ++i;
    } else {
      // Name the whole character, not its first byte, when the text is UTF-8.
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(c);
      if (lead >= 0xF0) length = 4; else if (lead >= 0xE0) length = 3; else if (lead >= 0xC0) length = 2;
      length = std::min(length, text.size() - i);
      return ExpressionError{"Unexpected \"" + std::string(text.substr(i, length)) + "\""};
    }
  }
  return tokens;
}

Result<Decimal, ExpressionError> evaluate(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return tokens.error();
  if (tokens->empty()) return Decimal();
  Parser parser(*tokens);
  Step result = parser.sum();
  if (!result) return result.error();
  if (!parser.atEnd()) return ExpressionError{"Unexpected input"};
  return std::move(result)->value;
}

std::optional<Decimal> evaluateLoose(std::string_view text) {
  while (!text.empty()) {
    const char last = text.back();
    if (last != '+' && last != '-' && last != '*' && last != '/' && last != '(') break;
    text.remove_suffix(1);
  }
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
