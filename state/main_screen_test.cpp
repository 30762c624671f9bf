// The main screen's view model: row values and their "—" cases, the expression line, badges,
// names and flags, the value size steps, the status line and the keypad's decimal label.
#include "rates/built_in_rates.h"
#include "services/icu_locale.h"
#include "state/main_screen.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

// The tests add to this to set the clock: 5 * 60000 ms later reads as "5 minutes ago".
constexpr std::int64_t kUpdatedAt = 1793404951000;  // the built-in table's time

// Gives a state with the built-in rates, no adjustments and an empty history, so that a test sets
// only what it is about. Each call makes a new adjustments table, which makes a modeler drop its
// kept rate texts.
AppState stateWith(std::vector<std::string> currencies, std::string active, std::string expr) {
  AppState state;
  state.currencies = std::make_shared<const std::vector<std::string>>(std::move(currencies));
  state.active = std::move(active);
  state.expr = std::move(expr);
  state.rates = builtInRates();
  state.adjustments = std::make_shared<const AdjustmentMap>();
  state.history = std::make_shared<const std::vector<HistoryEntry>>();
  return state;
}

TEST(MainScreen, RowsShowTheConvertedAmounts) {
  IcuLocaleService locale("en-US");
  MainScreenModeler modeler(locale);
  // EUR is active but second, so the result 1234.5 * 2 = 2469 must appear in that row unconverted
  // while USD, listed first, is converted. XYZ has no rate, and XDR and JPY carry the two kinds of
  // adjustment.
  AppState state = stateWith({"USD", "EUR", "XYZ", "XDR", "JPY"}, "EUR", "1234.5*2");
  auto adjustments = std::make_shared<AdjustmentMap>();
  adjustments->insert({"JPY", Adjustment::fee(-1.5)});
  adjustments->insert({"XDR", Adjustment::rate("USD", 1.4)});
  // Must be set before the build, since the modeler takes the badges from the table the state
  // holds at that moment.
  state.adjustments = adjustments;

  const MainScreenModel model = modeler.build(state, kUpdatedAt);
  ASSERT_EQ(model.rows.size(), 5u);
  const auto& usd = model.rows[0];
  const auto& eur = model.rows[1];
  EXPECT_EQ(usd.look.code, "USD");
  EXPECT_FALSE(usd.look.active);
  EXPECT_EQ(usd.amount.value, "2,756.85");
  EXPECT_EQ(usd.amount.expression, "");
  EXPECT_EQ(usd.look.name, "US Dollar");
  EXPECT_EQ(usd.look.flag, "us");
  EXPECT_FALSE(usd.look.badge.has_value());
  EXPECT_EQ(usd.look.rateText, "Market rate");
  EXPECT_EQ(usd.look.rateLabel, "USD rate: market rate");
  EXPECT_TRUE(usd.look.canRemove);

  EXPECT_TRUE(eur.look.active);
  EXPECT_EQ(eur.amount.value, "2,469.00");
  EXPECT_EQ(eur.amount.expression, "1,234.5 \u00D7 2");
  EXPECT_EQ(eur.look.flag, "eu");

  EXPECT_EQ(model.rows[2].amount.value, "\u2014") << "no rate for XYZ";
  EXPECT_EQ(model.rows[2].look.name, "XYZ");
  EXPECT_EQ(model.rows[3].look.badge, "Your rate");
  EXPECT_FALSE(model.rows[3].look.flag.has_value());
  EXPECT_EQ(model.rows[4].look.badge, "\u22121.5% fee");
  EXPECT_EQ(model.rows[4].look.rateLabel, "JPY rate: \u22121.5% fee");
  EXPECT_EQ(model.decimalLabel, ".");
}

