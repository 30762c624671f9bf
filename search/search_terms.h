// What the desktop's search typed means to Cambrel: "84.50 eur", "120+15% usd", "100 usd in jpy",
// "5000 yen" or just "100". A term answers only when it holds a digit and reads as an expression,
// optionally followed by the currency it is in and "in"/"to" the one wanted. The expression itself is
// left to the terminal's rules (cli::expressionFromWords) and the evaluator, so that it means what
// `cambrel calc` makes of it.
#pragma once

#include "services/locale.h"
#include "state/app_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::search {

struct SearchQuery {
  std::string expression;  // in the expression alphabet
  std::string from;        // empty: the user's active currency
  std::string to;          // empty: every currency of the user's list
  bool operator==(const SearchQuery&) const = default;
};

// Longer terms are no sum anyone types into a search box; they get no answer.
inline constexpr std::size_t kMaxTermBytes = 160;

// No value for a term that is not for Cambrel: no digit, too long, a control character or broken
// UTF-8, or words that name no currency of the table in use.
std::optional<SearchQuery> readSearchTerms(std::string_view text, const AppState& state, LocaleService& locale);

// The same, for the shell's terms (the text split at white space).
std::optional<SearchQuery> readSearchTerms(const std::vector<std::string>& terms, const AppState& state,
                                           LocaleService& locale);

// True when the text could be for Cambrel at all (a digit, valid and short): checked before the
// saved record is read, so that every other search is answered at once.
bool mayBeCalculation(std::string_view text);

// A currency a word names: its code in any case ("eur"), a sign ("€", "$"), or its English name or the
// last word of it, in any case and singular or plural ("yen", "euros", "Swiss franc"). The user's own
// list is asked first, then the popular currencies, then the rest of the table.
std::optional<std::string> currencyNamedBy(std::string_view word, const AppState& state, LocaleService& locale);

}  // namespace cambrel::search
