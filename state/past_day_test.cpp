// The past-day scenarios of tests/cases/past_days.json over the native doubles, with a relay
// folder that answers from the table's files; web/test/past_days.test.mjs runs the same table
// against the WebAssembly store.
#include "rates/json_writer.h"
#include "rates/civil_day.h"
#include "rates/rates_endpoint.h"
#include "services/icu_locale.h"
#include "state/main_screen.h"
#include "state/past_days.h"
#include "state/series_loader.h"
#include "tests/support/cases.h"
#include "tests/support/service_doubles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// Counts from 1 December 2025, the first day of the index served below, so isoDayAfter(10) is
// 2025-12-11.
std::string isoDayAfter(int n) { return isoDay(*parseIsoDay("2025-12-01") + n); }

// Plays one scenario: run feeds a step's inputs to the store and to PastDays and answers the
// requests they cause, then check compares the outcome with what the step wants. Storage and clock
// belong to the doubles and outlive a restart, while the store and PastDays are made anew, which
// tells what was saved from what was only in memory.
class Session {
 public:
  // The table is held by reference and must outlive the session. Its record goes into storage
  // before start, so that restoreState finds it.
  explicit Session(const Json& table) : table_(table), doubles_(table.at("now").get<std::int64_t>()) {
    doubles_.storage.write(kStateKey, table.at("record").dump());
    start();
  }

  void start() {
    // PastDays was built on the old store, so it goes before that store is replaced.
    past_.reset();
    store_ = std::make_unique<AppStore>(doubles_.with(locale_));
    past_ = std::make_unique<PastDays>(*store_, doubles_.http, doubles_.storage, doubles_.clock);
    store_->restoreState();
  }

  // Answers every request, including those a response leads to, from the table's files.
  void serve() {
    // The address of an empty path is the prefix common to the relay's files; cutting it off
    // leaves names such as "history/index.json", as the case table lists them.
    const std::string origin = relayFileUrl(store_->relayEndpoint(), "");
    while (doubles_.http.pending() > 0) {
      // The list of requests keeps those already answered, so answered_ points at the oldest open
      // one. It is not reset between steps or restarts.
      const std::string url = doubles_.http.requests().at(answered_++);
      const std::string path = url.substr(origin.size());
      // Noted before the answer is chosen, so a request that fails offline or gets a 404 is
      // counted too.
      requests_.push_back(path);
      const Json& files = table_.at("files");
      if (offline_) {
        doubles_.http.fail("offline");
      } else if (files.contains(path)) {
        doubles_.http.respond(200, files.at(path).dump());
      } else {
        doubles_.http.respond(404, "");
      }
    }
  }

  // The inputs of a step take effect in the order written here, whatever the order of its keys:
  // going offline, for instance, comes before the day is shown. Clearing requests_ first limits a
  // step's "requests" to its own.
  void run(const Json& step) {
    requests_.clear();
    if (step.value("restart", false)) start();
    // Holds for the following steps until one of them names it again.
    if (step.contains("offline")) offline_ = step.at("offline").get<bool>();
    if (step.contains("advance")) doubles_.clock.advance(step.at("advance").get<std::int64_t>());
    if (step.value("today", false)) past_->showToday();
    if (step.contains("record")) {
      for (const Json& key : step.at("record")) store_->press(key.get<std::string>());
      store_->recordHistory();
    }
    if (step.contains("chart")) {
      const Json& chart = step.at("chart");
      past_->openChart(chart.at(0).get<std::string>(), chart.at(1).get<std::string>(), chart.at(2).get<std::string>(), {});
    }
    if (step.contains("copy")) {
      store_->press("+"), store_->press("0");  // a calculation typed, so that the copy records it
      store_->copyValue(step.at("copy").get<std::string>(), [this](CopyOutcome outcome) { toast_ = std::move(outcome.toast); });
    }
    if (step.contains("show")) {
      // A day that is shown reports no text, so an old failure has to be cleared or it would pass
      // for this step's.
      failure_ = std::nullopt;
      past_->show(step.at("show").get<std::string>(), [this](std::optional<std::string> failure) { failure_ = std::move(failure); });
    }
    serve();
  }

