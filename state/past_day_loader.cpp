/*
 * Finds the table for a past day by trying the nearest source first: a copy kept under the day
 * asked, then the index, which says which day stands for it, then the copy or the relay's file of
 * that day. The stored record is read before the kept days or the index are used, and a newly
 * fetched table or a changed index is written back with the rest as one record.
 */
#include "state/past_day_loader.h"

#include "rates/civil_day.h"
#include "rates/fetch_rates.h"
#include "rates/json_input.h"

#include <algorithm>
#include <utility>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// 60 tables of ~170 rates and an index of ~30 years.
constexpr JsonBounds kKeptBounds{4u << 20, 8};
constexpr JsonBounds kIndexBounds{1u << 20, 4};

}  // namespace

// The shift comes before the cut to a day: at 12:00 UTC on 20 March it gives 02:00 on the 21st, so
// the 21st may already be asked for.
std::int64_t latestDay(std::int64_t nowMs) { return utcDayOf(nowMs + 14 * 3600000LL); }

PastDayLoader::PastDayLoader(HttpClient& http, Storage& storage, Clock& clock, const std::string& endpoint)
    : relay_(http, endpoint), clock_(clock), days_(storage, kPastDaysKey, kPastDaysKept) {}

PastDayLoader::~PastDayLoader() = default;

void PastDayLoader::loadKept() {
  const auto value = days_.readOnce(kKeptBounds);
  if (!value || !value->is_object()) return;
  if (const auto index = value->find("index"); index != value->end()) index_ = dayIndexFromJson(*index);
  if (const auto days = value->find("days"); days != value->end()) {
    days_.restore(*days, [](const std::string& name, const Json& table) { return parseIsoDay(name) && isValidRates(table); });
  }
}

void PastDayLoader::writeKept() {
  Json record = Json::object();
  if (index_) record["index"] = toJson(*index_);
  record["days"] = days_.list();
  days_.write(record);
}

const std::optional<DayIndex>& PastDayLoader::index() {
  loadKept();
  return index_;
}

RatesDocumentPtr PastDayLoader::keptDay(std::int64_t day) {
  loadKept();
  const Json* kept = days_.use(isoDay(day));
  if (!kept) return nullptr;
  auto table = ratesDocumentFromJson(*kept);
  // A kept table that no longer converts counts as not kept, so the callers go on to the relay.
  if (!table) return nullptr;
  return std::make_shared<const RatesDocument>(std::move(*table));
}

void PastDayLoader::keep(std::int64_t day, const RatesDocument& table) {
  days_.put(isoDay(day), toJson(table));
  writeKept();
}

void PastDayLoader::withIndex(std::function<void(const std::optional<DayIndex>&)> next) {
  loadKept();
  const std::int64_t now = clock_.nowMs();
  // An index restored from storage leaves indexFetched_ false, so the first need of it in a run
  // asks the relay. A clock set back makes the difference negative, which also asks again instead
  // of trusting the old time.
  if (indexFetched_ && now - indexFetchedAt_ >= 0 && now - indexFetchedAt_ < kDayIndexFreshMs) return next(index_);
  relay_.get("history/index.json", [this, next = std::move(next)](Result<HttpResponse> response) {
    std::optional<DayIndex> fetched;
    if (response.ok() && response->status >= 200 && response->status <= 299) {
      if (const auto value = parseJsonInput(response->body, kIndexBounds)) fetched = dayIndexFromJson(*value);
    }
    if (fetched) {
      // The fetch time moves on with each good answer, but storage is written only when the index
      // differs. A failed answer changes neither, so the next call asks again.
      const bool changed = !index_ || index_->first != fetched->first || index_->days != fetched->days;
      index_ = std::move(fetched);
      indexFetched_ = true;
      indexFetchedAt_ = clock_.nowMs();
      if (changed) writeKept();
    }
    // Offline, the index kept from an earlier run stands in.
    next(index_);
  });
}

void PastDayLoader::finish(std::int64_t asked, std::int64_t day, const Done& done) {
  if (auto kept = keptDay(day)) return done(std::make_shared<const PastDay>(PastDay{asked, day, std::move(kept)}));
  relay_.get("history/" + isoDay(day) + ".json", [this, asked, day, done](Result<HttpResponse> response) {
    if (!response.ok()) return done(PastDayFailure::Unavailable);
    auto table = ratesFromResponse(response->status, response->body);
    if (!table.ok()) return done(PastDayFailure::Unavailable);
    // Must come before the line below, which moves the table away.
    keep(day, *table);
    done(std::make_shared<const PastDay>(PastDay{asked, day, std::make_shared<const RatesDocument>(std::move(table).value())}));
  });
}

void PastDayLoader::load(std::string_view askedText, Done done) {
  const auto asked = parseIsoDay(askedText);
  if (!asked) return done(PastDayFailure::Malformed);
  if (*asked > latestDay(clock_.nowMs())) return done(PastDayFailure::AfterToday);
  // A day kept as asked needs no index: that is what lets it show offline.
  if (auto kept = keptDay(*asked)) return done(std::make_shared<const PastDay>(PastDay{*asked, *asked, std::move(kept)}));
  const std::int64_t today = latestDay(clock_.nowMs());
  withIndex([this, asked = *asked, today, done = std::move(done)](const std::optional<DayIndex>& index) {
    if (!index) return done(PastDayFailure::Unavailable);
    const DayChoice choice = chooseDay(*index, asked, today);
    if (!choice.day) return done(choice.refusal == DayRefusal::AfterToday ? PastDayFailure::AfterToday : PastDayFailure::BeforeFirst);
    // The chosen day may be earlier than the one asked, so finish looks among the kept copies
    // again: a Sunday may lead to a Friday already held.
    finish(asked, *choice.day, done);
  });
}

}  // namespace cambrel
