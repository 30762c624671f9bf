// Native-only checks of the sheet models that the shared table does not reach: the picker's query
// normalisation and catalogue memo, the maker's site, and the rate editor against a real store.
#include "rates/built_in_rates.h"
#include "services/icu_locale.h"
#include "state/picker.h"
#include "state/rate_editor.h"
#include "state/settings_model.h"
#include "tests/support/text_cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

// Trimming and case mapping reach past ASCII: a no-break space, an em space, an ideographic space
// and a byte order mark are cut at the ends, while the space inside "a b" stays. × is no letter
// and comes through unchanged, although it sits among the capitals À to Þ.
TEST(Picker, QueryIsTrimmedAndLowerCasedAsThePageDoes) {
  // Lower-casing can lengthen a text: İ becomes i followed by U+0307. The last case is not valid
  // UTF-8; the stray byte passes through and the A after it is still lowered. Its literal is split
  // because \xffA would be read as one escape.
  const testing::TextCase cases[] = {
      {"  EUR ", "eur"},
      {"\t\n\u00a0Dollar\u2003\u3000\ufeff", "dollar"},
      {"KRÓNA", "króna"},
      {"ŁÓDŹ", "łódź"},
      {"ΔΡΑΧΜΉ", "δραχμή"},
      {"РУБЛЬ", "рубль"},
      {"Ё", "ё"},
      {"İ", "i\u0307"},
      {"ŸÞ×", "ÿþ×"},
      {"a b", "a b"},
      {"", ""},
      {"   ", ""},
      {"\xff" "A", "\xff" "a"},
  };
  testing::expectEachGives(cases, pickerQuery);
}

TEST(Picker, CatalogueFollowsTheRatesTable) {
  IcuLocaleService locale("en-US");
  PickerModeler picker(locale);
  AppState state;
  state.currencies = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"USD", "QQQ"});
  state.rates = builtInRates();
  // This call uses the built-in table first, so the calls below show that the same modeler notices
  // a new one. QQQ is among the currencies but has no rate yet, hence no row.
  EXPECT_TRUE(picker.sections(state, "qqq")[0].rows.empty());

  auto document = std::make_shared<RatesDocument>(*builtInRates());
  document->rates = std::make_shared<const RatesMap>(std::vector<std::pair<std::string, double>>{{"USD", 1}, {"QQQ", 2}});
  state.rates = document;
  const auto rows = picker.sections(state, "qqq")[0].rows;
  ASSERT_EQ(rows.size(), 1u) << "a code a newer table adds is selectable at once";
  EXPECT_EQ(rows[0].code, "QQQ");
  EXPECT_TRUE(rows[0].listed);
  EXPECT_TRUE(picker.sections(state, "eur")[0].rows.empty()) << "and one it drops is gone";
}

TEST(Settings, MakerSiteFromTheAddress) {
  struct {
    std::string_view address;
    MakerSite want;
  } cases[] = {
      {"https://cambrel.app",
       {"cambrel.app", "https://cambrel.app/projects/cambrel", "https://cambrel.app/projects/cambrel/privacy",
        "https://cambrel.app/contact"}},
      {"https://www.example.com/",
       {"example.com", "https://www.example.com/projects/cambrel", "https://www.example.com/projects/cambrel/privacy",
        "https://www.example.com/contact"}},
      {"http://127.0.0.1:8443/site",
       {"127.0.0.1:8443", "http://127.0.0.1:8443/site/projects/cambrel", "http://127.0.0.1:8443/site/projects/cambrel/privacy",
        "http://127.0.0.1:8443/site/contact"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(makerSite(c.address), c.want);
  }
  EXPECT_FALSE(builtInMakerSite().name.empty());
  EXPECT_TRUE(builtInMakerSite().productUrl.ends_with("/projects/cambrel"));
}

TEST(RateEditor, ModeNamesRoundTrip) {
  for (const RateMode mode : {RateMode::Market, RateMode::Fee, RateMode::Rate}) {
    EXPECT_EQ(enumFrom<RateMode>(nameOf(mode)), mode);
  }
  EXPECT_FALSE(enumFrom<RateMode>("Market").has_value());
}

// The saved record prices EUR at 2 EUR. The editor moves the quote to GBP, the other currency in
// the list, and keeps the mode and the figure.
TEST(RateEditor, AnOwnRateQuotedInItselfIsNotOfferedAgain) {
  AppState state;
  state.currencies = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"EUR", "GBP"});
  state.rates = builtInRates();
  auto adjustments = std::make_shared<AdjustmentMap>();
  adjustments->insert({"EUR", Adjustment::rate("EUR", 2)});
  state.adjustments = adjustments;
  const RateEditor editor(state, "EUR");
  EXPECT_EQ(editor.per(), "GBP");
  EXPECT_EQ(editor.mode(), RateMode::Rate);
  EXPECT_EQ(editor.rateText(), "2");
  EXPECT_EQ(editor.adjustment(), Adjustment::rate("GBP", 2));
}

TEST(RateEditor, MinusZeroIsAFeeOfZero) {
  AppState state;
  state.currencies = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"USD", "EUR"});
  state.rates = builtInRates();
  state.adjustments = std::make_shared<const AdjustmentMap>();
  RateEditor editor(state, "EUR");
  editor.setMode(RateMode::Fee);
  editor.setFeeText("-0");
  const auto adjustment = editor.adjustment();
  ASSERT_TRUE(adjustment.has_value());
  // -0.0 compares equal to 0.0, so only the sign bit tells them apart.
  EXPECT_FALSE(std::signbit(adjustment->percent));
  EXPECT_EQ(adjustmentBadge(&*adjustment), "+0% fee");
}

}  // namespace
}  // namespace cambrel
