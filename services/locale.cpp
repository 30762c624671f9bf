/*
 * Writes decimal numbers in the user's locale without asking the platform for each one, and keeps
 * answers about currencies. NumberSymbols::read learns digits, separators and signs from a few
 * numbers formatted by the platform, and provesSymbols then compares its own output with the
 * platform's on a set of probes. Real output comes from NumberSymbols::format only for fraction
 * limits that passed; the rest goes to platformFormatDecimal, which a subclass supplies. Currency
 * codes are first turned into an upper-case key, which the lookups and caches share. The caches
 * fill on use, without a lock.
 */
#include "services/locale.h"

#include "base/currency_code.h"

#include <algorithm>
#include <vector>

namespace cambrel {
namespace {

// What runs once per locale or on a lookup whose answer is kept: in the page's module, built for size.
#ifdef __EMSCRIPTEN__
#define FOR_SIZE [[clang::minsize]]
#else
#define FOR_SIZE [[gnu::cold]]
#endif

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A platform text as the digits it shows (by value) and the texts between them, in order.
struct Segment {
  int digit = -1;  // -1: `text` is what stands between digits
  std::string text;
};

// Cuts a text wherever one of the ten digits starts; "1,5" becomes 1, ",", 5. Other bytes gather
// in one segment, so two text segments never stand side by side. No entry of `digits` may be
// empty: it would match without moving `i`, and the loop would not end.
FOR_SIZE std::optional<std::vector<Segment>> segments(std::string_view text, const std::array<std::string, 10>& digits) {
  std::vector<Segment> out;
  std::size_t i = 0;
  while (i < text.size()) {
    int found = -1;
    for (int d = 0; d < 10; ++d) {
      if (text.substr(i, digits[d].size()) == digits[d]) {
        found = d;
        break;
      }
    }
    if (found >= 0) {
      out.push_back(Segment{found, {}});
      i += digits[found].size();
      continue;
    }
    if (out.empty() || out.back().digit >= 0) out.push_back(Segment{});
    out.back().text += text[i++];
  }
  return out;
}

// The numbers the symbols are proven on for one pair of fraction digits: every length of integer
// part around the group sizes and far beyond, both signs, zeros, fractions from none to the most,
// trailing zeros that must go.
[[gnu::cold]] std::vector<std::string> probes(int minFraction, int maxFraction) {
  static constexpr std::string_view kDigits = "9876543210123456789098765";
  std::vector<std::string> out = {"0", "-0", "1000", "10000", "100000", "-1000", "-10000"};
  const int lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 19, 23};
  int k = 0;
  for (const int length : lengths) {
    // Starts fall on the first nine digits of kDigits, 9 down to 1, so none of these probes begins
    // with a zero.
    const std::size_t start = static_cast<std::size_t>(k % 9);
    std::string numeral = k % 2 == 1 ? "-" : "";
    numeral += kDigits.substr(start, static_cast<std::size_t>(length));
    // Cycles through 0 to maxFraction places. With maxFraction 3, k = 3 gives "-6543.654", whose
    // last digit then turns to 0: "-6543.650" checks that a trailing zero goes when minFraction
    // allows.
    const int places = maxFraction == 0 ? 0 : k % (maxFraction + 1);
    if (places > 0) {
      numeral += '.';
      numeral += kDigits.substr(static_cast<std::size_t>(k % 7), static_cast<std::size_t>(places));
      if (k % 3 == 0) numeral.back() = '0';
    }
    out.push_back(std::move(numeral));
    ++k;
  }
  if (maxFraction > 0) {
    out.push_back("-0." + std::string(static_cast<std::size_t>(maxFraction), '0'));
    out.push_back("12." + std::string(static_cast<std::size_t>(maxFraction), '0'));
    out.push_back("-1234." + std::string(static_cast<std::size_t>(maxFraction - 1), '0') + "5");
  }
  if (minFraction > 0) out.push_back("7." + std::string(static_cast<std::size_t>(minFraction), '1'));
  return out;
}

// Intl takes the letters of a code in any case; both platforms are asked in upper case, and know only
// the three-letter form.
std::optional<std::string> currencyKey(std::string_view code) {
  // The form is tested first, then the upper-case key. "eur" and "EUR" end as the same key and
  // share cache entries. Callers must handle a refused code before packedKey, which reads three
  // letters unchecked.
  if (!isCurrencyCode(code)) return std::nullopt;
  std::string key(code);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!isIsoCurrencyCode(key)) return std::nullopt;
  return key;
}

