// JavaScript names for the calculation engine. Values cross as plain decimal text; failures come back
// as values (evaluateResult) and core.mjs turns them into thrown Errors on the JavaScript side.
#include "engine/expression.h"
#include "engine/keypad.h"
#include "web/js_values.h"
#include "web/text_crossing.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

namespace cambrel::web {
namespace {

using emscripten::val;


val evaluateResult(const std::string& text) {
  auto value = evaluate(text);
  val out = val::object();
  if (value) {
    out.set("value", value->toFixed());
  } else {
    out.set("error", value.error().message);
  }
  return out;
}

val tokenizeResult(const std::string& text) {
  auto tokens = tokenize(text);
  val out = val::object();
  if (!tokens) {
    out.set("error", tokens.error().message);
    return out;
  }
  val list = val::array();
  for (const Token& token : *tokens) {
    val item = val::object();
    item.set("type", std::string(tokenTypeName(token.type)));
    if (token.type == TokenType::Num || token.type == TokenType::Op) item.set("value", token.value);
    list.call<void>("push", item);
  }
  out.set("value", list);
  return out;
}

std::string applyKeyJs(const std::string& expression, const std::string& key) { return applyKey(expression, key); }
int openParenCountJs(const std::string& text) { return openParenCount(text); }
std::string trailingNumberJs(const std::string& text) { return std::string(trailingNumber(text)); }
bool endsWithOperandJs(const std::string& text) { return endsWithOperand(text); }

// Decimal arithmetic for the shared case tables and the benchmarks; the page never needs it.
val decimalOp(const std::string& op, const std::string& a, const val& b) {
  auto x = Decimal::fromText(a);
  if (op == "fromText") return x ? val(x->toFixed()) : val::null();
  if (op == "fromDouble") {
    auto d = Decimal::fromDouble(b.as<double>());
    return d ? val(d->toFixed()) : val::null();
  }
  if (!x) return val::undefined();
  if (op == "toFixed") return val(b.isUndefined() ? x->toFixed() : x->toFixed(b.as<int>()));
  if (op == "round") return val(x->round(b.as<int>()).toFixed());
  if (op == "toNumber") return val(x->toNumber());
  if (op == "absBelowOne") return val(x->absBelowOne());
  if (op == "neg") return val(x->neg().toFixed());
  auto y = Decimal::fromText(b.as<std::string>());
  if (!y) return val::undefined();
  if (op == "plus") return val(x->plus(*y).toFixed());
  if (op == "minus") return val(x->minus(*y).toFixed());
  if (op == "times") return val(x->times(*y).toFixed());
  if (op == "eq") return val(x->eq(*y));
  if (op == "div") {
    auto q = x->div(*y);
    return q ? val(q->toFixed()) : val::null();
  }
  return val::undefined();
}

// The same through the JSON crossing: [text].
val echoTextByJson(const std::string& text) { return jsValueByJson(std::vector<std::string>{text}); }

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_engine) {
  emscripten::function("evaluateResult", &evaluateResult);
  emscripten::function("tokenizeResult", &tokenizeResult);
  emscripten::function("applyKey", &applyKeyJs);
  emscripten::function("openParenCount", &openParenCountJs);
  emscripten::function("trailingNumber", &trailingNumberJs);
  emscripten::function("endsWithOperand", &endsWithOperandJs);
  emscripten::function("decimalOp", &decimalOp);
  emscripten::function("echoTextByJson", &echoTextByJson);
}

}  // namespace cambrel::web

// Called from JavaScript through the module's exports (web/text_crossing.h), `text` the length of
// the text given.
extern "C" {
// The empty text for no value (core.mjs makes it null).
EMSCRIPTEN_KEEPALIVE void cambrel_evaluate_loose(std::size_t text) {
  const auto value = cambrel::evaluateLoose(std::string(cambrel::web::givenText(text)));
  cambrel::web::handOverText(value ? value->toFixed() : std::string());
}
// The text back as it came, for the test of how texts cross both ways.
EMSCRIPTEN_KEEPALIVE void cambrel_echo_text(std::size_t text) {
  cambrel::web::handOverText(std::string(cambrel::web::givenText(text)));
}
}
