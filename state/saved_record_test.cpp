// The saved record as text: what the writer produces, that it reads back to the same state, and how
// reading copes with records written by hand, by other versions or by nobody in particular.
#include "rates/built_in_rates.h"
#include "services/icu_locale.h"
#include "state/history.h"
#include "state/saved_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace cambrel {
namespace {

// The base the tests merge records over. The list must not be empty, because merge dereferences it
// and falls back on its first code when the active one is not listed. Each call makes new list,
// adjustments and history objects, so a test that compares pointers has to hold on to one result.
AppState defaults() {
  AppState state;
  state.currencies = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"USD", "EUR"});
  state.active = "USD";
  state.rates = builtInRates();
  state.adjustments = std::make_shared<const AdjustmentMap>();
  state.history = std::make_shared<const std::vector<HistoryEntry>>();
  return state;
}

TEST(Persistence, StringsAndNumbersAreWrittenAsThePageWritesThem) {
  struct {
    std::string_view in, want;
  } cases[] = {{"plain", R"("plain")"},
               {"a\"b\\c", R"("a\"b\\c")"},
               {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
               {std::string_view("\x01\x1f", 2), R"("\u0001\u001f")"},
               {"Zürich · —", "\"Zürich · —\""},
               {"\x7f", "\"\x7f\""}};
  for (const auto& c : cases) {
    // A new string for each case, since appendJsonString adds to what is already there.
    std::string out;
    appendJsonString(out, c.in);
    EXPECT_EQ(out, c.want);
  }

  AppState state = defaults();
  // 1e-7 and 1e21 are sizes at which JavaScript changes to exponent form, and it writes the latter
  // as 1e+21; 123456789012.5 and 0.1 stay plain. The table's order must survive too.
  state.rates = std::make_shared<const RatesDocument>(RatesDocument{
      "USD", "t", std::nullopt, std::nullopt,
      std::make_shared<const RatesMap>(std::vector<std::pair<std::string, double>>{
          {"USD", 1}, {"A", 1e-7}, {"B", 1e21}, {"C", 123456789012.5}, {"D", 0.1}})});
  auto adjustments = std::make_shared<AdjustmentMap>();
  adjustments->insert({"EUR", Adjustment::fee(-1.5)});
  adjustments->insert({"GBP", Adjustment::rate("EUR", 1.15, true)});
  // JSON has no numeral for infinity, so the text expected below has null, as JSON.stringify
  // gives.
  adjustments->insert({"JPY", Adjustment::fee(std::numeric_limits<double>::infinity())});
  state.adjustments = adjustments;
  const std::string text = StateWriter().write(state);
  EXPECT_NE(text.find(R"("rates":{"base":"USD","updatedAt":"t","rates":{"USD":1,"A":1e-7,"B":1e+21,"C":123456789012.5,"D":0.1}})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("adjustments":{"EUR":{"kind":"fee","percent":-1.5},"GBP":{"kind":"rate","per":"EUR","value":1.15,"flipped":true},"JPY":{"kind":"fee","percent":null}})"),
            std::string::npos)
      << text;
}

// A full round trip: write, read over the defaults, compare, write again. The fields set here
// differ from defaults() where possible, so that a field lost on the way shows up as a default.
TEST(Persistence, WhatIsWrittenReadsBackAsTheSameState) {
  IcuLocaleService locale("en-US");
  AppState state = defaults();
  state.currencies = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"EUR", "JPY", "CHF"});
  state.active = "JPY";
  // An unfinished expression must come back too, since reading checks its form and length and does
  // not evaluate it.
  state.expr = "12*(3+";
  state.lastChecked = 1793620800000;
  state.keypadOpen = false;
  state.keepHistory = true;
  state.haptics = false;
  auto adjustments = std::make_shared<AdjustmentMap>();
  adjustments->insert({"EUR", Adjustment::fee(3)});
  state.adjustments = adjustments;
  HistoryList history = std::make_shared<const std::vector<HistoryEntry>>();
  for (int i = 0; i < 100; ++i) {
    // Entry i holds a sum and its result: i = 4 gives "5+1" with EUR "6". The ids and times differ
    // from entry to entry.
    HistoryEntry entry{toBase36(i * 100000), i * 100000, "EUR", std::to_string(i + 1) + "+1", {}};
    entry.values = {{"EUR", std::to_string(i + 2)}, {"JPY", "1.5"}};
    // pushHistory returns the new list, so the result has to be assigned for the next round to
    // build on it.
    history = pushHistory(history, entry);
  }
  state.history = history;

  StateWriter writer;
  const std::string text = writer.write(state);
  // The shared fields still point to the same objects, so this second call can take their text
  // from the writer's fragments; it must equal the text built the first time.
  EXPECT_EQ(writer.write(state), text) << "the remembered parts give the same text";
  const RestoredRecord record = readRecord(text, defaults());
  ASSERT_EQ(record.outcome, RestoreOutcome::Restored);
  EXPECT_FALSE(record.keepBackup);
  const AppState& back = record.state;
  EXPECT_EQ(*back.currencies, *state.currencies);
  EXPECT_EQ(back.active, "JPY");
  EXPECT_EQ(back.expr, "12*(3+");
  // Set by readRecord, not by the record: fresh is not among the written members listed below.
  EXPECT_TRUE(back.fresh);
  EXPECT_EQ(back.lastChecked, 1793620800000);
  EXPECT_FALSE(back.keypadOpen);
  EXPECT_FALSE(back.haptics);
  EXPECT_EQ(*back.adjustments, *state.adjustments);
  EXPECT_EQ(*back.history, *state.history);
  ASSERT_EQ(back.rates->rates->size(), 166u);
  EXPECT_EQ(back.rates->rates->entries()[0].code, "USD");
  for (std::size_t i = 0; i < 166; ++i) {
    // Exact equality on doubles is intended: a rate written with too few digits would come back as
    // a neighbouring value and fail here.
    EXPECT_EQ(back.rates->rates->entries()[i].rate, builtInRates()->rates->entries()[i].rate);
  }
  EXPECT_EQ(back.rates->sourceUrl, builtInRates()->sourceUrl);
  // A new writer has no remembered text, so this compares a complete rebuild from the restored
  // objects.
  EXPECT_EQ(StateWriter().write(back), text);

  // Members in their fixed order, compact.
  const auto parsed = nlohmann::ordered_json::parse(text);
  std::vector<std::string> names;
  for (const auto& [name, value] : parsed.at("state").items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"currencies", "active", "expr", "rates", "lastChecked", "keypadOpen",
                                             "adjustments", "history", "keepHistory", "haptics"}));
  // dump() without an indent adds no spaces and ordered_json keeps the order read, so equality
  // shows that the text is compact.
  EXPECT_EQ(parsed.dump(), text);
}