// The same key's letters as one number.
std::uint32_t packedKey(std::string_view key) {
  // "EUR" gives 0x455552, one byte a letter, so different keys cannot collide. The unsigned char
  // casts keep a negative char from spilling ones into the higher bytes.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(key[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(key[1])) << 8 | static_cast<unsigned char>(key[2]);
}

}  // namespace

// Learns the symbols by formatting known numbers and taking the results apart. A locale that does
// not fit the model of ten digits, one grouping mark, one decimal mark and fixed text around a
// negative gives no value, and formatting stays with the platform.
FOR_SIZE std::optional<NumberSymbols> NumberSymbols::read(const Platform& platform) {
  NumberSymbols symbols;
  for (int d = 0; d < 10; ++d) {
    symbols.digits[d] = platform(std::string(1, static_cast<char>('0' + d)), 0, 0);
    if (symbols.digits[d].empty()) return std::nullopt;
  }
  // Each digit must read as itself and no other.
  for (int a = 0; a < 10; ++a) {
    for (int b = 0; b < 10; ++b) {
      if (a != b && symbols.digits[b].starts_with(symbols.digits[a])) return std::nullopt;
    }
  }

  // Digits, separators between them and nothing around them.
  constexpr std::string_view kLong = "1234567890123456789012";
  // In en-US the 22 digits give runs of 1 and then seven 3s; with Indian grouping, 1, nine 2s and
  // a final 3. The last run is the primary group, the one before it the secondary, and only the
  // first may be short.
  const auto grouped = segments(platform(kLong, 0, 0), symbols.digits);
  if (!grouped || grouped->empty() || grouped->front().digit < 0 || grouped->back().digit < 0) return std::nullopt;
  std::string shown;
  std::vector<int> runs = {0};
  for (const Segment& segment : *grouped) {
    if (segment.digit >= 0) {
      shown += static_cast<char>('0' + segment.digit);
      ++runs.back();
      continue;
    }
    if (symbols.group.empty()) symbols.group = segment.text;
    if (segment.text != symbols.group) return std::nullopt;
    runs.push_back(0);
  }
  // Refuses a platform that alters long numbers, as one going through a double would.
  if (shown != kLong) return std::nullopt;
  if (runs.size() > 1) {
    symbols.primaryGroup = runs.back();
    symbols.secondaryGroup = runs.size() > 2 ? runs[runs.size() - 2] : symbols.primaryGroup;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
      if (runs[i] != symbols.secondaryGroup) return std::nullopt;
    }
    if (runs.front() > symbols.secondaryGroup || symbols.primaryGroup <= 0 || symbols.secondaryGroup <= 0) return std::nullopt;
    // Finds how many digits must precede the primary group before grouping starts, by trying 1000,
    // 10000 and 100000 when that group is 3. Ungrouped, 1000 gives 4 segments; a fifth means a
    // separator, so the answer is 1. Where 1000 stays whole and 10000 is split, it is 2. Zero
    // means not found yet.
    symbols.minimumGrouping = 0;
    for (int extra = 1; extra <= 3 && symbols.minimumGrouping == 0; ++extra) {
      const std::string power = "1" + std::string(static_cast<std::size_t>(symbols.primaryGroup + extra - 1), '0');
      const auto parts = segments(platform(power, 0, 0), symbols.digits);
      if (parts && parts->size() > static_cast<std::size_t>(symbols.primaryGroup + extra)) symbols.minimumGrouping = extra;
    }
    if (symbols.minimumGrouping == 0) return std::nullopt;
  }

  // The sign may stand before or after the digit. Neighbouring text is already joined by
  // `segments`, so each side has at most one piece and plain assignment loses nothing.
  const auto negative = segments(platform("-1", 0, 0), symbols.digits);
  if (!negative) return std::nullopt;
  bool seen = false;
  for (const Segment& segment : *negative) {
    if (segment.digit == 1 && !seen) {
      seen = true;
    } else if (segment.digit >= 0) {
      return std::nullopt;
    } else {
      (seen ? symbols.minusSuffix : symbols.minusPrefix) = segment.text;
    }
  }
  // Without sign text a negative would read as a positive, so such symbols are refused.
  if (!seen || (symbols.minusPrefix.empty() && symbols.minusSuffix.empty())) return std::nullopt;

  const auto fraction = segments(platform("1.5", 1, 1), symbols.digits);
  if (!fraction || fraction->size() != 3 || (*fraction)[0].digit != 1 || (*fraction)[2].digit != 5) return std::nullopt;
  symbols.decimal = (*fraction)[1].text;
  return symbols;
}

