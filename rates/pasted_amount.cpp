/*
 * Turns pasted text such as "-€1.234,50" into a plain numeral and, when one is named, a currency
 * code. The text is trimmed and split into digits, marks and other characters; the first run of
 * digits with single marks between them is the number, and what surrounds it may hold only a sign
 * and one currency. The currency is resolved before the numeral, because its number of decimal
 * places helps decide whether a lone point or comma groups digits or starts the fraction. Each
 * step can end the reading with a PasteRefusal.
 */
#include "rates/pasted_amount.h"

#include <algorithm>
#include <cstdint>

namespace cambrel {
namespace {

// Digits a number may hold, as the keypad counts them.
constexpr int kMaxDigits = 15;

// One character of UTF-8 text and where the next begins; an invalid byte is a character of its own.
std::uint32_t next(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The lead byte's high bits give the length: 110 is two bytes, 1110 three, 11110 four. Anything
  // else, a stray continuation byte included, counts as one.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
  // A sequence cut off by the end of the text also yields its lead byte alone, so `at` moves on
  // and nothing past the end is read.
  if (length == 1 || at + length > text.size()) {
    ++at;
    return lead;
  }
  // The mask keeps the lead's payload bits and each further byte adds six: e2 82 ac gives 0x2,
  // then 0x82, then 0x20ac, the euro sign.
  std::uint32_t point = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (byte(at + i) & 0x3f);
  at += length;
  return point;
}

bool isSpace(std::uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xa0 || c == 0x202f || c == 0x2009 || c == 0x2007 || c == 0x2002 || c == 0x2003 ||
         c == 0x205f || c == 0x3000;
}

// dropTrailingMinus in readPastedAmount lists the same six characters as UTF-8 bytes; the two
// lists must change together.
bool isMinus(std::uint32_t c) { return c == '-' || c == 0x2212 || c == 0x2010 || c == 0x2013 || c == 0xfe63 || c == 0xff0d; }

// A digit of any of the scripts the locales write amounts in, as its value.
int digitOf(std::uint32_t c, const std::optional<NumberSymbols>& symbols, std::string_view text, std::size_t at,
            std::size_t& length) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 0x660 && c <= 0x669) return static_cast<int>(c - 0x660);    // Arabic-Indic
  if (c >= 0x6f0 && c <= 0x6f9) return static_cast<int>(c - 0x6f0);    // Extended (Persian, Urdu)
  if (c >= 0x966 && c <= 0x96f) return static_cast<int>(c - 0x966);    // Devanagari
  if (c >= 0x9e6 && c <= 0x9ef) return static_cast<int>(c - 0x9e6);    // Bengali
  if (c >= 0xff10 && c <= 0xff19) return static_cast<int>(c - 0xff10);  // full width
  // The locale's own digits are strings that may span several bytes, so they are compared with the
  // text at `at` and `length` is set to what matched. The ranges above leave the caller's `length`
  // alone.
  if (symbols) {
    for (int d = 0; d < 10; ++d) {
      if (!symbols->digits[d].empty() && text.substr(at, symbols->digits[d].size()) == symbols->digits[d]) {
        length = symbols->digits[d].size();
        return d;
      }
    }
  }
  return -1;
}

// What the number part of the text is made of, in order.
enum class Mark { Point, Comma, Space, Apostrophe, ArabicDecimal, ArabicGroup };

// `value` counts only when `digit` is true, `mark` only when it is false.
struct Piece {
  bool digit = false;
  char value = 0;  // '0'-'9'
  Mark mark = Mark::Point;
};

std::optional<Mark> markOf(std::uint32_t c) {
  if (c == '.') return Mark::Point;
  if (c == ',') return Mark::Comma;
  if (isSpace(c)) return Mark::Space;
  if (c == '\'' || c == 0x2019) return Mark::Apostrophe;
  if (c == 0x66b) return Mark::ArabicDecimal;
  if (c == 0x66c) return Mark::ArabicGroup;
  return std::nullopt;
}

