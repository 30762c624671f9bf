#include "base/text.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(Text, DecodesWellFormedAndMeasuresIllFormedParts) {
  struct {
    std::string_view in;
    std::optional<char32_t> point;
    std::size_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      // Truncated: the lead and the continuations that fit are one part.
      {"\xE2\x82", std::nullopt, 2},
      {"\xF0\x9F\x98x", std::nullopt, 3},
      {"\x80", std::nullopt, 1},
      // Overlong, surrogate and beyond U+10FFFF are ill-formed at their second byte.
      {"\xC0\xAF", std::nullopt, 1},
      {"\xE0\x80\x80", std::nullopt, 1},
      {"\xED\xA0\x80", std::nullopt, 1},
      {"\xF4\x90\x80\x80", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const Utf8Decoded d = decodeUtf8At(c.in, 0);
    EXPECT_EQ(d.point, c.point);
    EXPECT_EQ(d.length, c.length);
  }
}

TEST(Text, TrimsWhatStringTrimRemoves) {
  struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"  usd\t", "usd"},
      {"\xC2\xA0" "eur" "\xE3\x80\x80", "eur"},       // no-break space, ideographic space
      {"\xEF\xBB\xBF" "a b" "\xE2\x80\xA8", "a b"},   // byte order mark, line separator
      {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},       // zero width space is not white space
      {"x\xE2\x80", "x\xE2\x80"},                     // a cut-off sequence stays
      {"\xE2\x80\x80", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trimJsWhiteSpace(c.in), c.want);
  }
}

TEST(Text, CountsUtf16UnitsAndRepairsBytes) {
  EXPECT_EQ(utf16Length("1.234,50 \xE2\x82\xAC"), 10u);
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(toValidUtf8("a\xFF" "b\xE2\x82"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  std::string back;
  for (const char32_t point : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) appendUtf8(point, back);
  EXPECT_EQ(back, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace cambrel