// Takes an optional '-', at least one digit and, after a '.', at least one more; anything else,
// such as "5." or "1e3", gives no value. It never rounds: with limits 0 and 2, "12.500" becomes
// 12.5 once its zeros go, but "12.345" is refused, and formatDecimal then leaves it to the
// platform.
std::optional<std::string> NumberSymbols::format(std::string_view numeral, int minFraction, int maxFraction) const {
  if (minFraction < 0 || minFraction > maxFraction) return std::nullopt;
  std::size_t i = 0;
  const bool negative = !numeral.empty() && numeral[0] == '-';
  if (negative) ++i;
  const std::size_t intStart = i;
  while (i < numeral.size() && isAsciiDigit(numeral[i])) ++i;
  std::string_view integer = numeral.substr(intStart, i - intStart);
  std::string_view fraction;
  if (i < numeral.size() && numeral[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < numeral.size() && isAsciiDigit(numeral[i])) ++i;
    fraction = numeral.substr(fracStart, i - fracStart);
    if (fraction.empty()) return std::nullopt;
  }
  if (integer.empty() || i != numeral.size()) return std::nullopt;
  while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
  while (fraction.size() > static_cast<std::size_t>(minFraction) && fraction.back() == '0') fraction.remove_suffix(1);
  if (fraction.size() > static_cast<std::size_t>(maxFraction)) return std::nullopt;

  const std::size_t n = integer.size();
  const auto primary = static_cast<std::size_t>(primaryGroup);
  const auto secondary = static_cast<std::size_t>(secondaryGroup);
  // With a primary group of 3 and a minimum of 2, "1000" stays whole, as 4 is less than 5, and
  // "10000" is split.
  const bool grouping = primary > 0 && n >= primary + static_cast<std::size_t>(minimumGrouping);
  // Digits left of each separator: the first group may be short, then secondary groups, then the primary.
  std::size_t nextBreak = n;
  std::size_t separators = 0;
  if (grouping) {
    const std::size_t rest = n - primary;
    // For "1234567" with groups of 3 and 2, rest is 4 and divides evenly, so the first break comes
    // after 2 digits: 12,34,567. With 3 and 3 the remainder 1 gives 1,234,567. A remainder of 0
    // means a full first group, not a separator at the front.
    nextBreak = rest % secondary == 0 ? secondary : rest % secondary;
    for (std::size_t at = nextBreak; at < n; at += n - at > primary ? secondary : primary) ++separators;
  }
  const std::size_t places = std::max(fraction.size(), static_cast<std::size_t>(minFraction));
  // Most locales write the ASCII digits, which are copied a run at a time.
  bool ascii = true;
  std::size_t digitBytes = 1;
  for (std::size_t d = 0; d < digits.size(); ++d) {
    ascii = ascii && digits[d].size() == 1 && digits[d][0] == static_cast<char>('0' + d);
    digitBytes = std::max(digitBytes, digits[d].size());
  }
  // The whole text's room at once: most amounts then fit the string itself and need no allocation.
  std::string out;
  out.reserve((negative ? minusPrefix.size() + minusSuffix.size() : 0) + separators * group.size() +
              (places > 0 ? decimal.size() : 0) + (n + places) * digitBytes);
  if (negative) out += minusPrefix;
  const auto put = [&](std::string_view run) {
    if (ascii) {
      out += run;
    } else {
      for (const char c : run) out += digits[static_cast<std::size_t>(c - '0')];
    }
  };
  for (std::size_t k = 0; k < n;) {
    // At a break the separator goes first and nextBreak moves on, so the run copied below is never
    // empty.
    if (grouping && k == nextBreak) {
      out += group;
      nextBreak += n - k > primary ? secondary : primary;
    }
    const std::size_t end = grouping ? std::min(n, nextBreak) : n;
    put(integer.substr(k, end - k));
    k = end;
  }
  if (places > 0) {
    out += decimal;
    put(fraction);
    // Pads up to minFraction: "5" with a minimum of 2 ends in two zeros.
    for (std::size_t k = fraction.size(); k < places; ++k) out += digits[0];
  }
  if (negative) out += minusSuffix;
  return out;
}

