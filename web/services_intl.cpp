/*
 * Answers the core's questions about language through the browser's Intl objects. The constructor
 * settles the locales once, and numbers, dates and times are then written in them, while currency
 * names and relative times are written in English. Formatters for amounts, dates and ages are made
 * on first use and kept, since making one costs far more than using it; the currency digit and
 * symbol lookups make theirs anew on each call. Calls that need a JavaScript try block or several
 * steps go through jsHelpers().
 */
#include "web/web_services.h"
#include "web/text_crossing.h"


namespace cambrel::web {
namespace {

using emscripten::val;

val intl(const char* name) { return val::global("Intl")[name]; }

}  // namespace

// Built for size (the shipped module is downloaded on every start): what runs once, on a lookup the
// core keeps the answer of, or for a sheet's dates. A key press's amounts and texts stay at full speed.

[[clang::minsize]] IntlLocaleService::IntlLocaleService(const std::string& tag) : locales_(val::undefined()) {
  // The tag is checked first because an Intl constructor throws on a malformed one. An empty or
  // refused tag leaves locales_ undefined, which Intl reads as the runtime's default locale, and
  // tag_ empty, which sends languageTag() to the browser.
  if (!tag.empty() && jsHelpers().call<bool>("validTag", tag)) {
    tag_ = jsHelpers().call<std::string>("canonicalTag", tag);
    locales_ = val(tag_);
  }
}

// The default is asked for again on each call and not stored in tag_, so an empty tag_ goes on
// meaning that no usable tag was given.
[[clang::minsize]] std::string IntlLocaleService::languageTag() {
  if (!tag_.empty()) return tag_;
  return jsHelpers().call<std::string>("defaultTag");
}

// Reads the digits from a formatter's resolved options without formatting anything: in currency
// style the default maximum is the currency's own, 2 for USD and 0 for JPY. The code must be three
// letters, as NumberFormat throws on another form.
[[clang::minsize]] std::optional<int> IntlLocaleService::lookUpCurrencyDigits(const std::string& code) {
  val options = val::object();
  options.set("style", "currency");
  options.set("currency", code);
  const val format = intl("NumberFormat").new_(val("en"), options);
  const val digits = format.call<val>("resolvedOptions")["maximumFractionDigits"];
  if (!digits.isNumber()) return std::nullopt;
  return digits.as<int>();
}

[[clang::minsize]] std::optional<std::string> IntlLocaleService::lookUpCurrencyName(const std::string& code) {
  // One object serves every instance, which works because its locale is fixed to English and
  // doesn't depend on locales_.
  static val names = [] {
    val options = val::object();
    options.set("type", "currency");
    return intl("DisplayNames").new_(val("en"), options);
  }();
  // By default DisplayNames gives a well-formed code back when it knows no name for it, so a
  // result equal to the code means there was no name.
  const val name = names.call<val>("of", code);
  if (!name.isString()) return std::nullopt;
  return name.as<std::string>();
}

// Fills two lists in step: the same index in standard and narrow belongs to the same locale, first
// the user's, then "en", then "en-001". For CAD in "en" the standard symbol is CA$ and the narrow
// one $.
[[clang::minsize]] CurrencySymbols IntlLocaleService::lookUpCurrencySymbols(const std::string& code) {
  const auto symbol = [&code](const val& locales, const char* display) -> std::string {
    val options = val::object();
    options.set("style", "currency");
    options.set("currency", code);
    options.set("currencyDisplay", display);
    const val parts = intl("NumberFormat").new_(locales, options).call<val>("formatToParts", 1);
    const int count = parts["length"].as<int>();
    for (int i = 0; i < count; ++i) {
      // The symbol stands before or after the number depending on the locale, so its part is found
      // by type and not by position.
      if (parts[i]["type"].as<std::string>() == "currency") return parts[i]["value"].as<std::string>();
    }
    return {};
  };
  CurrencySymbols symbols;
  for (const val& locales : {locales_, val("en"), val("en-001")}) {
    symbols.standard.push_back(symbol(locales, "symbol"));
    symbols.narrow.push_back(symbol(locales, "narrowSymbol"));
  }
  return symbols;
}

// The helper gives null for a tag it can't parse and an empty text for one without a likely
// region; the first becomes an Error, the second an empty optional. "en" is filled out to
// "en-Latn-US" and gives "US".
[[clang::minsize]] Result<std::optional<std::string>> IntlLocaleService::likelyRegion(std::string_view tag) {
  if (tag.empty()) return Error{"unparsable language tag"};
  const val region = jsHelpers().call<val>("likelyRegion", std::string(tag));
  if (!region.isString()) return Error{"unparsable language tag"};
  std::string text = region.as<std::string>();
  if (text.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(text));
}

std::string IntlLocaleService::platformFormatDecimal(std::string_view numeral, int minFraction, int maxFraction) {
  return platformFormatDecimalValue(numeral, minFraction, maxFraction).as<std::string>();
}

// Intl is called only when writtenDecimal gives no text, which spares most of the crossing for the
// amounts it can write itself.
val IntlLocaleService::formatDecimalValue(std::string_view numeral, int minFraction, int maxFraction) {
  if (auto written = writtenDecimal(numeral, minFraction, maxFraction)) return jsText(*written);
  return platformFormatDecimalValue(numeral, minFraction, maxFraction);
}

val IntlLocaleService::platformFormatDecimalValue(std::string_view numeral, int minFraction, int maxFraction) {
  // One formatter is kept for each pair of limits. With (2, 2) in English, "1.5" becomes 1.50 and
  // "2.345" becomes 2.35, as halfExpand rounds a tie away from zero. The minimum must not exceed
  // the maximum, or NumberFormat throws.
  const auto key = std::make_pair(minFraction, maxFraction);
  auto it = fractionFormatters_.find(key);
  if (it == fractionFormatters_.end()) {
    val options = val::object();
    options.set("minimumFractionDigits", minFraction);
    options.set("maximumFractionDigits", maxFraction);
    options.set("roundingMode", "halfExpand");
    it = fractionFormatters_.emplace(key, intl("NumberFormat").new_(locales_, options)).first;
  }
  // A string is formatted as the exact decimal it spells, never through a double.
  return it->second.call<val>("format", std::string(numeral));
}

[[clang::minsize]] std::optional<std::string> IntlLocaleService::decimalSeparator() {
  // The separator is read once from a number formatted in these locales, and later calls use the
  // kept answer.
  if (!decimalSeparator_) {
    const val part = jsHelpers().call<val>("decimalSeparator", intl("NumberFormat").new_(locales_));
    decimalSeparator_ = part.isString() ? std::optional<std::string>(part.as<std::string>()) : std::nullopt;
  }
  return *decimalSeparator_;
}

// Keeps one formatter for each digit limit. With a limit of 3 in English, 1234.5 becomes 1,230:
// the limit counts from the first nonzero digit, not from the decimal point.
std::string IntlLocaleService::formatSignificant(double value, int maxSignificant) {
  auto it = significantFormatters_.find(maxSignificant);
  if (it == significantFormatters_.end()) {
    val options = val::object();
    options.set("maximumSignificantDigits", maxSignificant);
    options.set("roundingMode", "halfExpand");
    it = significantFormatters_.emplace(maxSignificant, intl("NumberFormat").new_(locales_, options)).first;
  }
  return it->second.call<std::string>("format", value);
}

std::string IntlLocaleService::relativeTime(int count, RelativeUnit unit) {
  // The status line asks on every key press, nearly always for the same age.
  const auto key = std::make_pair(count, unit);
  if (auto it = relativeTimes_.find(key); it != relativeTimes_.end()) return it->second;
  // Ages keep changing while the page is open, so the map is emptied before a 65th entry could go
  // in. Callers hold copies of the texts, so clearing it takes nothing from them.
  if (relativeTimes_.size() >= 64) relativeTimes_.clear();
  std::string text = formatRelativeTime(count, unit);
  relativeTimes_.emplace(key, text);
  return text;
}

[[clang::minsize]] std::string IntlLocaleService::formatRelativeTime(int count, RelativeUnit unit) {
  if (!relative_) {
    val options = val::object();
    // With "auto" Intl may use a word for a count: -1 day is "yesterday", while -5 minutes is "5
    // minutes ago". Negative counts lie in the past.
    options.set("numeric", "auto");
    relative_ = intl("RelativeTimeFormat").new_(val("en"), options);
  }
  const char* name = "minute";
  switch (unit) {
    case RelativeUnit::Minute: name = "minute"; break;
    case RelativeUnit::Hour: name = "hour"; break;
    case RelativeUnit::Day: name = "day"; break;
  }
  return relative_->call<std::string>("format", count, std::string(name));
}

// Fills the slot on first use and returns a reference into it. The kind is read only while the
// slot is empty, so a slot must be given the same kind each time; a kind other than the two named
// ones means hour and minute.
[[clang::minsize]] val& IntlLocaleService::dateFormat(std::optional<val>& slot, const char* kind) {
  if (!slot) {
    val options = val::object();
    const std::string_view k = kind;
    if (k == "weekdayDayMonth") {
      options.set("weekday", "short");
      options.set("day", "numeric");
      options.set("month", "short");
    } else if (k == "dayMonthYear") {
      options.set("day", "numeric");
      options.set("month", "short");
      options.set("year", "numeric");
    } else {
      options.set("hour", "numeric");
      options.set("minute", "2-digit");
    }
    slot = intl("DateTimeFormat").new_(locales_, options);
  }
  return *slot;
}

[[clang::minsize]] std::string IntlLocaleService::formatDate(std::int64_t ms, DateFields fields) {
  val* format = nullptr;
  switch (fields) {
    case DateFields::WeekdayDayMonth: format = &dateFormat(weekdayDayMonth_, "weekdayDayMonth"); break;
    case DateFields::DayMonthYear: format = &dateFormat(dayMonthYear_, "dayMonthYear"); break;
  }
  // The time crosses as a double, which is the number type JavaScript dates take and holds whole
  // milliseconds exactly throughout their range. With no timeZone option the day is the one in the
  // user's own zone, as in localDay().
  return format->call<std::string>("format", static_cast<double>(ms));
}

[[clang::minsize]] std::string IntlLocaleService::formatTime(std::int64_t ms) {
  return dateFormat(hourMinute_, "hourMinute").call<std::string>("format", static_cast<double>(ms));
}

[[clang::minsize]] LocalDay IntlLocaleService::localDay(std::int64_t ms) {
  const val day = jsHelpers().call<val>("localDay", static_cast<double>(ms));
  // The helper's array holds year, month from 1, day of the month and the time of local midnight.
  // The last is read as a double because milliseconds since 1970 don't fit an int.
  return LocalDay{day[0].as<int>(), day[1].as<int>(), day[2].as<int>(), static_cast<std::int64_t>(day[3].as<double>())};
}

}  // namespace cambrel::web
