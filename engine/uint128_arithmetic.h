// Arithmetic on magnitudes of up to 128 bits, for Decimal's coefficients that fit two words: products
// and scalings report overflow instead of wrapping, and every division is by one 64-bit word on
// 32-bit digits (Knuth's algorithm D), since WebAssembly has no 128-bit division and the runtime's
// general routine is slow. It knows nothing of signs or exponents; that is Decimal's job.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cambrel::uint128 {

__extension__ typedef unsigned __int128 Wide;
using Word = std::uint64_t;

// 2^128 - 1 has 39 digits; any 38 digits fit.
inline constexpr std::size_t kMaxDigits = 39;
inline constexpr std::size_t kSafeDigits = 38;
inline constexpr int kMaxPower = 38;

constexpr Word high(Wide value) { return static_cast<Word>(value >> 64); }
constexpr Word low(Wide value) { return static_cast<Word>(value); }

inline constexpr auto kPowersOfTen = [] {
  std::array<Wide, kMaxPower + 1> table{};
  table[0] = 1;
  for (std::size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
  return table;
}();
inline constexpr Word kTenToThe19 = low(kPowersOfTen[19]);

// a × b in full. Two words of up to 32 bits each make a one-word product without the runtime's
// 128-bit multiplication routine, which WebAssembly would otherwise call.
inline Wide multiplyWords(Word a, Word b) {
  if (((a | b) >> 32) == 0) return a * b;
  return Wide{a} * b;
}

// a × b; false when the product does not fit.
inline bool multiply(Wide a, Wide b, Wide& out) {
  const Word aHigh = high(a);
  const Word bHigh = high(b);
  if (aHigh != 0 && bHigh != 0) return false;
  if (aHigh == 0 && bHigh == 0) {
    out = multiplyWords(low(a), low(b));
    return true;
  }
  const Wide large = aHigh != 0 ? a : b;
  const Word small = aHigh != 0 ? low(b) : low(a);
  const Wide top = multiplyWords(high(large), small);
  if (high(top) != 0) return false;
  const Wide bottom = multiplyWords(low(large), small);
  const Wide sum = bottom + (top << 64);
  if (sum < bottom) return false;
  out = sum;
  return true;
}

// value × 10^digits in place (digits ≥ 0); false when it does not fit.
inline bool scaleUp(Wide& value, std::int64_t digits) {
  if (digits == 0) return true;
  if (digits > kMaxPower) return false;
  return multiply(value, kPowersOfTen[static_cast<std::size_t>(digits)], value);
}

// (high·2^64 + low) / divisor for high < divisor, which makes the quotient fit one word.
inline Word divideNarrow(Word high, Word low, Word divisor, Word& remainder) {
  constexpr Word kBase = Word{1} << 32;
  constexpr Word kDigitMask = kBase - 1;
  const int shift = std::countl_zero(divisor);
  divisor <<= shift;
  const Word divisorHigh = divisor >> 32;
  const Word divisorLow = divisor & kDigitMask;
  const Word top = (high << shift) | (shift == 0 ? 0 : low >> (64 - shift));
  const Word bottom = low << shift;
  const Word bottomHigh = bottom >> 32;
  const Word bottomLow = bottom & kDigitMask;

  Word q1 = top / divisorHigh;
  Word rest = top - q1 * divisorHigh;
  while (q1 >= kBase || q1 * divisorLow > kBase * rest + bottomHigh) {
    --q1;
    rest += divisorHigh;
    if (rest >= kBase) break;
  }
  const Word middle = top * kBase + bottomHigh - q1 * divisor;
  Word q0 = middle / divisorHigh;
  rest = middle - q0 * divisorHigh;
  while (q0 >= kBase || q0 * divisorLow > kBase * rest + bottomLow) {
    --q0;
    rest += divisorHigh;
    if (rest >= kBase) break;
  }
  remainder = (middle * kBase + bottomLow - q0 * divisor) >> shift;
  return q1 * kBase + q0;
}

// value / divisor (divisor > 0), rounded down, with the remainder.
inline Wide divide(Wide value, Word divisor, Word& remainder) {
  const Word quotientHigh = high(value) / divisor;
  const Word quotientLow = divideNarrow(high(value) % divisor, low(value), divisor, remainder);
  return (Wide{quotientHigh} << 64) | quotientLow;
}

// value / 10^digits (digits ≥ 0), half-up: a remainder of half the divisor or more rounds up.
inline Wide divideByPowerOfTenRounded(Wide value, std::int64_t digits) {
  // Below 2^128, which is less than half of 10^39.
  if (digits > kMaxPower) return 0;
  Word ignored = 0;
  Wide quotient = digits <= 19 ? divide(value, low(kPowersOfTen[static_cast<std::size_t>(digits)]), ignored)
                               : divide(divide(value, kTenToThe19, ignored),
                                        low(kPowersOfTen[static_cast<std::size_t>(digits - 19)]), ignored);
  const Wide divisor = kPowersOfTen[static_cast<std::size_t>(digits)];
  const Wide remainder = value - quotient * divisor;
  if (remainder >= divisor - remainder) ++quotient;
  return quotient;
}

// The value of the digits of `first` followed by those of `second`, at most kSafeDigits in all, a
// word of 19 digits at a time.
inline Wide valueOfDigits(std::string_view first, std::string_view second) {
  Wide value = 0;
  Word group = 0;
  std::size_t count = 0;
  const auto take = [&](std::string_view digits) {
    for (const char c : digits) {
      group = group * 10 + static_cast<Word>(c - '0');
      if (++count == 19) {
        value = value * kTenToThe19 + group;
        group = 0;
        count = 0;
      }
    }
  };
  take(first);
  take(second);
  if (value == 0) return group;
  return count == 0 ? value : value * low(kPowersOfTen[count]) + group;
}

// value < 10^digits (digits ≥ 0).
inline bool belowPowerOfTen(Wide value, std::int64_t digits) {
  return digits > kMaxPower || value < kPowersOfTen[static_cast<std::size_t>(digits)];
}

// The decimal digits of value into out (room for kMaxDigits), most significant first; the count.
inline std::size_t printDigits(Wide value, char* out) {
  if (high(value) == 0) return static_cast<std::size_t>(std::to_chars(out, out + kMaxDigits, low(value)).ptr - out);
  // Up to three groups: a head of one word, then one or two groups of exactly 19 digits.
  Word groups[2] = {};
  int count = 0;
  while (high(value) != 0 && count < 2) value = divide(value, kTenToThe19, groups[count++]);
  char* end = std::to_chars(out, out + kMaxDigits, low(value)).ptr;
  while (count > 0) {
    // The word printer, then zeros in front: a group is below 10^19, so at most 19 digits.
    char digits[20];
    const auto length = std::min<std::size_t>(
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, groups[--count]).ptr - digits), 19);
    std::fill_n(end, 19 - length, '0');
    std::copy_n(digits, length, end + 19 - length);
    end += 19;
  }
  return static_cast<std::size_t>(end - out);
}

}  // namespace cambrel::uint128
