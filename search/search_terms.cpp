/*
 * Turns text typed into a search box into an arithmetic expression with an optional source and
 * target currency. A scan first refuses text that is too long, malformed or without a digit.
 * readSearchTerms then cuts the rest into words and takes the currencies out: the target after a
 * word such as "in" first, then the source at the end, glued to the last word, at the front, or
 * glued to the first word. What remains goes to cli::expressionFromWords. Both currencies are
 * resolved by currencyNamedBy against the state passed in.
 */
#include "search/search_terms.h"

#include "cli/options.h"
#include "rates/adjustments.h"
#include "rates/catalogue.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <utility>

namespace cambrel::search {
namespace {

// Folds ASCII letters and leaves other bytes alone, so UTF-8 sequences come through unbroken
// whatever the C locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The signs that name one currency; "$" is the dollar most people mean.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSigns = {{
    {"$", "USD"}, {"\u20AC", "EUR"}, {"\u00A3", "GBP"}, {"\u00A5", "JPY"}, {"\u20B9", "INR"}, {"\u20A9", "KRW"},
}};

// The words that put the wanted currency after the amount: "100 usd in jpy".
constexpr std::array<std::string_view, 5> kTargetWords = {"in", "to", "into", "as", "="};

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The codes in the order a word is matched against them: the user's list, the popular ones, the rest.
std::vector<std::string> candidateCodes(const AppState& state, const RatesMap& table) {
  // The user's codes go in unfiltered; add() appends a code when it is new and in the table.
  // currencyNamedBy takes the first hit, so this order decides which currency a bare "dollar"
  // means.
  std::vector<std::string> codes(state.currencies->begin(), state.currencies->end());
  const auto add = [&](std::string_view code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end() && table.find(code)) codes.emplace_back(code);
  };
  for (std::string_view code : popularCurrencies) add(code);
  for (const RatesMap::Entry& entry : table.entries()) {
    if (isSelectable(entry.code)) add(entry.code);
  }
  return codes;
}

// Expects word in lower case. The word, and the word less one final "s", are compared with the
// whole name and its last part: "francs" becomes "franc" and meets "Swiss Franc". A lone "s" is
// kept, as it would become empty.
bool nameMatches(const std::string& name, const std::string& word) {
  const std::string full = lower(name);
  const auto space = full.rfind(' ');
  const std::string last = space == std::string::npos ? full : full.substr(space + 1);
  for (const std::string& form : {word, word.size() > 1 && word.back() == 's' ? word.substr(0, word.size() - 1) : word}) {
    if (form == full || form == last) return true;
  }
  return false;
}

// Splits "84.50eur" into "84.50" and "eur", and "€20" into "€" and "20"; other words are left whole.
std::pair<std::string, std::string> splitGluedCurrency(const std::string& word, bool trailing) {
  if (trailing) {
    std::size_t at = word.size();
    while (at > 0 && isAsciiLetter(word[at - 1])) --at;
    // In "84.50eur" at stops at 5. A word of letters alone gives 0 and one without trailing
    // letters gives its full size; neither is split here.
    if (at > 0 && at < word.size()) return {word.substr(0, at), word.substr(at)};
    for (const auto& [sign, code] : kSigns) {
      if (word.size() > sign.size() && word.ends_with(sign)) return {word.substr(0, word.size() - sign.size()), std::string(sign)};
    }
    return {word, {}};
  }
  for (const auto& [sign, code] : kSigns) {
    if (word.size() > sign.size() && word.starts_with(sign)) return {std::string(sign), word.substr(sign.size())};
  }
  return {{}, word};
}

}  // namespace

bool mayBeCalculation(std::string_view text) {
  // The length check comes first: it bounds the scan and makes the cast to int32_t lossless.
  if (text.empty() || text.size() > kMaxTermBytes) return false;
  bool digit = false;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0 || u_iscntrl(c) || c == 0x2028 || c == 0x2029) return false;
    digit = digit || (c >= '0' && c <= '9');
  }
  return digit;
}