std::string trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    std::size_t at = begin;
    if (!isSpace(next(text, at))) break;
    begin = at;
  }
  while (end > begin) {
    // Going backwards, continuation bytes (10xxxxxx) are skipped to reach a character's first
    // byte, which can then be decoded forwards.
    std::size_t back = end - 1;
    while (back > begin && (static_cast<unsigned char>(text[back]) & 0xc0) == 0x80) --back;
    std::size_t at = back;
    if (!isSpace(next(text, at))) break;
    end = back;
  }
  return std::string(text.substr(begin, end - begin));
}

bool isCodeText(std::string_view text) {
  return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The one code of the list the currency text names.
Result<std::string, PasteRefusal> currencyOf(std::string_view text, const std::vector<std::string>& list, LocaleService& locale) {
  if (isCodeText(text)) {
    const std::string code = upper(text);
    if (std::find(list.begin(), list.end(), code) != list.end()) return code;
    // A name that differs from the code shows that the locale knows the currency, so the refusal
    // can say it is missing from the list. Other three-letter texts go on to the symbol search.
    if (locale.currencyName(code) && *locale.currencyName(code) != code) return PasteRefusal::NotInList;
  }
  // Standard symbols first: "¥" is JPY's, while it is the narrow symbol of CNY as well.
  for (const bool narrow : {false, true}) {
    std::vector<std::string> found;
    for (const std::string& code : list) {
      const CurrencySymbols& symbols = locale.currencySymbols(code);
      const auto& forms = narrow ? symbols.narrow : symbols.standard;
      if (std::find(forms.begin(), forms.end(), text) != forms.end()) found.push_back(code);
    }
    if (found.size() == 1) return found.front();
    // Several currencies share the symbol, so none is picked. An ambiguous standard symbol ends
    // the search here, before the narrow ones are tried.
    if (found.size() > 1) return PasteRefusal::UnknownCurrency;
  }
  // Words that are no currency of the list ("5 apples") make no amount.
  return PasteRefusal::NotAnAmount;
}

// The numeral of the number part; `places` are the digits of the named currency, when one is named.
Result<std::string, PasteRefusal> numeralOf(const std::vector<Piece>& pieces, std::optional<int> places,
                                             const std::optional<std::string>& localeDecimal) {
  if (pieces.empty() || !std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.digit; })) {
    return PasteRefusal::NotAnAmount;
  }
  if (!pieces.back().digit) return PasteRefusal::NotAnAmount;
  int points = 0, commas = 0, others = 0;
  std::optional<Mark> last;
  bool arabicDecimal = false;
  for (const Piece& p : pieces) {
    if (p.digit) continue;
    if (p.mark == Mark::Point) ++points;
    else if (p.mark == Mark::Comma) ++commas;
    else if (p.mark == Mark::ArabicDecimal) arabicDecimal = true;
    else ++others;
    if (p.mark == Mark::Point || p.mark == Mark::Comma) last = p.mark;
  }
  // Which mark separates the fraction, if any.
  std::optional<Mark> decimal;
  // Repeated points without commas, or commas without points, match no branch below and so only
  // group: "1.234.567" is 1234567.
  if (arabicDecimal) {
    if (points + commas > 0) return PasteRefusal::NotAnAmount;
    decimal = Mark::ArabicDecimal;
  } else if (points > 0 && commas > 0) {
    // With both present, the later one starts the fraction: "1.234,5" is 1234.5 and so is
    // "1,234.5".
    decimal = last;
  } else if (points + commas == 1) {
    const Mark mark = points == 1 ? Mark::Point : Mark::Comma;
    // A single point or comma is ambiguous only with exactly three digits behind it, so those
    // digits are counted from the end.
    std::size_t after = 0;
    for (auto it = pieces.rbegin(); it != pieces.rend() && it->digit; ++it) ++after;
    const bool alone = std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.digit; }) == 1;
    const bool leads = !pieces.front().digit;
    if (after != 3 || leads || others > 0) {
      decimal = mark;  // "1,5", "0.25", ".5", "1 234,567"
    } else if (places && *places < 3) {
      decimal = std::nullopt;  // "12.000 JPY", "1,234 USD": no such places
    } else if (alone) {
      const std::string written = mark == Mark::Point ? "." : ",";
      // "1,234" without a currency is 1.234 where the locale's decimal is a comma, and 1234
      // elsewhere.
      if (localeDecimal == written) decimal = mark;
    }
  }
  const int decimals = std::count_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return !p.digit && decimal && p.mark == *decimal; });
  // "1,234.5.6" takes the point as its decimal and has two of them.
  if (decimals > 1) return PasteRefusal::NotAnAmount;

  // The whole part's groups: the first of one to three digits, then groups of two or three (the
  // Indian lakh), the last of three.
  std::string whole, fraction;
  // The last entry counts the digits of the group being read. It stays 0 for ".5", which passes
  // because a single group is not checked below.
  std::vector<std::size_t> groups{0};
  bool inFraction = false;
  std::optional<Mark> groupMark;
  for (const Piece& p : pieces) {
    if (p.digit) {
      (inFraction ? fraction : whole) += p.value;
      if (!inFraction) ++groups.back();
      continue;
    }
    if (decimal && p.mark == *decimal) {
      inFraction = true;
      continue;
    }
    if (inFraction) return PasteRefusal::NotAnAmount;  // no grouping after the point
    // One number keeps to one kind of group mark: "1 234'567" is refused. Different space
    // characters are the same Mark and may mix.
    if (groupMark && *groupMark != p.mark && !(p.mark == Mark::Space && *groupMark == Mark::Space)) return PasteRefusal::NotAnAmount;
    groupMark = p.mark;
    groups.push_back(0);
  }
  if (groups.size() > 1) {
    // "12,34,567" has groups of 2, 2 and 3 and passes; "1234,567,890" fails on its first group of
    // 4.
    if (groups.front() < 1 || groups.front() > 3 || groups.back() != 3) return PasteRefusal::NotAnAmount;
    for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
      if (groups[i] != 2 && groups[i] != 3) return PasteRefusal::NotAnAmount;
    }
  }
  if (whole.empty()) whole.push_back('0');
  // For a whole part of zeros the search gives npos, and the minimum then leaves one zero: "007"
  // becomes "7", "000" becomes "0".
  const std::size_t zeros = std::min(whole.find_first_not_of('0'), whole.size() - 1);
  whole.erase(0, zeros);
  // Leading zeros are gone by now, but the single zero before a fraction counts, as do zeros at
  // the fraction's end.
  if (static_cast<int>(whole.size() + fraction.size()) > kMaxDigits) return PasteRefusal::TooLong;
  return fraction.empty() ? whole : whole + "." + fraction;
}

}  // namespace

