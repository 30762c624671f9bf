/*
 * Turns the application state into one JSON text and reads such a text back. Writing appends the
 * text by hand and reuses the pieces for rates, adjustments and history while the state still
 * points to the same tables. Reading parses the whole text first, then passes each field through
 * its own reader, which returns nothing for a value it cannot use; the merge lays what remains
 * over the defaults. One bad field therefore costs only itself, and the outcome and backup flag
 * tell the caller how the record as a whole was taken.
 */
#include "state/persistence.h"

#include "rates/numbers.h"
#include "state/history.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// JSON.stringify writes NaN and the infinities as null.
void appendNumber(std::string& out, double x) { out += std::isfinite(x) ? shortestNumeral(x) : "null"; }

void appendBool(std::string& out, bool b) { out += b ? "true" : "false"; }

// The source and its address are left out when absent, not written as null. A document without a
// rates table still writes an empty "rates" object, so the member is there in either case.
void appendRates(std::string& out, const RatesDocument& document) {
  out += "{\"base\":";
  appendJsonString(out, document.base);
  out += ",\"updatedAt\":";
  appendJsonString(out, document.updatedAt);
  if (document.source) {
    out += ",\"source\":";
    appendJsonString(out, *document.source);
  }
  if (document.sourceUrl) {
    out += ",\"sourceUrl\":";
    appendJsonString(out, *document.sourceUrl);
  }
  out += ",\"rates\":{";
  if (document.rates) {
    bool first = true;
    for (const auto& entry : document.rates->entries()) {
      if (!first) out += ',';
      first = false;
      appendJsonString(out, entry.code);
      out += ':';
      appendNumber(out, entry.rate);
    }
  }
  out += "}}";
}

// Each case opens the object and the line after the switch closes it, so a new kind must write its
// own opening brace. "flipped" appears only when true: an own rate of 1.4 USD gives
// {"kind":"rate","per":"USD","value":1.4}.
void appendAdjustment(std::string& out, const Adjustment& adjustment) {
  switch (adjustment.kind) {
    case AdjustmentKind::Fee:
      out += "{\"kind\":\"fee\",\"percent\":";
      appendNumber(out, adjustment.percent);
      break;
    case AdjustmentKind::Rate:
      out += "{\"kind\":\"rate\",\"per\":";
      appendJsonString(out, adjustment.per);
      out += ",\"value\":";
      appendNumber(out, adjustment.value);
      if (adjustment.flipped) out += ",\"flipped\":true";
      break;
  }
  out += '}';
}

void appendAdjustments(std::string& out, const AdjustmentMap& adjustments) {
  out += '{';
  bool first = true;
  for (const auto& [code, adjustment] : adjustments) {
    if (!first) out += ',';
    first = false;
    appendJsonString(out, code);
    out += ':';
    appendAdjustment(out, adjustment);
  }
  out += '}';
}

// Amounts are written as JSON strings, not numbers, so that their decimal digits are not passed
// through a double; readHistoryEntry accepts them only in that form.
void appendHistory(std::string& out, const std::vector<HistoryEntry>& history) {
  out += '[';
  bool first = true;
  for (const HistoryEntry& entry : history) {
    if (!first) out += ',';
    first = false;
    out += "{\"id\":";
    appendJsonString(out, entry.id);
    out += ",\"at\":";
    out += std::to_string(entry.at);
    out += ",\"active\":";
    appendJsonString(out, entry.active);
    out += ",\"expr\":";
    appendJsonString(out, entry.expr);
    out += ",\"values\":{";
    bool firstValue = true;
    for (const auto& [code, amount] : entry.values) {
      if (!firstValue) out += ',';
      firstValue = false;
      appendJsonString(out, code);
      out += ':';
      appendJsonString(out, amount);
    }
    out += "}}";
  }
  out += ']';
}

// Returns the kept text while the field is the same object, comparing pointers and not contents. A
// table must therefore be replaced, not changed in place, or the old text would be written again.
// The key shares ownership of the table, so its address cannot be reused by a new one while it is
// held. Every writer produces at least a pair of brackets, so an empty text means nothing has been
// written yet.
template <class T, class Write>
const std::string& cached(std::shared_ptr<const void>& key, std::string& text, const std::shared_ptr<const T>& field,
                          Write write) {
  if (key != field || text.empty()) {
    text.clear();
    write(text);
    key = field;
  }
  return text;
}

// --- reading ---------------------------------------------------------------------------------

// Milliseconds as the page would keep them: any finite number, fractions dropped.
std::optional<std::int64_t> readTime(const Json& value) {
  // The library also calls unsigned numbers integers, and its parser stores whole numbers without
  // a minus sign as unsigned. They go to the next branch, where the upper limit is checked before
  // the cast.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double x = value.get<double>();
  // Far beyond any date, and beyond what an int64 holds.
  if (!std::isfinite(x) || std::abs(x) > 9e18) return std::nullopt;
  // Rounds towards negative infinity, so 1.5 becomes 1 and -1.5 becomes -2.
  return static_cast<std::int64_t>(std::floor(x));
}