std::string LocaleService::formatDecimal(std::string_view numeral, int minFraction, int maxFraction) {
  if (auto written = writtenDecimal(numeral, minFraction, maxFraction)) return std::move(*written);
  return platformFormatDecimal(numeral, minFraction, maxFraction);
}

const std::optional<NumberSymbols>& LocaleService::numberSymbols() {
  // The outer optional tells whether the symbols have been read, the inner one whether they fit; a
  // refusal is kept too. Reading cannot move into the base constructor, where the virtual call
  // would not reach the subclass.
  if (!symbols_) {
    symbols_ = NumberSymbols::read([this](std::string_view numeral, int min, int max) {
      return platformFormatDecimal(numeral, min, max);
    });
  }
  return *symbols_;
}

const CurrencySymbols& LocaleService::currencySymbols(std::string_view code) {
  static const CurrencySymbols none;
  auto key = currencyKey(code);
  if (!key) return none;
  if (auto it = currencySymbols_.find(*key); it != currencySymbols_.end()) return it->second;
  CurrencySymbols symbols = lookUpCurrencySymbols(*key);
  const auto unique = [&key](std::vector<std::string>& list) {
    std::vector<std::string> kept;
    for (std::string& s : list) {
      // Drops failed lookups, the code itself and repeats while keeping the order: "$", "$", "US$"
      // becomes "$", "US$".
      if (!s.empty() && s != *key && std::find(kept.begin(), kept.end(), s) == kept.end()) kept.push_back(std::move(s));
    }
    list = std::move(kept);
  };
  unique(symbols.standard);
  unique(symbols.narrow);
  return currencySymbols_.emplace(std::move(*key), std::move(symbols)).first->second;
}

bool LocaleService::writesDecimals(int minFraction, int maxFraction) {
  // This call must come first: it fills symbols_, which is dereferenced twice below. Each pair of
  // limits is then proven once, and a failed proof is remembered as well, so the probes are not
  // run again.
  if (!numberSymbols()) return false;
  const auto key = std::make_pair(minFraction, maxFraction);
  if (auto it = proven_.find(key); it != proven_.end()) return it->second;
  const bool same = provesSymbols(**symbols_, minFraction, maxFraction);
  proven_.emplace(key, same);
  return same;
}

FOR_SIZE bool LocaleService::provesSymbols(const NumberSymbols& symbols, int minFraction, int maxFraction) {
  for (const std::string& numeral : probes(minFraction, maxFraction)) {
    const auto written = symbols.format(numeral, minFraction, maxFraction);
    if (!written || *written != platformFormatDecimal(numeral, minFraction, maxFraction)) return false;
  }
  return true;
}

std::optional<std::string> LocaleService::writtenDecimal(std::string_view numeral, int minFraction, int maxFraction) {
  if (!writesDecimals(minFraction, maxFraction)) return std::nullopt;
  return (*symbols_)->format(numeral, minFraction, maxFraction);
}

Result<int> LocaleService::currencyDigits(std::string_view code) {
  const auto key = currencyKey(code);
  if (!key) return Error{"not a currency code"};
  const std::uint32_t packed = packedKey(*key);
  if (auto it = currencyDigits_.find(packed); it != currencyDigits_.end()) return it->second;
  const auto digits = lookUpCurrencyDigits(*key);
  // Only good answers are stored. After a failure the platform is asked again next time, and
  // currencyName treats a missing name the same way.
  if (!digits || *digits < 0) return Error{"no digits for currency"};
  currencyDigits_.emplace(packed, *digits);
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
