/*
 * Turns ISO 8601 text into milliseconds since the epoch in one pass from left to right. A cursor
 * hands out single characters and fixed runs of digits; the date becomes a day count, to which the
 * time of day is added and from which the offset is taken. Text left over at the end refuses the
 * whole.
 */
#include "rates/timestamp.h"

namespace cambrel {
namespace {

// A cursor that keeps only a view, so the text must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool done() const { return i_ == text_.size(); }
  bool take(char c) {
    if (i_ < text_.size() && text_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  char peek() const { return i_ < text_.size() ? text_[i_] : '\0'; }
  // Exactly `count` digits.
  std::optional<int> digits(int count) {
    // A failure leaves the digits before it consumed, so callers give up instead of trying another
    // form.
    int value = 0;
    for (int k = 0; k < count; ++k) {
      if (i_ >= text_.size() || text_[i_] < '0' || text_[i_] > '9') return std::nullopt;
      value = value * 10 + (text_[i_++] - '0');
    }
    return value;
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since March 1. April 1 gives (153 * 1 + 2) / 5 = 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 this is 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

int daysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // m indexes the table, so it must already be known to lie in 1 to 12.
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<std::int64_t> parseTimestamp(std::string_view text) {
  Reader in(text);
  std::int64_t year = 0;
  if (in.peek() == '+' || in.peek() == '-') {
    const bool negative = in.take('-') || !in.take('+');
    const auto y = in.digits(6);
    if (!y || (negative && *y == 0)) return std::nullopt;  // "-000000" is not a year
    year = negative ? -*y : *y;
  } else {
    const auto y = in.digits(4);
    if (!y) return std::nullopt;
    year = *y;
  }
  int month = 1;
  int day = 1;
  if (in.take('-')) {
    const auto m = in.digits(2);
    if (!m || *m < 1 || *m > 12) return std::nullopt;
    month = *m;
    if (in.take('-')) {
      const auto d = in.digits(2);
      if (!d || *d < 1 || *d > daysInMonth(year, month)) return std::nullopt;
      day = *d;
    }
  }
  std::int64_t ms = 0;
  std::int64_t offsetMinutes = 0;
  if (in.take('T')) {
    const auto h = in.digits(2);
    if (!h || !in.take(':')) return std::nullopt;
    const auto mi = in.digits(2);
    if (!mi) return std::nullopt;
    int second = 0;
    int milli = 0;
    if (in.take(':')) {
      const auto s = in.digits(2);
      if (!s) return std::nullopt;
      second = *s;
      if (in.take('.')) {
        // At least one digit; the first three count.
        int count = 0;
        while (in.peek() >= '0' && in.peek() <= '9') {
          const int digit = *in.digits(1);
          if (count < 3) milli = milli * 10 + digit;
          ++count;
        }
        if (count == 0) return std::nullopt;
        // Pads a short fraction to milliseconds: ".5" goes 5, 50, 500.
        for (; count < 3; ++count) milli *= 10;
      }
    }
    // 24:00:00 is accepted as the end of the day and comes out as the next midnight.
    if (*h > 24 || *mi > 59 || second > 59 || (*h == 24 && (*mi != 0 || second != 0 || milli != 0))) return std::nullopt;
    ms = ((static_cast<std::int64_t>(*h) * 60 + *mi) * 60 + second) * 1000 + milli;
    if (!in.take('Z') && (in.peek() == '+' || in.peek() == '-')) {
      const bool negative = in.take('-') || !in.take('+');
      const auto oh = in.digits(2);
      if (!oh || !in.take(':')) return std::nullopt;
      const auto om = in.digits(2);
      if (!om || *oh > 23 || *om > 59) return std::nullopt;
      offsetMinutes = (negative ? -1 : 1) * (*oh * 60 + *om);
    }
  }
  if (!in.done()) return std::nullopt;
  // "02:02:31+02:00" is 00:02:31 UTC, hence the minus. Six-digit years stay below 3.2e16 ms, so
  // nothing overflows before the limit is checked.
  const std::int64_t result = daysFromCivil(year, month, day) * 86400000 + ms - offsetMinutes * 60000;
  // The page's Date holds at most 100 million days either side of the epoch.
  constexpr std::int64_t kLimit = 8640000000000000;
  if (result > kLimit || result < -kLimit) return std::nullopt;
  return result;
}

}  // namespace cambrel
