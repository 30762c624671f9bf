/*
 * Answers questions about languages, currencies, numbers and dates by calling ICU. The
 * constructors fix one locale in locale_, which the number and date formatting follows, while
 * currency names and relative times are asked for in English. Formatters, the calendar and the
 * decimal separator are made on first use and kept in members for later calls. ICU reports through
 * a UErrorCode, and a call handed a failed one does nothing, so calls can be chained and the
 * status tested once at the end. Failures become plain return values, such as an empty text or an
 * Error.
 */
#include "services/icu_locale.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>

namespace cambrel {
namespace {

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The checked upper-case code as ICU takes it, terminated.
std::array<UChar, 4> currencyCode(const std::string& code) {
  // The zero fill leaves out[3] as the terminator. The loop reads three characters without looking
  // at the length, so `code` must hold at least three.
  std::array<UChar, 4> out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = static_cast<UChar>(code[i]);
  return out;
}

// A tag parses only when ICU reads all of it: "en_US" and "" do not.
std::optional<icu::Locale> parseTag(std::string_view tag) {
  if (tag.empty()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  return locale;
}

// ICU calls the C/POSIX locale en_US_POSIX; Intl in the page reports it as plain en-US. A locale
// variable ICU cannot read (LANG of twenty 'x') leaves its default bogus, with no variant at all.
icu::Locale processLocale() {
  const icu::Locale& locale = icu::Locale::getDefault();
  const char* variant = locale.getVariant();
  // The null test has to come before the string_view, which cannot be built from a null pointer.
  if (locale.isBogus() || !variant || std::string_view(variant) == "POSIX") return icu::Locale("en", "US");
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = locale.toLanguageTag<std::string>(status);
  if (U_FAILURE(status) || !parseTag(tag)) return icu::Locale("en", "US");
  return locale;
}

// The process's locale is looked up only when needed, so an explicit tag never reads the environment.
icu::Locale localeFor(std::string_view tag) {
  if (auto parsed = parseTag(tag)) return *parsed;
  return processLocale();
}

}  // namespace

std::optional<std::string> languageTagOfLocaleName(std::string_view name) {
  // Cuts the encoding and modifier: in "de_DE.UTF-8@euro" the first match is the '.' at index 5,
  // which leaves "de_DE". With neither mark, find_first_of gives npos and the whole name stays.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::string tag(name);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  // Parsing is only a test here: the text itself is returned, in the letter case it came in.
  if (!parseTag(tag)) return std::nullopt;
  return tag;
}

IcuLocaleService::IcuLocaleService() : locale_(processLocale()) {}

IcuLocaleService::IcuLocaleService(std::string_view tag) : locale_(localeFor(tag)) {}

std::string IcuLocaleService::languageTag() {
  UErrorCode status = U_ZERO_ERROR;
  std::string tag = locale_.toLanguageTag<std::string>(status);
  return U_SUCCESS(status) ? tag : std::string("und");
}

std::optional<int> IcuLocaleService::lookUpCurrencyDigits(const std::string& code) {
  const auto uc = currencyCode(code);
  UErrorCode status = U_ZERO_ERROR;
  const int digits = ucurr_getDefaultFractionDigitsForUsage(uc.data(), UCURR_USAGE_STANDARD, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return digits;
}

std::optional<std::string> IcuLocaleService::lookUpCurrencyName(const std::string& code) {
  const auto uc = currencyCode(code);
  UErrorCode status = U_ZERO_ERROR;
  UBool isChoiceFormat = false;
  int32_t length = 0;
  // The name is in English whatever locale_ is. ICU still owns the returned characters, so they
  // are copied into a string.
  const UChar* name = ucurr_getName(uc.data(), "en", UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
  if (U_FAILURE(status) || name == nullptr) return std::nullopt;
  return utf8(icu::UnicodeString(name, length));
}

// Asks for two styles in three locales, the user's first, so each list has three entries in that
// order. A failed lookup leaves an empty text in its place; LocaleService::currencySymbols later
// drops those along with repeats, which are common when locale_ is itself English.
CurrencySymbols IcuLocaleService::lookUpCurrencySymbols(const std::string& code) {
  const auto uc = currencyCode(code);
  const auto symbol = [&uc](const char* locale, UCurrNameStyle style) -> std::string {
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar* name = ucurr_getName(uc.data(), locale, style, &isChoiceFormat, &length, &status);
    // ICU answers a currency it does not know with its code, which the caller leaves out.
    if (U_FAILURE(status) || name == nullptr) return {};
    return utf8(icu::UnicodeString(name, length));
  };
  CurrencySymbols symbols;
  for (const char* locale : {locale_.getName(), "en", "en_001"}) {
    symbols.standard.push_back(symbol(locale, UCURR_SYMBOL_NAME));
    symbols.narrow.push_back(symbol(locale, UCURR_NARROW_SYMBOL_NAME));
  }
  return symbols;
}

// Works on the given tag alone, not on locale_. Likely subtags fill in what the tag omits: "de"
// gives "DE", while "de-AT" keeps its own "AT". An unreadable tag is an Error, but a tag left
// without a region is a success holding no value, so callers must test both.
Result<std::optional<std::string>> IcuLocaleService::likelyRegion(std::string_view tag) {
  auto locale = parseTag(tag);
  if (!locale) return Error{"unparsable language tag"};
  UErrorCode status = U_ZERO_ERROR;
  locale->addLikelySubtags(status);
  if (U_FAILURE(status)) return Error{"no likely subtags"};
  std::string region = locale->getCountry();
  if (region.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(region));
}

// Keeps one formatter for each pair of limits. The reference points into a std::map, whose entries
// do not move when others are added, so it stays valid through later calls with other pairs.
const icu::number::LocalizedNumberFormatter& IcuLocaleService::fractionFormatter(int minFraction, int maxFraction) {
  const auto key = std::make_pair(minFraction, maxFraction);
  auto it = fractionFormatters_.find(key);
  if (it == fractionFormatters_.end()) {
    using icu::number::NumberFormatter;
    using icu::number::Precision;
    // Half away from zero, as Intl rounds by default; callers pre-round, so this only guards.
    auto formatter = NumberFormatter::withLocale(locale_)
                         .precision(Precision::minMaxFraction(minFraction, maxFraction))
                         .roundingMode(UNUM_ROUND_HALFUP);
    it = fractionFormatters_.emplace(key, std::move(formatter)).first;
  }
  return it->second;
}

// Hands ICU the number as decimal text, so long amounts lose nothing to a double. On failure the
// numeral comes back unformatted. NumberSymbols::read and provesSymbols take this output as their
// reference, so a change here alters what they accept.
std::string IcuLocaleService::platformFormatDecimal(std::string_view numeral, int minFraction, int maxFraction) {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = fractionFormatter(minFraction, maxFraction)
                             .formatDecimal(icu::StringPiece(numeral.data(), static_cast<int32_t>(numeral.size())), status);
  if (U_FAILURE(status)) return std::string(numeral);
  const auto text = formatted.toString(status);
  return U_SUCCESS(status) ? utf8(text) : std::string(numeral);
}

std::optional<std::string> IcuLocaleService::decimalSeparator() {
  // The outer optional says whether ICU has been asked, the inner one whether it gave a separator.
  // A failed answer is kept too and not asked for again.
  if (!decimalSeparator_) {
    UErrorCode status = U_ZERO_ERROR;
    // 1000.5 has a fraction, so a decimal separator shows. The field position finds it by meaning;
    // a search for the first mark between digits could stop at the grouping mark of 1,000.5.
    const auto formatted = icu::number::NumberFormatter::withLocale(locale_).formatDouble(1000.5, status);
    icu::ConstrainedFieldPosition position;
    position.constrainField(UFIELD_CATEGORY_NUMBER, UNUM_DECIMAL_SEPARATOR_FIELD);
    std::optional<std::string> separator;
    if (U_SUCCESS(status) && formatted.nextPosition(position, status) && U_SUCCESS(status)) {
      const auto text = formatted.toString(status);
      separator = utf8(text.tempSubStringBetween(position.getStart(), position.getLimit()));
    }
    decimalSeparator_ = separator;
  }
  return *decimalSeparator_;
}

std::string IcuLocaleService::formatSignificant(double value, int maxSignificant) {
  // Formatters are kept by digit limit. With a limit of 3 in en-US, 1234.56 gives "1,230": integer
  // digits past the limit become zeros.
  auto it = significantFormatters_.find(maxSignificant);
  if (it == significantFormatters_.end()) {
    using icu::number::NumberFormatter;
    using icu::number::Precision;
    auto formatter = NumberFormatter::withLocale(locale_)
                         .precision(Precision::maxSignificantDigits(maxSignificant))
                         .roundingMode(UNUM_ROUND_HALFUP);
    it = significantFormatters_.emplace(maxSignificant, std::move(formatter)).first;
  }
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = it->second.formatDouble(value, status);
  const auto text = formatted.toString(status);
  return U_SUCCESS(status) ? utf8(text) : std::string();
}

// A negative count lies in the past: -1 with Day gives "yesterday" and -3 with Hour "3 hours ago".
std::string IcuLocaleService::relativeTime(int count, RelativeUnit unit) {
  UErrorCode status = U_ZERO_ERROR;
  if (!relative_) {
    relative_ = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale::getEnglish(), nullptr, UDAT_STYLE_LONG,
                                                                 UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) {
      // A formatter that failed to build is dropped, so the next call tries again.
      relative_.reset();
      return std::string();
    }
  }
  URelativeDateTimeUnit icuUnit = UDAT_REL_UNIT_MINUTE;
  switch (unit) {
    case RelativeUnit::Minute: icuUnit = UDAT_REL_UNIT_MINUTE; break;
    case RelativeUnit::Hour: icuUnit = UDAT_REL_UNIT_HOUR; break;
    case RelativeUnit::Day: icuUnit = UDAT_REL_UNIT_DAY; break;
  }
  // formatToValue is numeric "auto" (it may say "yesterday"); formatNumericToValue would be "always".
  const auto formatted = relative_->formatToValue(static_cast<double>(count), icuUnit, status);
  const auto text = formatted.toString(status);
  return U_SUCCESS(status) ? utf8(text) : std::string();
}

// Fills `slot` once and returns a pointer that the slot still owns. A filled slot is returned
// without a look at `skeleton`, so each slot must stay with one skeleton. The slot is set only
// after all steps have succeeded, so a failure gives null now and a new attempt on the next call.
icu::SimpleDateFormat* IcuLocaleService::dateFormat(std::unique_ptr<icu::SimpleDateFormat>& slot, const char* skeleton) {
  if (slot) return slot.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale_, status));
  if (U_FAILURE(status)) return nullptr;
  // The options Intl.DateTimeFormat uses, so that both builds pick the same pattern.
  const icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString(skeleton, -1, US_INV), UDATPG_MATCH_HOUR_FIELD_LENGTH, status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale_, status);
  if (U_FAILURE(status)) return nullptr;
  slot = std::move(format);
  return slot.get();
}

