// The words of a refused paste, over the pasted-amount table's refusals in the locales it names.
#include "state/page_texts.h"

#include "tests/support/cases.h"
#include "tests/support/icu_cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

const auto kCases = testing::loadCases("paste.json");

TEST(PageTexts, ARefusedPasteSaysWhyInShort) {
  for (const auto& c : kCases["refuse"]) {
    SCOPED_TRACE(c.dump());
    const std::string text = c["text"].get<std::string>();
    const auto list = (c.contains("list") ? c["list"] : kCases["list"]).get<std::vector<std::string>>();
    const auto read = readPastedAmount(text, list, testing::icuLocale(c["locale"].get<std::string>()));
    ASSERT_FALSE(read.ok()) << read->numeral;
    // The code a NotInList refusal names is the text's own, in capitals.
    std::string code;
    for (char ch : text) {
      if (ch >= 'A' && ch <= 'Z') code += ch;
    }
    EXPECT_EQ(pasteRefusalText(read.error(), code), c["message"].get<std::string>());
  }
}

}  // namespace
}  // namespace cambrel
