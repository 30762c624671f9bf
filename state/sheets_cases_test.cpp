// The sheet view models on the shared table tests/cases/sheets.json, over a real store restored from
// each case's saved record; web/test/sheets.test.mjs runs the same table on the WebAssembly module.
// Models are turned into JSON with the member names the page sees.
#include "rates/json_writer.h"
#include "services/icu_locale.h"
#include "state/app_store.h"
#include "state/history_sheet.h"
#include "state/picker.h"
#include "state/rate_editor.h"
#include "state/settings_model.h"
#include "tests/support/cases.h"
#include "tests/support/service_doubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// Objects in `want` name members that must match; arrays must match element by element.
void expectMatches(const Json& got, const Json& want, const std::string& path) {
  // Each recursive call adds to the path, so a failure names its place, as in "settings.a[0]". A
  // failed ASSERT ends only the call it stands in, and the callers go on to the next member.
  if (want.is_object()) {
    ASSERT_TRUE(got.is_object()) << path << ": " << got.dump();
    for (const auto& [name, value] : want.items()) {
      ASSERT_TRUE(got.contains(name)) << path << "." << name << " missing in " << got.dump();
      expectMatches(got.at(name), value, path + "." + name);
    }
  } else if (want.is_array()) {
    ASSERT_TRUE(got.is_array()) << path << ": " << got.dump();
    // The sizes are compared first so that got.at(i) stays in range; an empty array in the table
    // therefore demands an empty one.
    ASSERT_EQ(got.size(), want.size()) << path << ": " << got.dump();
    for (std::size_t i = 0; i < want.size(); ++i) expectMatches(got.at(i), want.at(i), path + "[" + std::to_string(i) + "]");
  } else {
    // Numbers compare by value, so 5 in the table matches 5.0.
    EXPECT_EQ(got, want) << path;
  }
}

// Starts as an object so that an empty map equals {} in the table, where a default Json would be
// null.
Json adjustmentsJson(const AdjustmentMap& map) {
  Json out = Json::object();
  for (const auto& [code, adjustment] : map) out[code] = toJson(adjustment);
  return out;
}

// A store restored from one of the table's records, at the case's time.
class Fixture {
 public:
  // A case may leave out "now"; the picker and rate editor tests then run at this fixed time,
  // while the history and settings tests read it with at() and so need it.
  Fixture(const Json& table, const Json& item) : doubles_(item.value("now", std::int64_t{1793523600000})) {
    doubles_.storage.write(kStateKey, table.at("records").at(item.at("record").get<std::string>()).dump());
    store_ = std::make_unique<AppStore>(doubles_.with(locale_));
    store_->restoreState();
  }
  AppStore& store() { return *store_; }
  LocaleService& locale() { return locale_; }

 private:
  testing::ServiceDoubles doubles_;
  IcuLocaleService locale_{"en-US"};
  // Comes last and so is destroyed first, while the doubles and the locale handed to it still
  // exist.
  std::unique_ptr<AppStore> store_;
};

// Loads the table once for the suite. The tests only read it, and each case builds its own
// Fixture, so a store changed by one case does not reach the next.
class SheetCases : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { table_ = std::make_unique<Json>(testing::loadCases("sheets.json")); }
  static const Json& table() { return *table_; }
  static std::unique_ptr<Json> table_;
};
std::unique_ptr<Json> SheetCases::table_;

