/*
 * Answers catalogue questions by trying the fixed tables first and falling back on a general rule:
 * the locale service for names, the first two letters for flags and regions. selectableCurrencies
 * filters through isSelectable and names each code with currencyName; defaultCurrencies puts the
 * result of localCurrency in front of a fixed list. The overloads without a tag pass on the locale
 * service's own language tag.
 */
#include "rates/catalogue.h"

#include <algorithm>

namespace cambrel {
namespace {

template <class Table>
bool contains(const Table& table, std::string_view code) {
  return std::find(table.begin(), table.end(), code) != table.end();
}

// An empty value still counts as found, which flagFor relies on to tell no flag from no override.
template <class Table>
std::optional<std::string_view> lookup(const Table& table, std::string_view code) {
  for (const auto& [key, value] : table) {
    if (key == code) return value;
  }
  return std::nullopt;
}

// ASCII only, so flag keys do not vary with the C locale as they could with std::tolower.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isSelectable(std::string_view code) { return !contains(retiredCurrencies, code) && !contains(commodityCodes, code); }

std::vector<CurrencyEntry> selectableCurrencies(const RatesMap& rates, LocaleService& locale) {
  std::vector<CurrencyEntry> out;
  for (const auto& entry : rates.entries()) {
    if (isSelectable(entry.code)) out.push_back(CurrencyEntry{entry.code, currencyName(entry.code, locale)});
  }
  std::sort(out.begin(), out.end(), [](const CurrencyEntry& a, const CurrencyEntry& b) { return a.code < b.code; });
  return out;
}

std::string currencyName(std::string_view code, LocaleService& locale) {
  if (auto name = lookup(currencyNameOverrides, code)) return std::string(*name);
  auto name = locale.currencyName(code);
  if (!name || name->empty()) return std::string(code);
  return *name;
}

std::optional<std::string> flagFor(std::string_view code) {
  if (auto key = lookup(flagKeyOverrides, code)) {
    if (key->empty()) return std::nullopt;
    return std::string(*key);
  }
  std::string key(code.substr(0, 2));
  for (char& c : key) c = lower(c);
  return key;
}

std::optional<std::string> localCurrency(const RatesMap& rates, std::string_view tag, LocaleService& locale) {
  auto region = locale.likelyRegion(tag);
  if (!region.ok() || !region.value()) return std::nullopt;
  const std::string& r = *region.value();
  // EUR is returned without looking at rates, and so are the overrides below.
  if (contains(euroRegions, r)) return std::string("EUR");
  if (auto code = lookup(regionCurrencyOverrides, r)) return std::string(*code);
  // Only a two-letter region can begin a code; "419" never matches.
  if (r.size() != 2) return std::nullopt;
  // The first selectable match wins, so table order decides. For region CH, CHF matches; if SVC is
  // the only SV code, region SV gives none.
  for (const auto& entry : rates.entries()) {
    if (entry.code.size() >= 2 && entry.code.compare(0, 2, r) == 0 && isSelectable(entry.code)) return entry.code;
  }
  return std::nullopt;
}

std::optional<std::string> localCurrency(const RatesMap& rates, LocaleService& locale) {
  return localCurrency(rates, locale.languageTag(), locale);
}

std::vector<std::string> defaultCurrencies(const RatesMap& rates, std::string_view tag, LocaleService& locale) {
  std::vector<std::string> out;
  if (auto local = localCurrency(rates, tag, locale)) out.push_back(*local);
  for (std::string_view code : {"USD", "EUR", "GBP", "JPY"}) {
    // A local CHF leaves room for USD, EUR and GBP, so JPY drops out; a local EUR gives EUR, USD,
    // GBP, JPY.
    if (out.size() >= 4) break;
    if (std::find(out.begin(), out.end(), code) == out.end()) out.emplace_back(code);
  }
  return out;
}

std::vector<std::string> defaultCurrencies(const RatesMap& rates, LocaleService& locale) {
  return defaultCurrencies(rates, locale.languageTag(), locale);
}

}  // namespace cambrel