// merge starts from a copy of the defaults, which shares their objects. The shared pointers are
// compared by address here, so equal contents in a new object would not pass.
TEST(Persistence, FieldsMissingFromTheRecordKeepTheDefaultObjects) {
  const AppState base = defaults();
  const RestoredRecord record = readRecord(std::string(R"({"state":{"expr":"5"},"version":1})"), base);
  EXPECT_EQ(record.state.currencies, base.currencies);
  EXPECT_EQ(record.state.rates, base.rates);
  EXPECT_EQ(record.state.history, base.history);
  EXPECT_EQ(record.state.expr, "5");
}

TEST(Persistence, OutcomesOfHandWrittenRecords) {
  struct {
    std::optional<std::string> text;
    RestoreOutcome outcome;
    bool backup;
    bool fresh;
  } cases[] = {
      {std::nullopt, RestoreOutcome::NoState, false, true},
      {"", RestoreOutcome::Unreadable, false, false},
      {"{", RestoreOutcome::Unreadable, true, false},
      {"null", RestoreOutcome::NoState, false, true},
      {"false", RestoreOutcome::NoState, false, true},
      {"0", RestoreOutcome::NoState, false, true},
      {"\"\"", RestoreOutcome::NoState, false, true},
      {"true", RestoreOutcome::NoState, true, true},
      {"[1,2]", RestoreOutcome::NoState, true, true},
      {R"({"version":1})", RestoreOutcome::NoState, true, true},
      {R"({"state":[1],"version":1})", RestoreOutcome::NoState, true, true},
      {R"({"state":{},"version":2})", RestoreOutcome::OtherVersion, true, true},
      {R"({"state":{},"version":1.5})", RestoreOutcome::OtherVersion, true, true},
      {R"({"state":{},"version":1.0})", RestoreOutcome::Restored, false, true},
      {R"({"state":{},"version":"2"})", RestoreOutcome::Restored, false, true},
      {R"({"state":{}})", RestoreOutcome::Restored, false, true},
      {"\"\xff\"", RestoreOutcome::Unreadable, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    const RestoredRecord record = readRecord(c.text, defaults());
    EXPECT_EQ(record.outcome, c.outcome);
    EXPECT_EQ(record.keepBackup, c.backup);
    EXPECT_EQ(record.state.fresh, c.fresh);
  }
}

TEST(Persistence, FieldsOfTheWrongFormTakeTheirDefaults) {
  struct {
    std::string state;
    // The field that must still have its default after reading.
    std::string check;
  } cases[] = {
      {R"("currencies":[])", "currencies"},
      {R"("currencies":["usd dollars"])", "currencies"},
      {R"("currencies":null)", "currencies"},
      {R"("active":7)", "active"},
      {R"("expr":"1 + 2")", "expr"},
      {R"("expr":["5"])", "expr"},
      {R"("rates":{"base":"USD","updatedAt":"x","rates":{"USD":1.0001}})", "rates"},
      {R"("rates":{"base":"USD","rates":{"USD":1}})", "rates"},
      {R"("lastChecked":1e300)", "lastChecked"},
      {R"("lastChecked":18446744073709551615)", "lastChecked"},
      {R"("lastChecked":true)", "lastChecked"},
      {R"("adjustments":"none")", "adjustments"},
      {R"("history":{"0":{}})", "history"},
      {R"("keypadOpen":1)", "keypadOpen"},
  };
  const AppState base = defaults();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // The valid haptics member follows the damaged one and differs from the default, so it shows
    // that reading went on past the damage.
    const std::string text = R"({"state":{)" + c.state + R"(,"haptics":false},"version":1})";
    const RestoredRecord record = readRecord(text, base);
    ASSERT_EQ(record.outcome, RestoreOutcome::Restored);
    const AppState& s = record.state;
    EXPECT_FALSE(s.haptics) << "the other fields are restored";
    if (c.check == "currencies") {
      // The same pointer as in base, so a refused list leaves the default object in place and not
      // an empty one.
      EXPECT_EQ(s.currencies, base.currencies);
    }
    if (c.check == "active") {
      EXPECT_EQ(s.active, "USD");
    }
    if (c.check == "expr") {
      EXPECT_EQ(s.expr, "");
    }
    if (c.check == "rates") {
      EXPECT_EQ(s.rates, base.rates);
    }
    if (c.check == "lastChecked") {
      // 1e300 and 18446744073709551615 both exceed an int64 and are refused, not clamped.
      EXPECT_EQ(s.lastChecked, 0);
    }
    if (c.check == "adjustments") {
      EXPECT_EQ(s.adjustments, base.adjustments);
    }
    if (c.check == "history") {
      EXPECT_EQ(s.history, base.history);
    }
    if (c.check == "keypadOpen") {
      EXPECT_TRUE(s.keypadOpen);
    }
  }
}

