// The answers of `cambrel calc` and `cambrel rates`, worked out from one state record with the same
// functions the window uses: the strict evaluator, the effective rates, convert, toStoredAmount,
// formatAmount and relativeAge. It reads nothing and writes nothing; the caller prints the texts.
#pragma once

#include "base/result.h"
#include "cli/options.h"
#include "engine/decimal.h"
#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::cli {

// 0 with the answer on `out`, or 1 with a one-line message on `err` (an expression error in the
// evaluator's own words, or a currency the table does not hold).
struct Reply {
  int status = 0;
  std::string out;
  std::string err;
};

// A request worked out against the user's record: the expression's value in `from` and its amount in
// each target currency (none for a code of the user's list that the table no longer holds).
struct Conversion {
  struct Amount {
    std::string code;
    std::optional<Decimal> amount;
  };
  std::string from;
  Decimal value;
  std::vector<Amount> amounts;
};

// The error is the one-line message calc prints (with its newline): an unknown currency or the
// evaluator's own words.
Result<Conversion> convertRequest(const CalcRequest& request, const AppState& state);

// "3 hours ago", the age of the table in use, or a dash when it has no readable time.
std::string ratesAge(const AppState& state, LocaleService& locale, std::int64_t nowMs);

// One line per target currency, amounts right-aligned in the user's locale:
//      138.00 USD
//      123.59 EUR
//   Rates from 3 hours ago · Exchange Rate API
// and, before the last line, "Adjusted: EUR +3% fee" when an adjustment changed a rate used.
// `ratesLine`, when given, stands in for the age line (a past day's table names its day instead).
Reply answerCalc(const CalcRequest& request, const AppState& state, LocaleService& locale, std::int64_t nowMs,
                 const std::string* ratesLine = nullptr);

// The table in use (age, source, number of codes), then each listed currency's market rate per 1
// unit of the base, its name, and its adjustment with the rate in use; with --codes every code of the
// table, one a line.
Reply answerRates(const RatesRequest& request, const AppState& state, LocaleService& locale, std::int64_t nowMs,
                  const std::string* ratesLine = nullptr);

// The text with control characters and broken UTF-8 replaced by U+FFFD, for anything printed to a
// terminal that came from outside (a relay's source name, a word of the command line): an escape
// sequence in it could otherwise rewrite the user's screen.
std::string terminalSafe(std::string_view text);

// Display columns of a UTF-8 text: code points, leaving out format characters such as the
// direction marks some locales put around a minus sign.
std::size_t displayWidth(std::string_view text);

}  // namespace cambrel::cli