std::optional<std::string> readCode(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& code = value.get_ref<const std::string&>();
  if (!isCurrencyCode(code)) return std::nullopt;
  return code;
}

std::optional<std::string> readExpression(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!isExpressionText(text)) return std::nullopt;
  return text;
}

// Keeps the valid codes in saved order, each at its first place: ["USD","EUR","USD",5] gives USD,
// EUR. Null tells the merge to keep the default list, and it is also the answer when no code
// survives, so an empty list is never returned.
CurrencyList readCurrencies(const Json& value) {
  if (!value.is_array()) return nullptr;
  auto list = std::make_shared<std::vector<std::string>>();
  for (const Json& item : value) {
    auto code = readCode(item);
    if (!code) continue;
    if (std::find(list->begin(), list->end(), *code) != list->end()) continue;
    list->push_back(std::move(*code));
  }
  if (list->empty()) return nullptr;
  return list;
}

// Unlike the currency list, an empty result is a valid one here: "{}" means the user has no
// adjustments and replaces the default table. Null is returned only for a value that is not an
// object.
AdjustmentsTable readAdjustments(const Json& value) {
  if (!value.is_object()) return nullptr;
  auto map = std::make_shared<AdjustmentMap>();
  for (const auto& [code, item] : value.items()) {
    if (!isCurrencyCode(code)) continue;
    auto adjustment = adjustmentFromJson(item);
    // "1e999" reads as infinity, which no saved record could carry back.
    if (!adjustment || !std::isfinite(adjustment->percent) || !std::isfinite(adjustment->value)) continue;
    // Removing the code first makes the later entry win if one is already in the map.
    map->erase(code);
    map->insert({code, std::move(*adjustment)});
  }
  return map;
}

// All five members must be present and usable, or the whole entry is dropped. Inside "values" the
// rule is milder: an amount that cannot be used is skipped and the entry stays, even if no amounts
// are left.
std::optional<HistoryEntry> readHistoryEntry(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  // The pointers returned point into the parsed value, which has to outlive them.
  const auto member = [&](const char* name) -> const Json* {
    auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
  };
  const Json* id = member("id");
  const Json* at = member("at");
  const Json* active = member("active");
  const Json* expr = member("expr");
  const Json* values = member("values");
  if (!id || !at || !active || !expr || !values || !id->is_string() || !values->is_object()) return std::nullopt;
  auto time = readTime(*at);
  auto code = readCode(*active);
  auto text = readExpression(*expr);
  if (!time || !code || !text) return std::nullopt;
  HistoryEntry entry{id->get<std::string>(), *time, std::move(*code), std::move(*text), {}};
  for (const auto& [listed, amount] : values->items()) {
    // An amount is plain decimal text; anything else could not be shown.
    if (!isCurrencyCode(listed) || !amount.is_string()) continue;
    const auto& numeral = amount.get_ref<const std::string&>();
    // The exponent is looked for separately, so that "1e5" is refused even though it denotes a
    // number.
    if (!Decimal::fromText(numeral) || numeral.find_first_of("eE") != std::string::npos) continue;
    // The first amount for a code stays.
    if (entry.valueFor(listed) != nullptr) continue;
    entry.values.emplace_back(listed, numeral);
  }
  return entry;
}

HistoryList readHistory(const Json& value) {
  if (!value.is_array()) return nullptr;
  auto list = std::make_shared<std::vector<HistoryEntry>>();
  for (const Json& item : value) {
    // The limit counts accepted entries, so unusable ones take no room, and the entries nearest
    // the start of the saved array are the ones kept.
    if (list->size() == kHistoryLimit) break;
    if (auto entry = readHistoryEntry(item)) list->push_back(std::move(*entry));
  }
  return list;
}

