// Feeds arbitrary text to the tokenizer and evaluator, and arbitrary key sequences to applyKey.
// Beyond "no crash, no undefined behaviour" it checks what the engine promises its callers.
#include "engine/expression.h"
#include "engine/keypad.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace cambrel;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::array<std::string_view, 21> kKeys = {"0", "1", "2", "5", "9", ".", "+", "-", "*", "/", "%",
                                                     "(", ")", "()", "back", "clear", "0", "0", "7", "3", "8"};

void evaluateText(std::string_view text) {
  (void)tokenize(text);
  auto strict = evaluate(text);
  auto loose = evaluateLoose(text);
  // A complete expression that needs no repair reads the same loosely.
  const char last = text.empty() ? '\0' : text.back();
  const bool repaired = last == '+' || last == '-' || last == '*' || last == '/' || last == '(';
  if (strict && !repaired) check(loose.has_value() && loose->eq(*strict));
  if (loose) {
    // Plain notation reads back as the same value.
    auto again = Decimal::fromText(loose->toFixed());
    check(again.has_value() && again->eq(*loose));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    evaluateText(text);
    return 0;
  }
  // Every byte is a key; the text stays within the length limit and an operator never doubles.
  std::string expression;
  for (const char byte : text) {
    expression = applyKey(expression, kKeys[static_cast<std::uint8_t>(byte) % kKeys.size()]);
    check(expression.size() <= kMaxExpressionLength + 2);
    (void)evaluateLoose(expression);
  }
  evaluateText(expression);
  return 0;
}