// Gives the numeral with "." as its separator whatever the locale, a leading "-" when negative,
// and no code when the text names no currency. "-€1.234,50" gives "-1234.50", with the code in
// `list` that "€" stands for.
Result<PastedAmount, PasteRefusal> readPastedAmount(std::string_view input, const std::vector<std::string>& list,
                                                    LocaleService& locale) {
  const std::string text = trimmed(input);
  const std::optional<NumberSymbols>& symbols = locale.numberSymbols();
  // The text as digits, marks and other characters, each with where it starts and ends.
  struct Token {
    enum class Kind { Digit, Mark, Other } kind;
    Piece piece;
    // Byte offsets into the trimmed text, used later to cut out what stands before and after the
    // number.
    std::size_t from, to;
  };
  std::vector<Token> tokens;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    const std::uint32_t c = next(text, at);
    // Starts as the length of the decoded character; digitOf may replace it, which is why `at` is
    // set again for digits.
    std::size_t length = at - from;
    if (const int digit = digitOf(c, symbols, text, from, length); digit >= 0) {
      at = from + length;
      tokens.push_back({Token::Kind::Digit, Piece{true, static_cast<char>('0' + digit)}, from, at});
    } else if (const auto mark = markOf(c)) {
      tokens.push_back({Token::Kind::Mark, Piece{false, 0, *mark}, from, at});
    } else {
      tokens.push_back({Token::Kind::Other, Piece{}, from, at});
    }
  }
  // False past the end, so the scan below can look one token ahead.
  const auto isDigit = [&](std::size_t i) { return i < tokens.size() && tokens[i].kind == Token::Kind::Digit; };
  std::size_t first = 0;
  while (first < tokens.size() && !isDigit(first)) ++first;
  if (first == tokens.size()) return PasteRefusal::NotAnAmount;
  // The number: digits, and single marks between digits; a point or comma straight before it (".5").
  std::size_t begin = first, end = first;
  while (isDigit(end) || (end < tokens.size() && tokens[end].kind == Token::Kind::Mark && isDigit(end + 1) && end > begin)) ++end;
  if (begin > 0 && tokens[begin - 1].kind == Token::Kind::Mark && tokens[begin - 1].piece.mark != Mark::Space &&
      tokens[begin - 1].piece.mark != Mark::Apostrophe && !(begin > 1 && isDigit(begin - 2))) {
    --begin;
  }
  std::vector<Piece> pieces;
  for (std::size_t i = begin; i < end; ++i) pieces.push_back(tokens[i].piece);
  // Two marks in a row end the number, so "1, 234" stops after the 1 and is refused here.
  for (std::size_t i = end; i < tokens.size(); ++i) {
    if (isDigit(i)) return PasteRefusal::NotAnAmount;  // a second number
  }
  std::string before = text.substr(0, tokens[begin].from);
  std::string after = text.substr(tokens[end - 1].to);

  // The sign: right before the number, or at the very start before a currency ("-€5", "€ -5").
  bool negative = false;
  // On success `s` becomes its trimmed text without the minus; otherwise it is left as it was.
  const auto dropTrailingMinus = [&](std::string& s) {
    std::string t = trimmed(s);
    for (std::string_view m : {"-", "\xe2\x88\x92", "\xe2\x80\x90", "\xe2\x80\x93", "\xef\xb9\xa3", "\xef\xbc\x8d"}) {
      if (t.size() >= m.size() && t.compare(t.size() - m.size(), m.size(), m) == 0) {
        s = t.substr(0, t.size() - m.size());
        return true;
      }
    }
    return false;
  };
  const auto dropLeadingMinus = [&](std::string& s) {
    std::string t = trimmed(s);
    if (t.empty()) return false;
    std::size_t at = 0;
    if (!isMinus(next(t, at))) return false;
    s = t.substr(at);
    return true;
  };
  // At most one minus is taken. A second one, or one after the number as in "5-", stays behind and
  // is then looked up as a currency.
  negative = dropTrailingMinus(before) || dropLeadingMinus(before);
  before = trimmed(before);
  after = trimmed(after);
  // A currency may stand on one side only: "USD 5 €" is refused.
  if (!before.empty() && !after.empty()) return PasteRefusal::NotAnAmount;
  const std::string currencyText = before.empty() ? after : before;

  std::optional<std::string> code;
  std::optional<int> places;
  if (!currencyText.empty()) {
    auto named = currencyOf(currencyText, list, locale);
    if (!named) return named.error();
    code = *named;
    // Without known digits `places` stays empty, and a lone mark before three digits is judged by
    // the locale's decimal.
    if (const auto digits = locale.currencyDigits(*code)) places = *digits;
  }
  std::optional<std::string> localeDecimal = symbols ? std::optional<std::string>(symbols->decimal) : locale.decimalSeparator();
  auto numeral = numeralOf(pieces, places, localeDecimal);
  if (!numeral) return numeral.error();
  return PastedAmount{(negative ? "-" : "") + *numeral, code};
}

}  // namespace cambrel
