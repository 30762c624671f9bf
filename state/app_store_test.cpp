// The store's contract beyond the scenario table: identity of unchanged fields, the order and
// arguments of notifications, one save per update, and the asynchronous edges of refresh and copy.
#include "rates/built_in_rates.h"
#include "rates/rates_endpoint.h"
#include "services/icu_locale.h"
#include "state/app_store.h"

#include "tests/support/service_doubles.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace cambrel {
namespace {

// Fixture for the store tests. The store is built on the first call of store(), so a test can fill
// storage, set the clock or fail writes beforehand. After store_.reset() the next call builds a
// second store over the same doubles, which plays a restart of the page with its storage kept.
class StoreTest : public ::testing::Test {
 protected:
  AppStore& store() {
    if (!store_) store_ = std::make_unique<AppStore>(doubles_.with(locale_));
    return *store_;
  }
  // Throws when nothing has been saved under kStateKey, so tests that expect no record count the
  // key in items() instead.
  std::string saved() const { return doubles_.storage.items().at(std::string(kStateKey)); }

  testing::ServiceDoubles doubles_;
  IcuLocaleService locale_{"en-US"};
  // Declared last so that it is destroyed first: the store holds references into the doubles and
  // the locale, which must outlive it.
  std::unique_ptr<AppStore> store_;
};

// Builds its own store over another locale, since the fixture's is fixed to en-US. The list starts
// with INR, and that first code is the active one.
TEST_F(StoreTest, DefaultsFollowTheLanguage) {
  IcuLocaleService india("en-IN");
  AppStore store(doubles_.with(india));
  EXPECT_EQ(*store.getState()->currencies, (std::vector<std::string>{"INR", "USD", "EUR", "GBP"}));
  EXPECT_EQ(store.getState()->active, "INR");
  EXPECT_EQ(store.getState()->rates, builtInRates());
  EXPECT_FALSE(store.getState()->fresh);
}

// The fields are shared pointers, so these comparisons are of identity, not content: a field
// copied with equal content would still fail.
TEST_F(StoreTest, AnActionKeepsTheIdentityOfEveryFieldItDidNotSet) {
  store().restoreState();
  const StatePtr before = store().getState();
  store().press("7");
  const StatePtr after = store().getState();
  EXPECT_NE(before, after);
  EXPECT_EQ(before->currencies, after->currencies);
  EXPECT_EQ(before->rates, after->rates);
  EXPECT_EQ(before->adjustments, after->adjustments);
  EXPECT_EQ(before->history, after->history);
  EXPECT_EQ(after->expr, "7");

  store().addCurrency("CHF");
  EXPECT_NE(store().getState()->currencies, after->currencies);
  EXPECT_EQ(store().getState()->rates, after->rates);
  EXPECT_EQ(store().getState()->history, after->history);

  // The effective rates are recomputed only when the table or the adjustments change.
  const RatesTable effective = store().effectiveRates();
  store().press("1");
  EXPECT_EQ(store().effectiveRates(), effective);
  // EUR has no adjustment to remove, yet the call yields a new map. The memo goes by the identity
  // of its inputs, so the effective rates become a new object too.
  store().setAdjustment("EUR", std::nullopt);
  EXPECT_NE(store().getState()->adjustments, after->adjustments);
  EXPECT_NE(store().effectiveRates(), effective);
}

TEST_F(StoreTest, ListenersHearEachUpdateInOrderWithNewAndPrevious) {
  std::vector<std::string> calls;
  StatePtr seenPrevious;
  auto first = store().subscribe([&](const StatePtr& next, const StatePtr& previous) {
    calls.push_back("first " + next->expr);
    seenPrevious = previous;
  });
  // On the first press the storage must still be empty when the last listener runs. The check is
  // limited to "4" because by the second press the first save has happened.
  auto second = store().subscribe([&](const StatePtr& next, const StatePtr&) {
    calls.push_back("second " + next->expr);
    // Saving comes after every listener has been told.
    if (next->expr == "4") {
      EXPECT_EQ(doubles_.storage.items().count(std::string(kStateKey)), 0u);
    }
  });
  const StatePtr before = store().getState();
  store().press("4");
  EXPECT_EQ(calls, (std::vector<std::string>{"first 4", "second 4"}));
  EXPECT_EQ(seenPrevious, before);
  EXPECT_NE(saved().find("\"expr\":\"4\""), std::string::npos);

  first();
  first();  // twice is harmless
  store().press("2");
  EXPECT_EQ(calls.back(), "second 42");
  EXPECT_EQ(calls.size(), 3u);
  second();
  store_.reset();
  second();  // after the store is gone
}

// The remover is registered first, so it runs first and takes out a listener that the same
// notification has yet to reach. That is why the count stays 0 rather than 1. `later` is declared
// ahead of both because the remover captures it by reference before it is assigned.
TEST_F(StoreTest, AListenerRemovedDuringANotificationIsNotCalledAgain) {
  AppStore::Unsubscribe later;
  int laterCalls = 0;
  auto remover = store().subscribe([&](const StatePtr&, const StatePtr&) { later(); });
  later = store().subscribe([&](const StatePtr&, const StatePtr&) { ++laterCalls; });
  store().press("1");
  EXPECT_EQ(laterCalls, 0);
  remover();
}

// 10 USD becomes 8.96 EUR in the first update, while the list still has its 4 codes; the second
// update only shortens it to 3. A listener therefore never sees an active currency that is missing
// from the list.
TEST_F(StoreTest, RemovingTheActiveCurrencyNotifiesTwiceAndConvertsWhileItIsListed) {
  store().press("1");
  store().press("0");
  std::vector<std::pair<std::string, std::size_t>> seen;
  auto unsubscribe = store().subscribe([&](const StatePtr& next, const StatePtr&) {
    seen.emplace_back(next->active + " " + next->expr, next->currencies->size());
  });
  store().removeCurrency("USD");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, std::size_t>{"EUR 8.96", 4}));
  EXPECT_EQ(seen[1], (std::pair<std::string, std::size_t>{"EUR 8.96", 3}));
  unsubscribe();
}