// ICU 72 began putting narrow no-break and thin spaces into date and time patterns ("11:04\u202FAM");
// V8, JavaScriptCore and SpiderMonkey turn them back into plain spaces after formatting, for web
// compatibility. Doing the same here keeps the native texts equal to the page's.
static std::string plainSpaces(icu::UnicodeString& text) {
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(static_cast<UChar>(0x20)));
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x2009)), icu::UnicodeString(static_cast<UChar>(0x20)));
  return utf8(text);
}

std::string IcuLocaleService::formatDate(std::int64_t ms, DateFields fields) {
  icu::SimpleDateFormat* format = nullptr;
  switch (fields) {
    // A skeleton names the wanted fields, and the locale decides their order and punctuation:
    // "dMMMy" gives "Mar 5, 2024" in en-US and "5 Mar 2024" in en-GB.
    case DateFields::WeekdayDayMonth: format = dateFormat(weekdayDayMonth_, "EEEdMMM"); break;
    case DateFields::DayMonthYear: format = dateFormat(dayMonthYear_, "dMMMy"); break;
  }
  if (format == nullptr) return std::string();
  icu::UnicodeString text;
  return plainSpaces(format->format(static_cast<UDate>(ms), text));
}

std::string IcuLocaleService::formatTime(std::int64_t ms) {
  // The "j" asks for the hour in the locale's own habit: 12 hours with AM or PM in en-US, 24 hours
  // in de-DE.
  icu::SimpleDateFormat* format = dateFormat(hourMinute_, "jmm");
  if (format == nullptr) return std::string();
  icu::UnicodeString text;
  return plainSpaces(format->format(static_cast<UDate>(ms), text));
}

LocalDay IcuLocaleService::localDay(std::int64_t ms) {
  UErrorCode status = U_ZERO_ERROR;
  if (!calendar_) {
    // Gregorian whatever the user's locale, like the page's Date; the zone is the process's.
    calendar_.reset(icu::Calendar::createInstance(icu::TimeZone::createDefault(), icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      calendar_.reset();
      return LocalDay{};
    }
  }
  icu::Calendar* calendar = calendar_.get();
  calendar->clear();
  calendar->setTime(static_cast<UDate>(ms), status);
  LocalDay day;
  day.year = calendar->get(UCAL_EXTENDED_YEAR, status);
  // ICU counts months from 0, so January needs the added 1.
  day.month = calendar->get(UCAL_MONTH, status) + 1;
  day.day = calendar->get(UCAL_DATE, status);
  // Midnight is found by zeroing the time fields and letting the calendar convert back, since days
  // differ in length: where 02:00 jumps to 03:00 that morning, 15:00 is only 14 hours after
  // midnight.
  calendar->set(UCAL_HOUR_OF_DAY, 0);
  calendar->set(UCAL_MINUTE, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  day.midnightMs = static_cast<std::int64_t>(calendar->getTime(status));
  return day;
}

}  // namespace cambrel