  // Compares only what the step names. A missing text is turned into null, so a case can demand
  // that there is none.
  void check(const Json& want, const std::string& where) {
    if (want.contains("failure")) {
      EXPECT_EQ(failure_ ? Json(*failure_) : Json(nullptr), want.at("failure")) << where;
    }
    if (want.contains("toast")) {
      EXPECT_EQ(toast_ ? Json(*toast_) : Json(nullptr), want.at("toast")) << where;
    }
    if (want.contains("chip")) {
      const auto chip = past_->chip();
      EXPECT_EQ(chip ? Json(chip->text) : Json(nullptr), want.at("chip")) << where;
    }
    if (want.contains("rows")) {
      MainScreenModeler modeler(locale_);
      const MainScreenModel model = modeler.build(*store_->getState(), doubles_.clock.nowMs());
      Json rows = Json::object();
      // Objects of ordered_json compare in order, so this checks the sequence of the rows as well
      // as their amounts.
      for (const CurrencyRowModel& row : model.rows) rows[row.look.code] = row.amount.value;
      EXPECT_EQ(rows, want.at("rows")) << where;
    }
    if (want.contains("chart")) {
      Json got = fieldsJson(past_->chart());
      // The coordinates are reduced to their count, and each point is checked through its text
      // instead. Both need "xs", so it is erased only after the loop.
      got["points"] = got.at("xs").size();
      Json texts = Json::array();
      for (std::size_t i = 0; i < got.at("xs").size(); ++i) texts.push_back(past_->chartPoint(i)->text);
      got["texts"] = texts;
      for (const char* axis : {"xTicks", "yTicks", "lines"}) {
        Json labels = Json::array();
        for (const Json& item : got.at(axis)) labels.push_back(item.at("label"));
        // Gathers the labels of each axis or line list under a name of its own, such as
        // "xTicksLabels", so a case can check the words without the positions.
        got[std::string(axis) + "Labels"] = labels;
      }
      got.erase("xs"), got.erase("ys");
      if (std::getenv("PRINT_CHART")) std::cout << got.dump(1) << "\n";
      // Only the names in the case are compared; one the chart lacks makes at throw, so a misspelt
      // name cannot pass unnoticed.
      for (const auto& [name, value] : want.at("chart").items()) EXPECT_EQ(got.at(name), value) << where << " " << name;
    }
    if (want.contains("requests")) {
      EXPECT_EQ(Json(requests_), want.at("requests")) << where;
    }
    if (want.contains("historyDay")) {
      const auto& history = *store_->getState()->history;
      ASSERT_FALSE(history.empty()) << where;
      const auto day = past_->historyDay(history.front().at, doubles_.clock.nowMs());
      const Json& expected = want.at("historyDay");
      // Null in the case means that the entry must have no day to tell of.
      if (expected.is_null()) {
        EXPECT_FALSE(day) << where;
      } else {
        ASSERT_TRUE(day) << where;
        const Json got{{"note", day->note}, {"day", day->day}, {"useDay", day->useDay}, {"useToday", day->useToday}};
        for (const auto& [name, value] : expected.items()) EXPECT_EQ(got.at(name), value) << where << " " << name;
      }
    }
  }

 private:
  const Json& table_;
  IcuLocaleService locale_{"en-US"};
  testing::ServiceDoubles doubles_;
  // Declared before past_ and so destroyed after it, the same order that start keeps.
  std::unique_ptr<AppStore> store_;
  std::unique_ptr<PastDays> past_;
  std::size_t answered_ = 0;
  bool offline_ = false;
  std::vector<std::string> requests_;
  std::optional<std::string> failure_;
  std::optional<std::string> toast_;
};

TEST(PastDays, CaseTable) {
  const Json table = testing::loadCases("past_days.json");
  for (const Json& scenario : table.at("scenarios")) {
    // Each scenario gets its own session, while its steps share one and build on each other. The
    // step numbers in a failure message start at 0.
    Session session(table);
    std::size_t index = 0;
    for (const Json& step : scenario.at("steps")) {
      const std::string where = scenario.at("name").get<std::string>() + ", step " + std::to_string(index++);
      session.run(step);
      if (step.contains("want")) session.check(step.at("want"), where);
    }
  }
}

// What the loader keeps is bounded, and a kept copy that cannot be read costs nothing but the copy.
TEST(PastDays, KeepsTheLastSixtyDaysAndSurvivesABrokenCopy) {
  testing::ServiceDoubles doubles(1774008000000);
  // Text that is not JSON must act like an empty storage: the loads below still succeed and the
  // record is replaced.
  doubles.storage.write(kPastDaysKey, "{not json");
  PastDayLoader loader(doubles.http, doubles.storage, doubles.clock, ratesEndpoint());
  std::string days(80, '1');
  const std::string index = Json{{"first", "2025-12-01"}, {"last", isoDayAfter(80 - 1)}, {"days", days}}.dump();
  int shown = 0;
  for (int i = 0; i < 70; ++i) {
    loader.load(isoDayAfter(i), [&](Result<PastDayPtr, PastDayFailure> outcome) { shown += outcome.ok() ? 1 : 0; });
    while (doubles.http.pending() > 0) {
      // The last request is the open one, since a table is asked only after the index has been
      // answered and each load is served before the next.
      const std::string& url = doubles.http.requests().back();
      doubles.http.respond(200, url.ends_with("index.json") ? index
                                                            : R"({"base":"USD","updatedAt":"x","rates":{"USD":1,"EUR":0.9}})");
    }
  }
  EXPECT_EQ(shown, 70);
  const Json kept = Json::parse(*doubles.storage.read(kPastDaysKey));
  ASSERT_EQ(kept.at("days").size(), kPastDaysKept);
  // Of days 0 to 69 the first ten had to make room, which leaves 10 to 69, oldest first.
  EXPECT_EQ(kept.at("days").front().at(0), isoDayAfter(10));
  EXPECT_EQ(kept.at("days").back().at(0), isoDayAfter(69));
}

