// JavaScript names for rates, conversion, catalogue, adjustments and formatting. Amounts cross as
// plain decimal text, rates tables as plain objects (code → number), missing values as null. The
// formatting functions use the module's locale: the page's default, or the one setLocale chose.
#include "rates/adjustments.h"
#include "rates/built_in_rates.h"
#include "rates/catalogue.h"
#include "rates/conversion.h"
#include "rates/fetch_rates.h"
#include "rates/formatting.h"
#include "rates/numbers.h"
#include "rates/rates_document.h"
#include "rates/rates_endpoint.h"
#include "state/main_screen.h"
#include "web/js_values.h"
#include "web/text_crossing.h"
#include "web/web_services.h"

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <memory>

// The texts joined by U+001F as a JavaScript array, in one call into JavaScript: a text and then
// embind's method call on it take two, the second reading the method's name from memory each time.
EM_JS(emscripten::EM_VAL, cambrel_split_texts, (const char* start, std::size_t length), {
  return Emval.toHandle(cambrelReadText(start, length).split(String.fromCharCode(31)));
});

namespace cambrel::web {
namespace {

using emscripten::val;
using Json = nlohmann::ordered_json;

// Returns the pointer itself by reference, so that locale() can fill it on first use and
// setLocale() can replace it.
std::unique_ptr<IntlLocaleService>& currentLocale() {
  static std::unique_ptr<IntlLocaleService> locale;
  return locale;
}

// Creates the default locale on the first call that needs one. The reference dies when setLocale()
// replaces the service, so take it afresh for each use and don't store it.
IntlLocaleService& locale() {
  auto& current = currentLocale();
  if (!current) current = std::make_unique<IntlLocaleService>();
  return *current;
}

// Formatters are built per locale; switching drops the old ones.
void setLocale(const std::string& tag) { currentLocale() = std::make_unique<IntlLocaleService>(tag); }

std::string languageTag() { return locale().languageTag(); }

// Crosses as one JSON text parsed by JavaScript, not value by value. JSON has no NaN or infinity,
// so dump() writes such a number as null.
val toJs(const Json& value) { return val::global("JSON").call<val>("parse", value.dump()); }

// Entries whose value is not a number are skipped, and anything but an object gives an empty
// table: {"USD": 1, "EUR": "x"} keeps USD alone.
RatesMap ratesFromJson(const Json& object) {
  std::vector<std::pair<std::string, double>> pairs;
  if (object.is_object()) {
    for (const auto& [code, rate] : object.items()) {
      if (rate.is_number()) pairs.emplace_back(code, rate.get<double>());
    }
  }
  return RatesMap(pairs);
}

// Tables are never changed in place, so the last few objects seen are recognised by identity and
// a key press that formats every listed currency reads the table once.
const RatesMap& tableOf(const val& rates) {
  // The slot holds a handle to the JavaScript object, which keeps it from being collected while
  // its table is cached.
  struct Slot {
    val object = val::undefined();
    std::shared_ptr<const RatesMap> table;
  };
  static std::array<Slot, 4> slots;
  // Slots are refilled in turn, however recently they were used: after four different objects, the
  // fifth overwrites the first.
  static std::size_t next = 0;
  for (const Slot& slot : slots) {
    // The table is tested first because an unused slot holds undefined, which would otherwise
    // match an undefined argument and dereference a null table.
    if (slot.table && slot.object.strictlyEquals(rates)) return *slot.table;
  }
  Slot& slot = slots[next];
  next = (next + 1) % slots.size();
  slot.object = rates;
  // An object that can't be read as JSON becomes a null Json and so an empty table, which is
  // cached like any other. The returned reference lasts until this slot is refilled; a caller that
  // keeps the table longer needs its own copy.
  slot.table = std::make_shared<const RatesMap>(ratesFromJson(jsonOf(rates).value_or(Json())));
  return *slot.table;
}

std::optional<Decimal> amountOf(const std::string& text) { return Decimal::fromText(text); }

val builtInRatesJs() {
  // Built once and shared by all callers, hence the freezing: a write by one would show up for the
  // others. Object.freeze is shallow, so the nested rates are frozen separately. The constant
  // identity also lets tableOf() recognise the rates object.
  static val document = [] {
    val doc = jsValue(*builtInRates());
    val::global("Object").call<void>("freeze", doc["rates"]);
    val::global("Object").call<void>("freeze", doc);
    return doc;
  }();
  return document;
}

// Null stands for both failures: an amount that isn't a decimal number and a pair that convert()
// can't convert with this table.
val convertJs(const std::string& amount, const std::string& from, const std::string& to, const val& rates) {
  const auto value = amountOf(amount);
  if (!value) return val::null();
  const auto converted = convert(*value, from, to, tableOf(rates));
  return converted ? jsText(converted->toFixed()) : val::null();
}

int fractionDigitsJs(const std::string& code) { return fractionDigits(code, locale()); }

val toStoredAmountJs(const std::string& amount, const std::string& code) {
  const auto value = amountOf(amount);
  return value ? val(toStoredAmount(*value, code, locale())) : val::null();
}

val formatAmountJs(const std::string& amount, const std::string& code) {
  const auto value = amountOf(amount);
  if (!value) return val::null();
  // The digits are settled first, with the numeral and its fraction limits in one result, and the
  // locale then only writes them out.
  const AmountDigits digits = amountDigits(*value, code, locale());
  return locale().formatDecimalValue(digits.numeral, digits.minFraction, digits.maxFraction);
}

std::string formatExpressionJs(const std::string& expression) { return formatExpression(expression, locale()); }

val relativeAgeJs(const std::string& updatedAt, double nowMs) {
  // JavaScript numbers arrive as double; the cast drops any fraction of a millisecond, so 1000.7
  // becomes 1000.
  return textOrNull(relativeAge(updatedAt, static_cast<std::int64_t>(nowMs), locale()));
}

std::string formatRateJs(double x) { return formatRate(x, locale()); }
std::string localeSeparatorsJs() { return localeSeparators(locale()); }

// Reads leniently: an entry that adjustmentFromJson() refuses is left out and the rest still
// apply, and a value that isn't an object means no adjustments.
AdjustmentMap adjustmentsOf(const val& adjustments) {
  AdjustmentMap out;
  const auto json = jsonOf(adjustments);
  if (!json || !json->is_object()) return out;
  for (const auto& [code, value] : json->items()) {
    if (auto adjustment = adjustmentFromJson(value)) out.emplace(code, std::move(*adjustment));
  }
  return out;
}

val effectiveRatesJs(const val& rates, const val& adjustments) {
  return toJs(fieldsJson(effectiveRates(tableOf(rates), adjustmentsOf(adjustments))));
}

// No adjustment, an unreadable one and one without a badge all give null, so the page has a single
// case to handle.
val adjustmentBadgeJs(const val& adjustment) {
  if (adjustment.isNull() || adjustment.isUndefined()) return val::null();
  const auto json = jsonOf(adjustment);
  const auto parsed = json ? adjustmentFromJson(*json) : std::nullopt;
  return parsed ? textOrNull(adjustmentBadge(&*parsed)) : val::null();
}

val selectableCurrenciesJs(const val& rates) {
  Json out = Json::array();
  for (const auto& entry : selectableCurrencies(tableOf(rates), locale())) {
    out.push_back(Json{{"code", entry.code}, {"name", entry.name}});
  }
  return toJs(out);
}

std::string currencyNameJs(const std::string& code) { return currencyName(code, locale()); }
val flagForJs(const std::string& code) { return textOrNull(flagFor(code)); }

val localCurrencyJs(const val& rates, const val& tag) {
  const RatesMap& table = tableOf(rates);
  // Without a string tag the overload that relies on the module's own locale is used, so null and
  // undefined both mean the current locale.
  return textOrNull(tag.isString() ? localCurrency(table, tag.as<std::string>(), locale()) : localCurrency(table, locale()));
}

val defaultCurrenciesJs(const val& rates, const val& tag) {
  const RatesMap& table = tableOf(rates);
  const auto codes = tag.isString() ? defaultCurrencies(table, tag.as<std::string>(), locale()) : defaultCurrencies(table, locale());
  return toJs(Json(codes));
}

bool isValidRatesJs(const val& value) {
  const auto json = jsonOf(value);
  // A value that can't be read as JSON counts as invalid and raises no error.
  return json && isValidRates(*json);
}

double parseTypedNumberJs(const std::string& text) { return parseTypedNumber(text); }
std::string toSixSignificantJs(double x) { return toSixSignificant(x); }

// The relay's answer through fetch, for the page's own checks and the loopback test.
void fetchRatesJs(const std::string& url, const val& done) {
  // Static, so the client outlives this call: the callback may run after the function has
  // returned. For the same reason the callback holds its own copy of done.
  static FetchHttpClient http;
  fetchRates(http, url, [done](Result<RatesDocument> result) {
    val out = val::object();
    // The answer carries either value or error, never both, and done is called in both cases.
    if (result) {
      out.set("value", jsValue(*result));
    } else {
      out.set("error", result.error().message);
    }
    done(out);
  });
}

// The rows' amounts for one typed number as the main screen builds them, for the benchmark beside
// convert() and formatAmount(): the list and the table are read once, as the page's state keeps them
// in the core, and the amounts cross back as one text split in JavaScript, as the page's model does.
class RowAmountsJs {
 public:
  RowAmountsJs(const val& codes, const val& rates)
      : codes_(emscripten::vecFromJSArray<std::string>(codes)), table_(std::make_shared<const RatesMap>(tableOf(rates))) {}

