#include "state/saved_record.h"

#include "engine/keypad.h"
#include "rates/json_input.h"
#include "state/history.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// Milliseconds as the page would keep them: any finite number, fractions dropped.
std::optional<std::int64_t> readTime(const Json& value) {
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
  return static_cast<std::int64_t>(std::floor(x));
}

std::optional<std::string> readCode(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& code = value.get_ref<const std::string&>();
  if (!isCurrencyCode(code)) return std::nullopt;
  return code;
}

// What the keypad can type, or a plain amount as setActive and "=" leave it (an own rate may make it
// hundreds of digits long). Anything longer only came from outside, and a product of a few numbers
// of thousands of digits each would hold the start for seconds.
bool withinExpressionBounds(std::string_view text) {
  if (text.size() <= kLongestTypedExpression) return true;
  return text.size() <= kMaxAmountText && !hasOperator(text);
}

std::optional<std::string> readExpression(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!isExpressionText(text) || !withinExpressionBounds(text)) return std::nullopt;
  return text;
}

CurrencyList readCurrencies(const Json& value) {
  if (!value.is_array()) return nullptr;
  auto list = std::make_shared<std::vector<std::string>>();
  std::unordered_set<std::string_view> seen;
  for (const Json& item : value) {
    if (list->size() == kMaxRecordEntries) break;
    auto code = readCode(item);
    // The views point into the parsed value, which outlives the set.
    if (!code || !seen.insert(item.get_ref<const std::string&>()).second) continue;
    list->push_back(std::move(*code));
  }
  if (list->empty()) return nullptr;
  return list;
}

AdjustmentsTable readAdjustments(const Json& value) {
  if (!value.is_object()) return nullptr;
  auto map = std::make_shared<AdjustmentMap>();
  // Member names are distinct once parsed, so each goes straight to the end.
  for (const auto& [code, item] : value.items()) {
    if (map->size() == kMaxRecordEntries) break;
    if (!isCurrencyCode(code)) continue;
    auto adjustment = adjustmentFromJson(item);
    // "1e999" reads as infinity, which no saved record could carry back.
    if (!adjustment || !std::isfinite(adjustment->percent) || !std::isfinite(adjustment->value)) continue;
    map->insert({code, std::move(*adjustment)});
  }
  return map;
}

std::optional<HistoryEntry> readHistoryEntry(const Json& value) {
  if (!value.is_object()) return std::nullopt;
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
    if (entry.values.size() == kMaxRecordEntries) break;
    // An amount is plain decimal text; anything else could not be shown. Names are distinct once parsed.
    if (!isCurrencyCode(listed) || !amount.is_string()) continue;
    const auto& numeral = amount.get_ref<const std::string&>();
    if (numeral.size() > kMaxAmountText || numeral.find_first_of("eE") != std::string::npos) continue;
    if (!Decimal::fromText(numeral)) continue;
    entry.values.emplace_back(listed, numeral);
  }
  return entry;
}

HistoryList readHistory(const Json& value) {
  if (!value.is_array()) return nullptr;
  auto list = std::make_shared<std::vector<HistoryEntry>>();
  for (const Json& item : value) {
    if (list->size() == kHistoryLimit) break;
    if (auto entry = readHistoryEntry(item)) list->push_back(std::move(*entry));
  }
  return list;
}

std::optional<bool> readBool(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

// A shallow merge: each field present and of its form replaces the default whole; `restored` counts them.
AppState merge(const Json& saved, const AppState& defaults, int& restored) {
  AppState state = defaults;
  const auto field = [&](const char* name) -> const Json* {
    auto it = saved.find(name);
    return it == saved.end() ? nullptr : &*it;
  };
  const auto took = [&restored](bool taken) {
    restored += taken ? 1 : 0;
    return taken;
  };
  if (const Json* v = field("currencies")) {
    if (auto list = readCurrencies(*v); took(list != nullptr)) state.currencies = std::move(list);
  }
  if (const Json* v = field("active")) {
    if (auto code = readCode(*v); took(code.has_value())) state.active = std::move(*code);
  }
  if (const Json* v = field("expr")) {
    if (auto text = readExpression(*v); took(text.has_value())) state.expr = std::move(*text);
  }
  if (const Json* v = field("rates")) {
    if (auto document = ratesDocumentFromJson(*v); took(document.has_value())) state.rates = std::make_shared<const RatesDocument>(std::move(*document));
  }
  if (const Json* v = field("lastChecked")) {
    if (auto time = readTime(*v); took(time.has_value())) state.lastChecked = *time;
  }
  if (const Json* v = field("keypadOpen")) {
    if (auto on = readBool(*v); took(on.has_value())) state.keypadOpen = *on;
  }
  if (const Json* v = field("adjustments")) {
    if (auto map = readAdjustments(*v); took(map != nullptr)) state.adjustments = std::move(map);
  }
  if (const Json* v = field("history")) {
    if (auto list = readHistory(*v); took(list != nullptr)) state.history = std::move(list);
  }
  if (const Json* v = field("keepHistory")) {
    if (auto on = readBool(*v); took(on.has_value())) state.keepHistory = *on;
  }
  if (const Json* v = field("haptics")) {
    if (auto on = readBool(*v); took(on.has_value())) state.haptics = *on;
  }

  // The active currency is always listed; a saved one from another list does not come along.
  const auto& list = *state.currencies;
  if (std::find(list.begin(), list.end(), state.active) == list.end()) state.active = list.front();
  return state;
}

bool isNothing(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return false;
}

}  // namespace

RestoredRecord readRecord(const std::optional<std::string>& text, const AppState& defaults) {
  RestoredRecord record;
  record.state = defaults;
  if (text) {
    // Too large or too deep counts as unreadable: the defaults, and the text kept as the backup.
    const auto read = parseJsonInput(*text, {kMaxRecordBytes});
    if (!read) {
      record.outcome = RestoreOutcome::Unreadable;
      record.keepBackup = !text->empty();
      return record;
    }
    const Json& parsed = *read;
    if (!isNothing(parsed)) {
      auto version = parsed.is_object() ? parsed.find("version") : parsed.end();
      auto saved = parsed.is_object() ? parsed.find("state") : parsed.end();
      if (version != parsed.end() && version->is_number() && version->get<double>() != kStateVersion) {
        record.outcome = RestoreOutcome::OtherVersion;
        record.keepBackup = true;
      } else if (saved != parsed.end() && saved->is_object()) {
        record.outcome = RestoreOutcome::Restored;
        record.state = merge(*saved, defaults, record.restored);
      } else {
        record.keepBackup = true;
      }
    }
  }
  record.state.fresh = true;
  return record;
}

}  // namespace cambrel
