/*
 * Reads the words as option and value pairs and stops at the first that does not fit, with a
 * message for the user. Each accepted pair is stored at once, so a refusal can leave earlier
 * options set, and a repeated option keeps its last value.
 */
#include "host/window/window_words.h"

#include "base/currency_code.h"

#include <algorithm>
#include <string_view>

namespace cambrel::host {

bool readWindowWords(const std::vector<std::string>& words, HostOptions& options, std::string& message) {
  constexpr std::size_t kMaxExpression = 160;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if ((word != "--open" && word != "--in") || i + 1 == words.size()) {
      message = word == "--open" || word == "--in" ? "option '" + word + "' needs a value" : "the window takes --open EXPRESSION and --in CODE";
      return false;
    }
    // The next word is taken as the value even if it looks like an option: "--open --in" is
    // refused for its letters.
    const std::string& value = words[++i];
    if (word == "--open") {
      const bool plain = !value.empty() && value.size() <= kMaxExpression &&
                         std::all_of(value.begin(), value.end(), [](char c) {
                           // Only the characters are checked, so "1+(" passes.
                           return (c >= '0' && c <= '9') || std::string_view(".+-*/%()").find(c) != std::string_view::npos;
                         });
      if (!plain) {
        message = "--open takes an expression of digits, '.', + - * / % and parentheses";
        return false;
      }
      options.openExpression = value;
    } else {
      const bool code = isIsoCurrencyCode(value);
      if (!code) {
        message = "--in takes a currency code such as EUR";
        return false;
      }
      options.openCurrency = value;
    }
  }
  return true;
}

}  // namespace cambrel::host