TEST_F(StoreTest, RestoreNotifiesButDoesNotSave) {
  doubles_.storage.write(kStateKey, R"({"state":{"expr":"12"},"version":1})");
  int updates = 0;
  auto unsubscribe = store().subscribe([&](const StatePtr&, const StatePtr&) { ++updates; });
  store().restoreState();
  EXPECT_EQ(updates, 1);
  // Compared as whole text: a save would have written the other fields of the state as well, so
  // even a harmless rewrite shows up here.
  EXPECT_EQ(saved(), R"({"state":{"expr":"12"},"version":1})");
  EXPECT_TRUE(store().getState()->fresh);
  EXPECT_EQ(store().getState()->status, RefreshStatus::Idle);
  unsubscribe();
}

// A failed write is not undone in the state. Each save writes the whole record, so the next one
// that succeeds also brings in what was missed: "5" is refused by the full storage, then "51" is
// stored.
TEST_F(StoreTest, AFailedWriteKeepsTheChangeAndTheNextUpdateWritesEverything) {
  doubles_.storage.setFull(true);
  store().press("5");
  EXPECT_EQ(doubles_.storage.items().count(std::string(kStateKey)), 0u);
  EXPECT_EQ(store().getState()->expr, "5");
  doubles_.storage.setFull(false);
  store().press("1");
  EXPECT_NE(saved().find("\"expr\":\"51\""), std::string::npos);
}

TEST_F(StoreTest, TheBackupIsWrittenOnceAndAReadableRecordNeedsNone) {
  doubles_.storage.write(kStateKey, "{\"state\":");
  store().restoreState();
  store().press("1");
  EXPECT_EQ(doubles_.storage.items().at(std::string(kBackupKey)), "{\"state\":");
  // Replaces the backup by hand, so that a second backup at the next save would be noticed.
  doubles_.storage.write(kBackupKey, "kept");
  store().press("2");
  EXPECT_EQ(doubles_.storage.items().at(std::string(kBackupKey)), "kept");

  // A second run over the now readable record leaves the backup alone.
  store_.reset();
  store().restoreState();
  // The restored expression is fresh, so the digit starts a new number instead of extending the
  // old one.
  store().press("3");
  EXPECT_EQ(doubles_.storage.items().at(std::string(kBackupKey)), "kept");
  EXPECT_EQ(store().getState()->expr, "3");
}