// Separates having a result from having a calculation to show. "5/0" has no result, so both rows
// show the dash, yet its line is still drawn; "-5" has a result but its leading minus is a sign,
// so no line appears. An empty expression counts as zero, a trailing point is accepted, and in
// "50+10%" the percentage is taken of the 50, giving 55.
TEST(MainScreen, ValuesAndTheExpressionLineInTheirSpecialCases) {
  IcuLocaleService locale("en-US");
  MainScreenModeler modeler(locale);
  struct {
    std::string expr;
    std::string usd, eur, line;
  } cases[] = {
      {"", "0.00", "0.00", ""},
      {"5/0", "\u2014", "\u2014", "5 \u00F7 0"},
      {"1+(2/(1-1))", "\u2014", "\u2014", "1 + (2 \u00F7 (1 \u2212 1))"},
      {"-5", "-5.00", "-4.48", ""},
      {"5-3", "2.00", "1.79", "5 \u2212 3"},
      {"12.", "12.00", "10.75", ""},
      {"50+10%", "55.00", "49.26", "50 + 10%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    const MainScreenModel model = modeler.build(stateWith({"USD", "EUR"}, "USD", c.expr), kUpdatedAt);
    EXPECT_EQ(model.rows[0].amount.value, c.usd);
    EXPECT_EQ(model.rows[1].amount.value, c.eur);
    EXPECT_EQ(model.rows[0].amount.expression, c.line);
    EXPECT_EQ(model.rows[1].amount.expression, "");
  }
  // The only currency left cannot be removed, so the list never becomes empty from this screen.
  EXPECT_FALSE(modeler.build(stateWith({"USD"}, "USD", ""), kUpdatedAt).rows[0].look.canRemove);
}

// Checks both sides of each step: 11 and 12, 14 and 15, 18 and 19 characters. The Arabic text has
// 11 characters in 23 bytes, so counting bytes would give step 3 instead of 0. The emoji takes two
// UTF-16 units, which with ten digits makes 12 and so step 1.
TEST(MainScreen, ValueTextSizeByLength) {
  struct {
    std::string text;
    int want;
  } cases[] = {
      {"", 0},
      {"12345678901", 0},
      {"123456789012", 1},
      {"12345678901234", 1},
      {"123456789012345", 2},
      {"123456789012345678", 2},
      {"1234567890123456789", 3},
      // Characters, not bytes: eleven of them, some of several bytes.
      {"\u0661\u0662\u0663\u066C\u0664\u0665\u0666\u066B\u0660\u0660\u2014", 0},
      {"\U0001F4B01234567890", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valueTextSize(c.text), c.want);
  }
}

// Takes one state through loading, a failed check and an unreadable time, changing the clock by
// passing a later now instead of waiting.
TEST(MainScreen, StatusLine) {
  IcuLocaleService locale("en-US");
  MainScreenModeler modeler(locale);
  AppState state = stateWith({"USD"}, "USD", "");
  StatusLineModel status = modeler.build(state, kUpdatedAt + 5 * 60000).status;
  EXPECT_FALSE(status.offline);
  EXPECT_FALSE(status.loading);
  EXPECT_EQ(status.age, "5 minutes ago");
  EXPECT_EQ(status.text, "Rates updated 5 minutes ago \u00B7 ");
  EXPECT_EQ(status.source, "Exchange Rate API");
  EXPECT_EQ(status.sourceUrl, builtInRates()->sourceUrl);

  state.status = RefreshStatus::Loading;
  EXPECT_TRUE(modeler.build(state, kUpdatedAt).status.loading);

  state.status = RefreshStatus::Error;
  status = modeler.build(state, kUpdatedAt + 3 * 3600000).status;
  EXPECT_TRUE(status.offline);
  EXPECT_EQ(status.text, "Offline \u00B7 rates from 3 hours ago \u00B7 ");

  state.rates = std::make_shared<const RatesDocument>(
      RatesDocument{"USD", "not a time", std::nullopt, std::nullopt, builtInRates()->rates});
  // Back to idle, as the error status would still put "Offline" at the start of the text.
  state.status = RefreshStatus::Idle;
  status = modeler.build(state, kUpdatedAt).status;
  // With no source the text ends at the dash, without the separating dot seen in the cases above.
  EXPECT_EQ(status.text, "Rates updated \u2014");
  EXPECT_FALSE(status.source.has_value());
}

// A model built into one that held another state's model is the one built afresh: nothing of the
// older model may stay behind (a longer list, the expression of a row no longer active, a notice).
TEST(MainScreen, ABuildIntoAnOlderModelLeavesNothingOfIt) {
  IcuLocaleService locale("en-US");
  MainScreenModeler modeler(locale);
  AppState wide = stateWith({"USD", "EUR", "GBP", "JPY"}, "EUR", "12+3");
  wide.unsaved = true;
  wide.status = RefreshStatus::Error;
  auto fee = std::make_shared<AdjustmentMap>();
  fee->insert({"USD", Adjustment::fee(2)});
  wide.adjustments = fee;
  // Two rows instead of four, and the second row is USD where the wide state had EUR with a
  // calculation, so leftovers in either the list or the expression would show.
  AppState narrow = stateWith({"JPY", "USD"}, "USD", "7");
  AppState missing = stateWith({"XYZ", "USD"}, "XYZ", "(");
  missing.rates = std::make_shared<const RatesDocument>(
      RatesDocument{"USD", "not a time", std::nullopt, std::nullopt, builtInRates()->rates});
  // Seven builds in this order cover all six changes from one of the three states to another, in
  // both directions.
  const AppState* order[] = {&wide, &narrow, &wide, &missing, &narrow, &missing, &wide};
  MainScreenModel reused;
  for (const AppState* state : order) {
    SCOPED_TRACE(state->expr);
    // The reused model lives outside the loop and is compared with a new one made from the same
    // state and time. Both come from the same modeler, so a difference can only come from what the
    // older model held.
    modeler.build(*state, kUpdatedAt + 60000, reused);
    EXPECT_TRUE(reused.rows == modeler.build(*state, kUpdatedAt + 60000).rows);
    EXPECT_TRUE(reused.status == modeler.build(*state, kUpdatedAt + 60000).status);
  }
}

// The stored expression keeps its "." in every locale; only the shown texts change, so "1234.5" is
// drawn as "1.234,50" and the keypad label becomes a comma.
TEST(MainScreen, TheDecimalKeyShowsTheLocaleSeparator) {
  IcuLocaleService german("de-DE");
  MainScreenModeler modeler(german);
  const MainScreenModel model = modeler.build(stateWith({"EUR", "USD"}, "EUR", "1234.5"), kUpdatedAt);
  EXPECT_EQ(model.decimalLabel, ",");
  EXPECT_EQ(model.rows[0].amount.value, "1.234,50");
}

}  // namespace
}  // namespace cambrel