TEST(Persistence, ListsKeepTheirWellFormedMembers) {
  std::string history = "[";
  // With the late entry below this makes 121, more than the limit. Each has one amount in exponent
  // form, which must go without taking its entry along.
  for (int i = 0; i < 120; ++i) {
    history += (i ? "," : "") + std::string(R"({"id":"i)") + std::to_string(i) + R"(","at":)" + std::to_string(i) +
               R"(.7,"active":"EUR","expr":"1+)" + std::to_string(i) + R"(","values":{"EUR":"5","USD":"1e5","GBP":"-0.5"}})";
  }
  history += R"(,{"id":"late","at":1,"active":"EUR","expr":"1","values":{}}])";
  const RestoredRecord record = readRecord(R"({"state":{"history":)" + history + "}}", defaults());
  const auto& list = *record.state.history;
  // Reading stops at the limit, so the first entries of the array are kept and the late one is not
  // reached.
  ASSERT_EQ(list.size(), kHistoryLimit);
  EXPECT_EQ(list[3].at, 3) << "milliseconds lose their fraction";
  // USD "1e5" is dropped for its exponent. EUR stays "5" although the expression is 1+3: stored
  // amounts are not recomputed.
  EXPECT_EQ(list[3].values, (std::vector<std::pair<std::string, std::string>>{{"EUR", "5"}, {"GBP", "-0.5"}}));

  const RestoredRecord mixed = readRecord(
      R"({"state":{"currencies":["EUR","CHF","EUR"],"active":"CHF","adjustments":{"EUR":{"kind":"rate","per":"USD"},"CHF":{"kind":"rate","per":"EUR","value":0.94}}}})",
      defaults());
  // The second EUR is dropped and the first keeps its place.
  EXPECT_EQ(*mixed.state.currencies, (std::vector<std::string>{"EUR", "CHF"}));
  // CHF is not in the default list; it stays active because merge checks it against the list just
  // restored.
  EXPECT_EQ(mixed.state.active, "CHF");
  // The EUR adjustment has no value and is left out alone, without costing the CHF one.
  ASSERT_EQ(mixed.state.adjustments->size(), 1u);
  EXPECT_EQ(mixed.state.adjustments->begin()->first, "CHF");
}

}  // namespace
}  // namespace cambrel
