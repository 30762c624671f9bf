// LocaleService is everything that depends on language or region, answered from CLDR data by the
// platform (ICU natively, Intl in the page). It formats and looks up; it applies no rule of the
// program (places, overrides and fallbacks are the callers'). Implementations cache their
// formatters, so a call on every key press builds nothing new; the currency answers are checked and
// cached here, once for every platform, and the platform only looks up a well-formed code.
#pragma once

#include "base/result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cambrel {

enum class RelativeUnit { Minute, Hour, Day };

// The two date forms of the history: "Sat, Oct 31" and "Oct 31, 2026" in English.
enum class DateFields { WeekdayDayMonth, DayMonthYear };

// A calendar day in the user's time zone, and the time of its first moment.
struct LocalDay {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  std::int64_t midnightMs = 0;
  bool operator==(const LocalDay&) const = default;
};

// How a locale writes plain decimal numbers, read back from its platform's own texts: the ten digits,
// the separators, the minus sign's parts and the grouping (3 for "1,234,567", 3 then 2 for
// "12,34,567"; grouped only from 5 digits where the minimum grouping is 2, as "1234" in Spanish).
struct NumberSymbols {
  std::array<std::string, 10> digits;
  std::string decimal;
  std::string group;
  std::string minusPrefix;
  std::string minusSuffix;
  int primaryGroup = 0;  // 0: never grouped
  int secondaryGroup = 0;
  int minimumGrouping = 1;

  // `platform` formats a numeral with (minFraction, maxFraction) as LocaleService::formatDecimal does.
  // No value when its texts do not read as this model of a number.
  using Platform = std::function<std::string(std::string_view, int, int)>;
  static std::optional<NumberSymbols> read(const Platform& platform);

  // formatDecimal's text from these symbols; no value for a numeral outside -?digits(.digits)? or
  // with more than `maxFraction` places, which only the platform rounds.
  std::optional<std::string> format(std::string_view numeral, int minFraction, int maxFraction) const;
};

// How a currency is written as a symbol: in the user's locale, in English and in world English
// ("$" and "US$" for USD), the narrow forms apart ("zł" for PLN, "¥" for both JPY and CNY).
struct CurrencySymbols {
  std::vector<std::string> standard;
  std::vector<std::string> narrow;
  bool operator==(const CurrencySymbols&) const = default;
};

class LocaleService {
 public:
  virtual ~LocaleService() = default;

  // The user's language tag (BCP 47) as the platform reports it, such as "en-US".
  virtual std::string languageTag() = 0;

  // English, CLDR's ordinary (not cash) digits: 0 for JPY, 2 for a well-formed code CLDR lacks.
  // Fails for a text that is not three ASCII letters; "jpy" is "JPY".
  Result<int> currencyDigits(std::string_view code);
  // English display name; the code itself when CLDR has none, no value for a malformed code.
  std::optional<std::string> currencyName(std::string_view code);
  // The symbols of a well-formed code; none, not even the code, where CLDR has none.
  const CurrencySymbols& currencySymbols(std::string_view code);
  // How the locale writes plain decimals (digits, separators); no value where its texts do not
  // read as NumberSymbols.
  const std::optional<NumberSymbols>& numberSymbols();
  // The region after adding likely subtags: "de" gives "DE", "es-419" gives "419", "und-Latn" may
  // give none. Fails for a tag that does not parse, the empty one included.
  virtual Result<std::optional<std::string>> likelyRegion(std::string_view tag) = 0;

  // `numeral` is plain decimal text ("-1234.50"); formatted exactly, digit for digit at any length,
  // with the locale's grouping, separators, digits and minus sign, and trailing zeros dropped down
  // to `minFraction`. The caller has already rounded it to at most `maxFraction` places.
  // Written here from the locale's NumberSymbols once they give the platform's very text for a set
  // of probes with these fraction digits; otherwise, and for anything they do not cover, the
  // platform's own.
  std::string formatDecimal(std::string_view numeral, int minFraction, int maxFraction);
  // `digits` are ASCII digits of any length; grouped and written in the locale's digits.
  std::string formatWholeNumber(std::string_view digits) { return formatDecimal(digits, 0, 0); }
  // The platform's text for formatDecimal, never written here.
  virtual std::string platformFormatDecimal(std::string_view numeral, int minFraction, int maxFraction) = 0;
  // Whether formatDecimal writes numbers with these fraction digits itself.
  bool writesDecimals(int minFraction, int maxFraction);
  // The decimal-separator part of 1000.5 in the locale; no value when the locale writes none.
  virtual std::optional<std::string> decimalSeparator() = 0;
  // At most `maxSignificant` digits, half away from zero, trailing zeros dropped, locale grouping.
  virtual std::string formatSignificant(double value, int maxSignificant) = 0;

  // English, numeric "auto": -5 minutes is "5 minutes ago".
  virtual std::string relativeTime(int count, RelativeUnit unit) = 0;
  // In the user's locale and time zone.
  virtual std::string formatDate(std::int64_t ms, DateFields fields) = 0;
  // Hour and two-digit minute, 12- or 24-hour as the locale has it.
  virtual std::string formatTime(std::int64_t ms) = 0;
  // The local calendar day holding `ms`; days of 23 and 25 hours come out as they are.
  virtual LocalDay localDay(std::int64_t ms) = 0;

 protected:
  // formatDecimal's text where it is written here, else no value.
  std::optional<std::string> writtenDecimal(std::string_view numeral, int minFraction, int maxFraction);

  // The platform's answers for `code`, three upper-case ASCII letters; none when it has none.
  virtual std::optional<int> lookUpCurrencyDigits(const std::string& code) = 0;
  virtual std::optional<std::string> lookUpCurrencyName(const std::string& code) = 0;
  // Every symbol the platform has for `code` in those locales, in that order; the code itself is
  // left out.
  virtual CurrencySymbols lookUpCurrencySymbols(const std::string& code) = 0;

 private:
  // Whether the symbols give the platform's text for every probe with these fraction digits.
  [[gnu::cold]] bool provesSymbols(const NumberSymbols& symbols, int minFraction, int maxFraction);

  // Keyed by the code's three upper-case letters as one number: every row asks on every key press.
  std::unordered_map<std::uint32_t, int> currencyDigits_;
  std::unordered_map<std::string, std::string> currencyNames_;
  std::unordered_map<std::string, CurrencySymbols> currencySymbols_;
  std::optional<std::optional<NumberSymbols>> symbols_;
  std::map<std::pair<int, int>, bool> proven_;
};

}  // namespace cambrel