  // What cambrel_row_amounts takes.
  std::uintptr_t address() { return reinterpret_cast<std::uintptr_t>(this); }

  val amounts(std::string_view typed, std::string_view active) const {
    constexpr char kSeparator = '\x1f';  // as cambrel_split_texts splits
    const RowAmounts rows(Decimal::fromText(typed), active, *table_, locale());
    std::string joined;
    for (std::size_t i = 0; i < codes_.size(); ++i) {
      if (i > 0) joined += kSeparator;
      joined += rows.of(codes_[i]);
    }
    if (std::count(joined.begin(), joined.end(), kSeparator) + 1 != static_cast<std::ptrdiff_t>(codes_.size())) {
      val out = val::array();
      for (std::size_t i = 0; i < codes_.size(); ++i) out.set(i, jsText(rows.of(codes_[i])));
      return out;
    }
    return val::take_ownership(cambrel_split_texts(joined.data(), joined.size()));
  }

 private:
  std::vector<std::string> codes_;
  std::shared_ptr<const RatesMap> table_;
};

std::string ratesEndpointJs() { return ratesEndpoint(); }

// The locale service itself, for the shared date and time tables.
std::string localeFormatDate(double ms, const std::string& fields) {
  // A name other than "weekdayDayMonth" selects day, month and year.
  const auto which = fields == "weekdayDayMonth" ? DateFields::WeekdayDayMonth : DateFields::DayMonthYear;
  return locale().formatDate(static_cast<std::int64_t>(ms), which);
}

std::string localeFormatTime(double ms) { return locale().formatTime(static_cast<std::int64_t>(ms)); }

val localeDay(double ms) {
  const LocalDay day = locale().localDay(static_cast<std::int64_t>(ms));
  return toJs(Json{{"year", day.year}, {"month", day.month}, {"day", day.day}, {"midnightMs", day.midnightMs}});
}

std::string localeRelativeTime(int count, const std::string& unit) {
  // A unit other than "hour" and "day" counts as minutes.
  const auto which = unit == "hour" ? RelativeUnit::Hour : unit == "day" ? RelativeUnit::Day : RelativeUnit::Minute;
  return locale().relativeTime(count, which);
}

val localeLikelyRegion(const std::string& tag) {
  const auto region = locale().likelyRegion(tag);
  // There are three outcomes: an error with its message, a region, or a null region when the
  // lookup worked but found none.
  if (!region.ok()) return toJs(Json{{"error", region.error().message}});
  return toJs(Json{{"region", region.value() ? Json(*region.value()) : Json()}});
}

val localeCurrencyDigits(const std::string& code) {
  const auto digits = locale().currencyDigits(code);
  return digits.ok() ? val(*digits) : val::null();
}

std::string localeFormatDecimal(const std::string& numeral, int minFraction, int maxFraction) {
  return locale().formatDecimal(numeral, minFraction, maxFraction);
}

bool localeWritesDecimals(int minFraction, int maxFraction) { return locale().writesDecimals(minFraction, maxFraction); }

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_rates) {
  using emscripten::function;
  emscripten::class_<RowAmountsJs>("RowAmounts")
      .constructor<const val&, const val&>()
      .function("address", &RowAmountsJs::address);
  function("builtInRates", &builtInRatesJs);
  function("convert", &convertJs);
  function("fractionDigits", &fractionDigitsJs);
  function("toStoredAmount", &toStoredAmountJs);
  function("formatAmount", &formatAmountJs);
  function("formatExpression", &formatExpressionJs);
  function("relativeAge", &relativeAgeJs);
  function("formatRate", &formatRateJs);
  function("localeSeparators", &localeSeparatorsJs);
  function("effectiveRates", &effectiveRatesJs);
  function("adjustmentBadge", &adjustmentBadgeJs);
  function("selectableCurrencies", &selectableCurrenciesJs);
  function("currencyName", &currencyNameJs);
  function("flagFor", &flagForJs);
  function("localCurrencyOf", &localCurrencyJs);
  function("defaultCurrenciesOf", &defaultCurrenciesJs);
  function("isValidRates", &isValidRatesJs);
  function("parseTypedNumber", &parseTypedNumberJs);
  function("toSixSignificant", &toSixSignificantJs);
  function("fetchRatesFrom", &fetchRatesJs);
  function("ratesEndpoint", &ratesEndpointJs);
  function("setLocale", &setLocale);
  function("languageTag", &languageTag);
  function("localeFormatDate", &localeFormatDate);
  function("localeFormatTime", &localeFormatTime);
  function("localeDay", &localeDay);
  function("localeRelativeTime", &localeRelativeTime);
  function("localeLikelyRegion", &localeLikelyRegion);
  function("localeCurrencyDigits", &localeCurrencyDigits);
  function("localeFormatDecimal", &localeFormatDecimal);
  function("localeWritesDecimals", &localeWritesDecimals);
}

}  // namespace cambrel::web

// The rows' amounts for the text typed in the active currency, given as two texts one after the
// other, by the module's exports like a key press (web/text_crossing.h).
extern "C" EMSCRIPTEN_KEEPALIVE void cambrel_row_amounts(void* rows, std::size_t typed, std::size_t active) {
  const std::string given(cambrel::web::givenText(typed + active));
  cambrel::web::handOver(static_cast<const cambrel::web::RowAmountsJs*>(rows)->amounts(
      std::string_view(given).substr(0, typed), std::string_view(given).substr(typed)));
}
