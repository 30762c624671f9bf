// Tables of a text and the text it should give, for the many checks of one text turned into another.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

namespace cambrel::testing {

struct TextCase {
  std::string_view in, want;
};

// Checks `give(in)` against `want` for every case, naming the input of one that fails.
template <class F>
void expectEachGives(std::span<const TextCase> cases, F&& give) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.in)));
    EXPECT_EQ(give(c.in), c.want);
  }
}

// What a fallible step gave, or "refused: " and why, so that one table holds both outcomes.
template <class R>
std::string givenOrRefused(const R& result) {
  return result.ok() ? std::string(*result) : "refused: " + result.error().message;
}

// Why a fallible step refused, or "(accepted)", for tables of what must be refused and why.
template <class R>
std::string refusalOf(const R& result) {
  return result.ok() ? "(accepted)" : result.error().message;
}

}  // namespace cambrel::testing