// The key press and the added currency come while the request is out. The answer must be applied
// to the state as it is on arrival; applying it to the one the check started from would lose both.
TEST_F(StoreTest, RefreshChangesOnlyItsThreeFields) {
  store().refreshRates(true);
  store().press("9");
  store().addCurrency("CHF");
  const StatePtr during = store().getState();
  bool done = false;
  ASSERT_EQ(doubles_.http.requests().size(), 1u);
  EXPECT_EQ(doubles_.http.requests()[0], ratesEndpoint());
  store_->refreshRates(true, [&] { done = true; });
  EXPECT_TRUE(done);  // a check is running: ends at once
  doubles_.http.respond(200, R"({"base":"USD","updatedAt":"2026-11-02T00:00:00Z","rates":{"USD":1,"EUR":0.5}})");
  const StatePtr after = store().getState();
  EXPECT_EQ(after->expr, "9");
  EXPECT_EQ(after->currencies, during->currencies);
  EXPECT_EQ(after->history, during->history);
  EXPECT_NE(after->rates, during->rates);
  EXPECT_FALSE(after->rates->source.has_value());
}

// An unreadable time in the answer leaves the held table in place, but the check still ends as
// idle and sets lastChecked. "done" comes last, so a caller that reads the store in its callback
// finds the outcome there.
TEST_F(StoreTest, RefreshEndsAfterTheUpdateAndDropsAnOlderOrUnreadableTable) {
  std::vector<std::string> order;
  auto unsubscribe = store().subscribe([&](const StatePtr& next, const StatePtr&) {
    order.push_back(std::string(statusName(next->status)));
  });
  store().refreshRates(false, [&] { order.push_back("done"); });
  doubles_.http.respond(200, R"({"base":"USD","updatedAt":"yesterday","rates":{"USD":1}})");
  EXPECT_EQ(order, (std::vector<std::string>{"loading", "idle", "done"}));
  EXPECT_EQ(store().getState()->rates, builtInRates());
  EXPECT_EQ(store().getState()->lastChecked, 1793620800000);
  unsubscribe();
}

// The held time "soon" cannot be compared with anything. A readable time wins even when it is as
// old as 2020; otherwise such a table could never be replaced.
TEST_F(StoreTest, ATableWhoseTimeCannotBeReadIsReplacedByAnyReadableOne) {
  doubles_.storage.write(kStateKey,
                 R"({"state":{"rates":{"base":"USD","updatedAt":"soon","rates":{"USD":1,"EUR":2}}},"version":1})");
  store().restoreState();
  ASSERT_EQ(store().getState()->rates->updatedAt, "soon");
  store().refreshRates(true);
  doubles_.http.respond(200, R"({"base":"USD","updatedAt":"2020-01-01T00:00:00.000Z","rates":{"USD":1,"EUR":0.9}})");
  EXPECT_EQ(store().getState()->rates->updatedAt, "2020-01-01T00:00:00.000Z");
}

// The clock is one hour before the saved check, so the elapsed time is -3600000, which a plain
// "less than kRefreshIntervalMs" test would take for a recent check. The refresh must start all
// the same.
TEST_F(StoreTest, WithTheClockSetBackTheLastCheckIsLongAgo) {
  doubles_.storage.write(kStateKey, R"({"state":{"lastChecked":1793620800000},"version":1})");
  store().restoreState();
  doubles_.clock.set(1793620800000 - 3600000);
  store().refreshRates(false);
  EXPECT_EQ(doubles_.http.requests().size(), 1u);
  EXPECT_TRUE(doubles_.http.respond(503, "busy"));
  // The check just made counts from the clock as it is now.
  doubles_.clock.set(1793620800000 - 3600000 + 60000);
  // Only 60000 of the 1800000 ms have passed since the failed check ended, so no second request
  // goes out: a failure holds off unforced checks as well.
  store().refreshRates(false);
  EXPECT_EQ(doubles_.http.requests().size(), 1u);
}

