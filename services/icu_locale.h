// IcuLocaleService answers the locale operations from the system's ICU, the same library and CLDR
// data the desktop web view links. Native builds only; the page uses Intl (web/). Not thread-safe:
// like the page, the core calls it from one thread.
#pragma once

#include "services/locale.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace cambrel {

class IcuLocaleService final : public LocaleService {
 public:
  // The process's locale (LANG and friends), as the page takes its default from the web view.
  IcuLocaleService();
  // An explicit BCP 47 tag such as "de-CH"; a tag that does not parse means the process's locale.
  explicit IcuLocaleService(std::string_view tag);

  std::string languageTag() override;
  Result<std::optional<std::string>> likelyRegion(std::string_view tag) override;
  std::string platformFormatDecimal(std::string_view numeral, int minFraction, int maxFraction) override;
  std::optional<std::string> decimalSeparator() override;
  std::string formatSignificant(double value, int maxSignificant) override;
  std::string relativeTime(int count, RelativeUnit unit) override;
  std::string formatDate(std::int64_t ms, DateFields fields) override;
  std::string formatTime(std::int64_t ms) override;
  LocalDay localDay(std::int64_t ms) override;

 protected:
  std::optional<int> lookUpCurrencyDigits(const std::string& code) override;
  std::optional<std::string> lookUpCurrencyName(const std::string& code) override;
  CurrencySymbols lookUpCurrencySymbols(const std::string& code) override;

 private:
  const icu::number::LocalizedNumberFormatter& fractionFormatter(int minFraction, int maxFraction);
  icu::SimpleDateFormat* dateFormat(std::unique_ptr<icu::SimpleDateFormat>& slot, const char* skeleton);

  icu::Locale locale_;
  std::map<std::pair<int, int>, icu::number::LocalizedNumberFormatter> fractionFormatters_;
  std::map<int, icu::number::LocalizedNumberFormatter> significantFormatters_;
  std::optional<std::optional<std::string>> decimalSeparator_;
  std::unique_ptr<icu::RelativeDateTimeFormatter> relative_;
  std::unique_ptr<icu::SimpleDateFormat> weekdayDayMonth_;
  std::unique_ptr<icu::SimpleDateFormat> dayMonthYear_;
  std::unique_ptr<icu::SimpleDateFormat> hourMinute_;
  std::unique_ptr<icu::Calendar> calendar_;
};

// The BCP 47 tag of a POSIX locale name as LANG holds it ("de_DE.UTF-8@euro" is "de-DE"), when ICU
// reads all of it; none for "C", "POSIX" and any text that names no language ("xxxxxxxxxxxxxxxxxxxxxx").
std::optional<std::string> languageTagOfLocaleName(std::string_view name);

}  // namespace cambrel