std::optional<std::string> currencyNamedBy(std::string_view word, const AppState& state, LocaleService& locale) {
  if (word.empty()) return std::nullopt;
  for (const auto& [sign, code] : kSigns) {
    if (word == sign) return std::string(code);
  }
  const RatesTable table = effectiveRatesOf(state);
  const std::string key = lower(word);
  if (key.size() == 3 && std::all_of(key.begin(), key.end(), isAsciiLetter)) {
    std::string code = key;
    for (char& c : code) c = static_cast<char>(c - 'a' + 'A');
    // A three-letter word that is no code goes on to the names: "yen" is not found as YEN but
    // matches by name below.
    if (table->find(code)) return code;
  }
  if (!std::all_of(key.begin(), key.end(), [](char c) { return isAsciiLetter(c) || c == '-' || c == ' '; })) {
    return std::nullopt;
  }
  for (const std::string& code : candidateCodes(state, *table)) {
    if (nameMatches(currencyName(code, locale), key)) return code;
  }
  return std::nullopt;
}

std::optional<SearchQuery> readSearchTerms(std::string_view text, const AppState& state, LocaleService& locale) {
  if (!mayBeCalculation(text)) return std::nullopt;
  std::vector<std::string> words = splitWords(text);
  SearchQuery query;

  // "… in jpy", and the two-word names ("swiss franc") as one word when they name a currency.
  const auto takeCurrencyAtEnd = [&]() -> std::optional<std::string> {
    // The size tests leave at least one word for the expression.
    if (words.size() >= 3) {
      if (auto code = currencyNamedBy(words[words.size() - 2] + " " + words.back(), state, locale)) {
        words.resize(words.size() - 2);
        return code;
      }
    }
    if (words.size() >= 2) {
      if (auto code = currencyNamedBy(words.back(), state, locale)) {
        words.pop_back();
        return code;
      }
    }
    return std::nullopt;
  };
  // A target word needs text on both sides, hence the bounds. For "100 usd in jpy" i is 2, "jpy"
  // becomes the target and "100 usd" stays. The whole remainder must name a currency, or the term
  // is refused.
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (std::find(kTargetWords.begin(), kTargetWords.end(), lower(words[i])) == kTargetWords.end()) continue;
    std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
    std::string name;
    for (const std::string& w : rest) name += (name.empty() ? "" : " ") + w;
    const auto code = currencyNamedBy(name, state, locale);
    if (!code) return std::nullopt;
    query.to = *code;
    words.resize(i);
    break;
  }
  if (words.empty()) return std::nullopt;

  if (auto code = takeCurrencyAtEnd()) {
    query.from = *code;
  } else if (const auto [number, glued] = splitGluedCurrency(words.back(), true); !glued.empty()) {
    if (auto code = currencyNamedBy(glued, state, locale)) {
      query.from = *code;
      words.back() = number;
    }
  }
  if (query.from.empty() && words.size() >= 2) {
    if (auto code = currencyNamedBy(words.front(), state, locale)) {
      query.from = *code;
      words.erase(words.begin());
    }
  }
  if (query.from.empty()) {
    if (const auto [glued, number] = splitGluedCurrency(words.front(), false); !glued.empty()) {
      // glued is one of kSigns here, and currencyNamedBy answers those before it consults the
      // table, so the optional holds a value.
      query.from = *currencyNamedBy(glued, state, locale);
      words.front() = number;
    }
  }
  query.expression = cli::expressionFromWords(words);
  if (!mayBeCalculation(query.expression)) return std::nullopt;
  return query;
}

std::optional<SearchQuery> readSearchTerms(const std::vector<std::string>& terms, const AppState& state,
                                           LocaleService& locale) {
  std::string text;
  for (const std::string& term : terms) {
    // Stops joining once past the limit; a single huge term is appended once and then refused by
    // mayBeCalculation.
    if (text.size() > kMaxTermBytes) return std::nullopt;
    text += (text.empty() ? "" : " ") + term;
  }
  return readSearchTerms(text, state, locale);
}

}  // namespace cambrel::search
