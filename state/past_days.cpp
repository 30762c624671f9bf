#include "state/past_days.h"

#include <utility>

namespace cambrel {

PastDays::PastDays(AppStore& store, HttpClient& http, Storage& storage, Clock& clock)
    : store_(store), loader_(http, storage, clock), historyDays_(storage), self_(std::make_shared<PastDays*>(this)) {
  unsubscribe_ = store_.subscribe([this](const StatePtr& next, const StatePtr& previous) { historyDays_.observe(*next, *previous); });
}

PastDays::~PastDays() {
  if (unsubscribe_) unsubscribe_();
}

void PastDays::show(std::string_view asked, std::function<void(std::optional<std::string>)> done) {
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<PastDays*> alive = self_;
  loader_.load(asked, [alive, generation, done = std::move(done)](Result<PastDayPtr, PastDayFailure> outcome) {
    auto self = alive.lock();
    if (!self) return;
    PastDays& days = **self;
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
  ++generation_;
  if (store_.getState()->pastDay) store_.showPastDay(nullptr);
}

std::optional<HistoryDayModel> PastDays::historyDay(std::int64_t at, std::int64_t nowMs) const {
  const auto day = historyDays_.dayOf(at);
  if (!day) return std::nullopt;
  return historyDayModel(*day, nowMs);
}

}  // namespace cambrel
