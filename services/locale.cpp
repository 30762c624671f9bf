#include "services/locale.h"

namespace cambrel {
namespace {

// Currency codes are three ASCII letters in any case, as Intl accepts them; both platforms are
// asked in upper case.
std::optional<std::string> currencyKey(std::string_view code) {
  if (code.size() != 3) return std::nullopt;
  std::string key(code);
  for (char& c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    c = static_cast<char>(c & ~0x20);
  }
  return key;
}

}  // namespace

Result<int> LocaleService::currencyDigits(std::string_view code) {
  auto key = currencyKey(code);
  if (!key) return Error{"not a currency code"};
  if (auto it = currencyDigits_.find(*key); it != currencyDigits_.end()) return it->second;
  const auto digits = lookUpCurrencyDigits(*key);
  if (!digits || *digits < 0) return Error{"no digits for currency"};
  currencyDigits_.emplace(std::move(*key), *digits);
  return *digits;
}

std::optional<std::string> LocaleService::currencyName(std::string_view code) {
  auto key = currencyKey(code);
  if (!key) return std::nullopt;
  if (auto it = currencyNames_.find(*key); it != currencyNames_.end()) return it->second;
  auto name = lookUpCurrencyName(*key);
  if (!name) return std::nullopt;
  return currencyNames_.emplace(std::move(*key), std::move(*name)).first->second;
}

}  // namespace cambrel