std::optional<bool> readBool(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

// A shallow merge: each field present and of its form replaces the default whole.
AppState merge(const Json& saved, const AppState& defaults) {
  AppState state = defaults;
  const auto field = [&](const char* name) -> const Json* {
    auto it = saved.find(name);
    return it == saved.end() ? nullptr : &*it;
  };
  if (const Json* v = field("currencies")) {
    if (auto list = readCurrencies(*v)) state.currencies = std::move(list);
  }
  if (const Json* v = field("active")) {
    if (auto code = readCode(*v)) state.active = std::move(*code);
  }
  if (const Json* v = field("expr")) {
    if (auto text = readExpression(*v)) state.expr = std::move(*text);
  }
  if (const Json* v = field("rates")) {
    if (auto document = ratesDocumentFromJson(*v)) state.rates = std::make_shared<const RatesDocument>(std::move(*document));
  }
  if (const Json* v = field("lastChecked")) {
    if (auto time = readTime(*v)) state.lastChecked = *time;
  }
  // A value that is not a boolean leaves the default standing; the other two switches below work
  // the same way.
  if (const Json* v = field("keypadOpen")) state.keypadOpen = readBool(*v).value_or(state.keypadOpen);
  if (const Json* v = field("adjustments")) {
    if (auto map = readAdjustments(*v)) state.adjustments = std::move(map);
  }
  if (const Json* v = field("history")) {
    if (auto list = readHistory(*v)) state.history = std::move(list);
  }
  if (const Json* v = field("keepHistory")) state.keepHistory = readBool(*v).value_or(state.keepHistory);
  if (const Json* v = field("haptics")) state.haptics = readBool(*v).value_or(state.haptics);

  // The active currency is always listed; a saved one from another list does not come along.
  const auto& list = *state.currencies;
  // Runs after both fields are merged, since either may have fallen back to its default. With the
  // list USD, JPY and a saved active EUR, USD becomes active. Taking the front needs a list that
  // is not empty: readCurrencies never gives one, so the defaults must list at least one code.
  if (std::find(list.begin(), list.end(), state.active) == list.end()) state.active = list.front();
  return state;
}

// The values that JavaScript treats as false: null, false, zero and the empty string. Arrays and
// objects count as something even when empty.
bool isNothing(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return false;
}

}  // namespace

// Bytes from 0x80 up are copied as they are, so UTF-8 text stays UTF-8 and is not checked here.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += "0123456789abcdef"[(c >> 4) & 0xF];
          out += "0123456789abcdef"[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The currencies, rates, adjustments and history of the state must be set, as they are
// dereferenced without a check.
std::string StateWriter::write(const AppState& state) {
  std::string out;
  // The last record's size is a good guess for the next one, so the text seldom has to grow while
  // it is built.
  out.reserve(lastSize_ + 64);
  out += "{\"state\":{\"currencies\":[";
  bool first = true;
  for (const std::string& code : *state.currencies) {
    if (!first) out += ',';
    first = false;
    appendJsonString(out, code);
  }
  out += "],\"active\":";
  appendJsonString(out, state.active);
  out += ",\"expr\":";
  appendJsonString(out, state.expr);
  out += ",\"rates\":";
  out += cached(rates_.key, rates_.text, state.rates, [&](std::string& text) { appendRates(text, *state.rates); });
  out += ",\"lastChecked\":";
  out += std::to_string(state.lastChecked);
  out += ",\"keypadOpen\":";
  appendBool(out, state.keypadOpen);
  out += ",\"adjustments\":";
  out += cached(adjustments_.key, adjustments_.text, state.adjustments,
                [&](std::string& text) { appendAdjustments(text, *state.adjustments); });
  out += ",\"history\":";
  out += cached(history_.key, history_.text, state.history,
                [&](std::string& text) { appendHistory(text, *state.history); });
  out += ",\"keepHistory\":";
  appendBool(out, state.keepHistory);
  out += ",\"haptics\":";
  appendBool(out, state.haptics);
  // This number has to equal kStateVersion, or readRecord would refuse the record as one of
  // another version.
  out += "},\"version\":1}";
  lastSize_ = out.size();
  return out;
}

RestoredRecord readRecord(const std::optional<std::string>& text, const AppState& defaults) {
  RestoredRecord record;
  record.state = defaults;
  if (text) {
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    const Json parsed = Json::parse(text->begin(), text->end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
      record.outcome = RestoreOutcome::Unreadable;
      // An empty text is unreadable too, but holds nothing worth backing up. This path returns
      // before the line that sets the fresh flag, so that flag stays as the defaults have it.
      record.keepBackup = !text->empty();
      return record;
    }
    // A parsed null, false, 0 or "" is handled like a missing text: defaults, no backup, and the
    // outcome as the record was created with.
    if (!isNothing(parsed)) {
      auto version = parsed.is_object() ? parsed.find("version") : parsed.end();
      auto saved = parsed.is_object() ? parsed.find("state") : parsed.end();
      // The number is compared as a double, so 1 and 1.0 are the same version. A version that is
      // missing or not a number does not stop the restore; the "state" member then decides.
      if (version != parsed.end() && version->is_number() && version->get<double>() != kStateVersion) {
        record.outcome = RestoreOutcome::OtherVersion;
        record.keepBackup = true;
      } else if (saved != parsed.end() && saved->is_object()) {
        record.outcome = RestoreOutcome::Restored;
        record.state = merge(*saved, defaults);
      } else {
        // Valid JSON without a "state" object, such as [1,2], leaves the defaults in use, and the
        // text is kept as a backup.
        record.keepBackup = true;
      }
    }
  }
  record.state.fresh = true;
  return record;
}

}  // namespace cambrel
