// The terminal's answers at a past day: `calc --on DAY` and `rates --on DAY` give the answers of
// answers.h at the relay's table of that day (the last day with rates at or before it, named), and
// `rates --series CODE` prints a code's rate in the active currency day by day. Files come through
// PastFiles (cache, else relay); every refusal is a one-line message with status 1.
//
//   Rates of Fri 13 Mar 2026, the last before Sun 15 Mar · European Central Bank
#pragma once

#include "cli/answers.h"
#include "cli/options.h"
#include "cli/past_files.h"
#include "rates/rates_document.h"
#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <string>

namespace cambrel::cli {

struct PastTable {
  RatesDocument document;
  std::int64_t asked = 0;  // days since 1970-01-01 (rates/civil_day.h)
  std::int64_t used = 0;
};

// The table for the day `askedText` names, or the message of why there is none: not a day, after
// `today`, before the relay's first day, or neither the relay nor the cache answering.
Result<PastTable, std::string> loadPastDay(PastFiles& files, const std::string& askedText, std::int64_t today);

// "Rates of Thu 14 Mar 2024 · European Central Bank"; with ", the last before Sun 15 Mar" when the
// asked day had no rates.
std::string pastDayLine(const PastTable& table);

Reply answerCalcOn(const CalcRequest& request, const AppState& state, LocaleService& locale, PastFiles& files,
                   std::int64_t nowMs);
Reply answerRatesOn(const RatesRequest& request, const AppState& state, LocaleService& locale, PastFiles& files,
                    std::int64_t nowMs);
Reply answerSeries(const RatesRequest& request, const AppState& state, LocaleService& locale, PastFiles& files,
                   std::int64_t nowMs);

}  // namespace cambrel::cli
