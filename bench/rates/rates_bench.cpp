// One key press of the main screen's rows, natively: the typed amount converted into 10 listed
// currencies through the effective table and each value formatted (ICU), as the main screen builds
// them. Prints the median per press.
#include "rates/adjustments.h"
#include "rates/built_in_rates.h"
#include "rates/rates_document.h"
#include "services/icu_locale.h"
#include "state/main_screen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main() {
  using namespace cambrel;
  IcuLocaleService locale("en-US");
  const auto adjustments = std::make_shared<const AdjustmentMap>(AdjustmentMap{{"EUR", Adjustment::fee(3)}});
  const std::array<const char*, 10> codes = {"USD", "EUR", "GBP", "JPY", "CNY", "INR", "AUD", "CAD", "CHF", "KWD"};
  const std::array<const char*, 4> amounts = {"1234.5", "0.75", "98765432.1", "12"};
  EffectiveRatesMemo memo;
  std::size_t sink = 0;
  const auto press = [&](const char* typed) {
    const RatesTable rates = memo(builtInRates()->rates, adjustments);
    const RowAmounts rows(Decimal::fromText(typed), "USD", *rates, locale);
    for (const char* code : codes) sink += rows.of(code).size();
  };
  for (int i = 0; i < 200; ++i) press(amounts[i % amounts.size()]);  // warm the caches
  constexpr int kRounds = 31;
  constexpr int kPresses = 400;
  std::vector<double> perPress;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPresses; ++i) press(amounts[i % amounts.size()]);
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    perPress.push_back(elapsed.count() / kPresses);
  }
  std::sort(perPress.begin(), perPress.end());
  std::printf("%.2f\n", perPress[perPress.size() / 2]);
  return sink == 0 ? 1 : 0;
}