// The request outlives the store, and its late answer must not reach the destroyed object.
TEST_F(StoreTest, AnAnswerAfterTheStoreIsGoneIsIgnored) {
  store().refreshRates(true);
  store_.reset();
  EXPECT_TRUE(doubles_.http.respond(200, R"({"base":"USD","updatedAt":"2026-11-02T00:00:00Z","rates":{"USD":1}})"));
}

// Keeps each write and its callback until the test answers it, which opens the gap between asking
// the clipboard and its reply.
class SlowClipboard final : public Clipboard {
 public:
  void writeText(const std::string& text, Done done) override { pending.emplace_back(text, std::move(done)); }
  std::vector<std::pair<std::string, Done>> pending;
};

TEST_F(StoreTest, CopyRecordsHistoryOnlyOnceTheClipboardTookTheText) {
  SlowClipboard slow;
  AppStore store(Services{doubles_.storage, doubles_.http, doubles_.clock, slow, doubles_.console, locale_});
  for (const char* key : {"1", "2", "+", "3"}) store.press(key);
  // A starting value that no copy yields, to tell a callback not yet called from one that brought
  // no toast.
  std::optional<std::string> toast = "unset";
  store.copyValue("JPY", [&](CopyOutcome outcome) { toast = std::move(outcome.toast); });
  ASSERT_EQ(slow.pending.size(), 1u);
  // 12+3 is 15 USD, shown as 2362 in the JPY row. The clipboard gets plain digits, while the toast
  // groups them as 2,362.
  EXPECT_EQ(slow.pending[0].first, "2362");
  EXPECT_TRUE(store.getState()->history->empty());
  EXPECT_EQ(toast, "unset");
  slow.pending[0].second(true);
  EXPECT_EQ(toast, "Copied 2,362 JPY");
  ASSERT_EQ(store.getState()->history->size(), 1u);
  EXPECT_EQ(store.getState()->history->front().expr, "12+3");
}

// The amount typed is 0.012345, but the row shows 0.01; both the clipboard and the toast use the
// shown amount.
TEST_F(StoreTest, TheCopiedMessageShowsTheCopiedAmount) {
  for (const char* key : {"0", ".", "0", "1", "2", "3", "4", "5"}) store().press(key);
  std::optional<std::string> toast;
  store().copyValue("USD", [&](CopyOutcome outcome) { toast = std::move(outcome.toast); });
  EXPECT_EQ(doubles_.clipboard.written().back(), "0.01");
  EXPECT_EQ(toast, "Copied 0.01 USD");
}

// "5" alone is no calculation, so its "=" records nothing. The "+" and "3" then make 5+3, which
// press turns into 8 without an entry, because the recording sits in handleKey.
TEST_F(StoreTest, HandleKeyRecordsBeforeEqualsOnlyForACalculation) {
  store().handleKey("5");
  store().handleKey("=");
  EXPECT_TRUE(store().getState()->history->empty());
  store().handleKey("+");
  store().handleKey("3");
  store().press("=");  // press alone never records
  EXPECT_TRUE(store().getState()->history->empty());
  EXPECT_EQ(store().getState()->expr, "8");
}

TEST_F(StoreTest, BadArgumentsAreRefusedWithoutAnUpdate) {
  int updates = 0;
  auto unsubscribe = store().subscribe([&](const StatePtr&, const StatePtr&) { ++updates; });
  store().addCurrency("");
  store().addCurrency("US D");
  store().setCurrencies({});
  // The list holds the active USD, so it is the malformed second code that gets it refused.
  store().setCurrencies({"USD", "E\"R"});
  store().setAdjustment("", Adjustment::fee(3));
  // The two entries fail for different reasons: the first has an expression that cannot be read,
  // the second a good expression with an empty currency.
  store().restoreHistory(HistoryEntry{"x", 0, "USD", "2+abc", {}});
  store().restoreHistory(HistoryEntry{"x", 0, "", "2", {}});
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(store().getState()->currencies->size(), 4u);
  unsubscribe();
}

}  // namespace
}  // namespace cambrel
