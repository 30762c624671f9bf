// What a currency code is, for every table, list and record the program reads: a rates table keeps
// only the entries whose code passes (rates/rates_document.h), so the picker never offers a code the
// store would refuse. "USD", "usdt" and "XBT1" are codes; "X-Y", "EU R" and seventeen letters are not.
#pragma once

#include <string_view>

namespace cambrel {

// 1 to 16 ASCII letters and digits. Relay tables are not limited to three letters, and whatever the
// picker offers must survive a restart.
constexpr bool isCurrencyCode(std::string_view code) {
  if (code.empty() || code.size() > 16) return false;
  for (const char c : code) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// The narrower form of ISO 4217, three upper-case ASCII letters: the only codes the platforms' locale
// data knows and the only ones the relay publishes from its sources.
constexpr bool isIsoCurrencyCode(std::string_view code) {
  if (code.size() != 3 || !isCurrencyCode(code)) return false;
  for (const char c : code) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace cambrel