// The relay its host hands the store over is where the past days are asked too.
TEST(PastDays, AreAskedFromTheStoresRelay) {
  testing::ServiceDoubles doubles(1774008000000);
  IcuLocaleService locale("en-US");
  AppStore store(doubles.with(locale));
  // The address ends in a slash, and the URL expected below shows that it is not doubled when the
  // file's path is joined on.
  ASSERT_TRUE(store.setRatesAddress("https://127.0.0.1:47444/"));
  PastDays past(store, doubles.http, doubles.storage, doubles.clock);
  past.show(isoDayAfter(3), [](std::optional<std::string>) {});
  // Nothing has been answered yet, so only the index can have been asked; the day's own file would
  // follow it.
  ASSERT_EQ(doubles.http.requests().size(), 1u);
  EXPECT_EQ(doubles.http.requests().front(), "https://127.0.0.1:47444/history/index.json");
}

// A closed year kept once is never asked again, even by a later run; the year still open is asked
// once a run. An answer that comes after its loader has gone reaches no one.
TEST(SeriesLoader, KeepsClosedYearsAndDropsAnswersAfterItIsGone) {
  testing::ServiceDoubles doubles(1774008000000);  // 2026-03-20
  // Five days across the turn of the year, so that two year files are needed, one closed and one
  // still open on the doubles' date.
  const std::int64_t from = *parseIsoDay("2025-12-29");
  const std::int64_t to = *parseIsoDay("2026-01-02");
  const auto year = [](const char* first) { return Json{{"first", first}, {"rates", {0.9, nullptr, 0.91}}}.dump(); };
  const auto daily = [&](SeriesLoader& loader) {
    // Stays empty if the loader never calls back, which the callers' assertions tell apart from a
    // failed result.
    std::optional<Result<RateSeries>> got;
    loader.daily("EUR", from, to, [&](Result<RateSeries> series) { got = std::move(series); });
    while (doubles.http.pending() > 0) {
      // Answered oldest first.
      const std::string& url = doubles.http.requests()[doubles.http.requests().size() - doubles.http.pending()];
      doubles.http.respond(200, year(url.ends_with("2025.json") ? "2025-12-29" : "2026-01-01"));
    }
    return got;
  };
  {
    SeriesLoader first(doubles.http, doubles.storage, doubles.clock, ratesEndpoint());
    const auto got = daily(first);
    ASSERT_TRUE(got && got->ok());
    // The 2025 file gives 29 to 31 December as 0.9, none, 0.91; the 2026 file gives 1 and 2
    // January as 0.9 and none. Its third value is for 3 January, past the end of the range.
    EXPECT_EQ((*got)->rates, (std::vector<std::optional<double>>{0.9, std::nullopt, 0.91, 0.9, std::nullopt}));
    EXPECT_EQ(doubles.http.requests().size(), 2u);
  }
  SeriesLoader later(doubles.http, doubles.storage, doubles.clock, ratesEndpoint());
  ASSERT_TRUE(daily(later));
  // Two requests came from the first loader, so the third is this one's only request: 2025 came
  // out of the shared storage.
  ASSERT_EQ(doubles.http.requests().size(), 3u);
  EXPECT_TRUE(doubles.http.requests().back().ends_with("series/EUR/2026.json"));

  // Outlives both loaders, because their callbacks refer to it.
  bool called = false;
  {
    SeriesLoader gone(doubles.http, doubles.storage, doubles.clock, ratesEndpoint());
    gone.weekly("EUR", [&](Result<RateSeries>) { called = true; });
    PastDayLoader goneToo(doubles.http, doubles.storage, doubles.clock, ratesEndpoint());
    goneToo.load(isoDayAfter(3), [&](Result<PastDayPtr, PastDayFailure>) { called = true; });
  }
  // Destroying the loaders does not withdraw their requests, so both answers still arrive and must
  // be dropped.
  ASSERT_EQ(doubles.http.pending(), 2u);
  while (doubles.http.pending() > 0) doubles.http.respond(200, year("2026-01-01"));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace cambrel
