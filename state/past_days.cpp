/*
 * Joins the store to the loaders of past rates: one path puts a past day's table into the store,
 * the other builds a pair's chart from two separately loaded series. Both answer through
 * callbacks, so each request takes a number from its own counter, and an answer whose number is no
 * longer current is dropped. The callbacks also hold a weak pointer to self_, which expires with
 * the object. Store changes are passed on to historyDays_, which historyDay asks later.
 */
#include "state/past_days.h"

#include "rates/civil_day.h"

#include <utility>

namespace cambrel {

PastDays::PastDays(AppStore& store, HttpClient& http, Storage& storage, Clock& clock)
    : store_(store),
      loader_(http, storage, clock, store.relayEndpoint()),
      historyDays_(storage),
      series_(http, storage, clock, store.relayEndpoint()),
      clock_(clock),
      self_(std::make_shared<PastDays*>(this)) {
  unsubscribe_ = store_.subscribe([this](const StatePtr& next, const StatePtr& previous) { historyDays_.observe(*next, *previous); });
}

PastDays::~PastDays() {
  // The subscribed lambda holds a bare `this`, unlike the load callbacks, so it must be
  // unsubscribed before the members go.
  if (unsubscribe_) unsubscribe_();
}

void PastDays::show(std::string_view asked, std::function<void(std::optional<std::string>)> done) {
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<PastDays*> alive = self_;
  loader_.load(asked, [alive, generation, done = std::move(done)](Result<PastDayPtr, PastDayFailure> outcome) {
    auto self = alive.lock();
    if (!self) return;
    PastDays& days = **self;
    // A newer show or a showToday has moved the counter on; this answer changes nothing and its
    // `done` is not called.
    if (generation != days.generation_) return;
    if (!outcome.ok()) {
      if (done) done(pastDayFailureText(outcome.error(), days.loader_.index()));
      return;
    }
    days.store_.showPastDay(std::move(outcome).value());
    if (done) done(std::nullopt);
  });
}

void PastDays::showToday() {
  // Raised even when today's table is already shown, since a show may still be running.
  ++generation_;
  if (store_.getState()->pastDay) store_.showPastDay(nullptr);
}

std::optional<HistoryDayModel> PastDays::historyDay(std::int64_t at, std::int64_t nowMs) const {
  const auto day = historyDays_.dayOf(at);
  if (!day) return std::nullopt;
  return historyDayModel(*day, nowMs);
}

void PastDays::chartLoading(std::string_view base, std::string_view quote, std::string_view rangeName) {
  ++chartGeneration_;
  chart_ = ChartBuilder::loading(base, quote, enumFrom<ChartRange>(rangeName).value_or(ChartRange::Year));
}

void PastDays::openChart(std::string_view base, std::string_view quote, std::string_view rangeName, std::function<void()> done) {
  const ChartRange range = enumFrom<ChartRange>(rangeName).value_or(ChartRange::Year);
  chartLoading(base, quote, rangeName);
  // Read after chartLoading, which has just raised the counter; an earlier reading would make both
  // answers look outdated.
  const std::uint64_t generation = chartGeneration_;
  const std::int64_t today = utcDayOf(clock_.nowMs());
  const auto from = rangeStart(range, today);
  struct Pair {
    std::optional<RateSeries> base, quote;
    int remaining = 2;
  };
  auto pair = std::make_shared<Pair>();
  std::weak_ptr<PastDays*> alive = self_;
  auto land = [alive, generation, pair, base = std::string(base), quote = std::string(quote), range, from, today,
               done = std::move(done)](bool isBase, Result<RateSeries> series) {
    (isBase ? pair->base : pair->quote) = series.ok() ? std::optional(std::move(series).value()) : std::nullopt;
    // The series that lands first is only stored; the second, loaded or failed, goes on to finish
    // the chart.
    if (--pair->remaining > 0) return;
    auto self = alive.lock();
    if (!self || generation != (**self).chartGeneration_) return;
    PastDays& days = **self;
    if (!pair->base || !pair->quote) {
      days.chart_.loading = false;
      days.chart_.failure = "The chart cannot be loaded. Check the connection and try again.";
    } else {
      const AppState& state = *days.store_.getState();
      std::optional<double> market;
      const RatesMap::Entry* b = state.rates->rates->find(base);
      const RatesMap::Entry* q = state.rates->rates->find(quote);
      // Both rates are against the same unit: with base at 0.8 and quote at 0.9, 1 base is 0.9 /
      // 0.8 = 1.125 quote.
      if (b && q && b->rate > 0) market = q->rate / b->rate;
      const auto own = market ? ownRateLine(state, base, quote, *market) : std::nullopt;
      const auto adjustment = state.adjustments->find(base);
      const bool fee = adjustment != state.adjustments->end() && adjustment->second.kind == AdjustmentKind::Fee;
      days.chart_ = days.chartBuilder_.build(base, quote, range, pairPoints(*pair->base, *pair->quote, from.value_or(INT64_MIN / 2), today),
                                             market, own, fee, days.store_.locale());
    }
    if (done) done();
  };
  // Both share `land`; the second call comes once the first has been made.
  auto landShared = std::make_shared<decltype(land)>(std::move(land));
  const bool daily = range == ChartRange::Month || range == ChartRange::Year;
  for (const bool isBase : {true, false}) {
    const std::string code(isBase ? base : quote);
    auto next = [landShared, isBase](Result<RateSeries> series) { (*landShared)(isBase, std::move(series)); };
    if (daily) {
      // `from` has a value here, as rangeStart gives none only for All, which takes the weekly
      // branch.
      series_.daily(code, *from, today, std::move(next));
    } else {
      series_.weekly(code, std::move(next));
    }
  }
}

}  // namespace cambrel