// Sections are matched by position, and within one a case checks only what it names: the full list
// of codes, their count, the first or last code, or chosen rows.
TEST_F(SheetCases, PickerSections) {
  for (const Json& c : table().at("picker")) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    Fixture fixture(table(), c);
    PickerModeler picker(fixture.locale());
    const auto sections = picker.sections(*fixture.store().getState(), c.at("query").get<std::string>());
    const Json& want = c.at("want");
    ASSERT_EQ(sections.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      const PickerSection& section = sections[i];
      const Json& w = want[i];
      SCOPED_TRACE(section.title);
      EXPECT_EQ(section.title, w.at("title").get<std::string>());
      Json codes = Json::array();
      for (const auto& row : section.rows) codes.push_back(row.code);
      if (w.contains("codes")) {
        EXPECT_EQ(codes, w.at("codes"));
      }
      if (w.contains("count")) {
        EXPECT_EQ(section.rows.size(), w.at("count").get<std::size_t>());
      }
      if (w.contains("first")) {
        EXPECT_EQ(codes.front(), w.at("first"));
      }
      if (w.contains("last")) {
        EXPECT_EQ(codes.back(), w.at("last"));
      }
      // Held in a named value because items() refers to it, and a temporary could be gone during
      // the loop.
      const Json rows = w.value("rows", Json::object());
      for (const auto& [code, members] : rows.items()) {
        const auto row = std::find_if(section.rows.begin(), section.rows.end(), [&](const PickerRow& r) { return r.code == code; });
        ASSERT_NE(row, section.rows.end()) << code;
        expectMatches(fieldsJson(*row), members, code);
      }
    }
  }
}

// One editor lives through a case's steps, so each step builds on the ones before; within a step
// the actions run in the order the table lists them.
TEST_F(SheetCases, RateEditorSteps) {
  for (const Json& c : table().at("rateEditor")) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    Fixture fixture(table(), c);
    AppStore& store = fixture.store();
    RateEditor editor(*store.getState(), c.at("code").get<std::string>());
    int index = 0;
    for (const Json& step : c.at("steps")) {
      SCOPED_TRACE("step " + std::to_string(index++) + ": " + step.dump());
      Json got = Json::object();
      for (const auto& [action, arg] : step.items()) {
        if (action == "mode") {
          editor.setMode(*enumFrom<RateMode>(arg.get<std::string>()));
        } else if (action == "feeText") {
          editor.setFeeText(arg.get<std::string>());
        } else if (action == "rateText") {
          editor.setRateText(arg.get<std::string>());
        } else if (action == "quickFee") {
          editor.chooseQuickFee(arg.get<int>());
        } else if (action == "flip") {
          editor.flip();
        } else if (action == "compare") {
          editor.setComparison(*store.getState(), arg.get<std::string>());
        } else if (action == "save") {
          got["saved"] = editor.save(store);
        } else if (action != "want" && action != "adjustments") {
          FAIL() << "unknown step " << action;
        }
      }
      // A step that saves is compared on the save's result alone; any other step compares the view
      // after its actions.
      if (!got.contains("saved")) got = fieldsJson(editor.view(*store.getState(), fixture.locale()));
      if (step.contains("want")) expectMatches(got, step.at("want"), "view");
      if (step.contains("adjustments")) {
        // Compared whole, unlike `want`: an extra or missing adjustment fails, and so does another
        // order of the codes, since ordered_json compares its members in order.
        EXPECT_EQ(adjustmentsJson(*store.getState()->adjustments), step.at("adjustments"));
      }
    }
  }
}

TEST_F(SheetCases, HistorySheet) {
  for (const Json& c : table().at("history")) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    Fixture fixture(table(), c);
    AppStore& store = fixture.store();
    const Json steps = c.value("steps", Json::array());
    for (const Json& step : steps) {
      // If a step names both, the single removal comes before the clearing; only the presence of
      // "clearHistory" counts, not its value.
      if (step.contains("removeHistory")) store.removeHistory(step.at("removeHistory").get<std::string>());
      if (step.contains("clearHistory")) store.clearHistory();
    }
    const auto model = historySheetModel(*store.getState(), c.at("now").get<std::int64_t>(), fixture.locale());
    expectMatches(fieldsJson(model), c.at("want"), "history");
  }
}

TEST_F(SheetCases, Settings) {
  for (const Json& c : table().at("settings")) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    Fixture fixture(table(), c);
    // The case's own time is passed in, so the table can expect an exact age in the rates text.
    const auto model = settingsModel(*fixture.store().getState(), c.at("now").get<std::int64_t>(), fixture.locale());
    expectMatches(fieldsJson(model), c.at("want"), "settings");
  }
}

}  // namespace
}  // namespace cambrel
