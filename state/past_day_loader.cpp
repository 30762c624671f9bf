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
constexpr std::string_view kLatestName = "latest.json";

}  // namespace

std::int64_t latestDay(std::int64_t nowMs) { return utcDayOf(nowMs + 14 * 3600000LL); }

std::string relayFileUrl(std::string_view endpoint, std::string_view path) {
  std::string url(endpoint);
  if (url.size() >= kLatestName.size() && url.compare(url.size() - kLatestName.size(), kLatestName.size(), kLatestName) == 0) {
    url.resize(url.size() - kLatestName.size());
  }
  return url + std::string(path);
}

PastDayLoader::PastDayLoader(HttpClient& http, Storage& storage, Clock& clock, const std::string& endpoint)
    : http_(http), storage_(storage), clock_(clock), endpoint_(endpoint), self_(std::make_shared<PastDayLoader*>(this)) {}

PastDayLoader::~PastDayLoader() = default;

void PastDayLoader::loadKept() {
  if (keptLoaded_) return;
  keptLoaded_ = true;
  const auto text = storage_.read(kPastDaysKey);
  if (!text) return;
  // A kept copy that cannot be read is no copy: the next day fetched replaces it.
  const auto value = parseJsonInput(*text, kKeptBounds);
  if (!value || !value->is_object()) return;
  if (const auto index = value->find("index"); index != value->end()) index_ = dayIndexFromJson(*index);
  if (const auto days = value->find("days"); days != value->end() && days->is_array()) {
    for (const Json& item : *days) {
      if (item.is_array() && item.size() == 2 && item[0].is_string() && parseIsoDay(item[0].get_ref<const std::string&>()) &&
          isValidRates(item[1])) {
        days_.push_back(item);
      }
    }
  }
}

void PastDayLoader::writeKept() {
  Json record = Json::object();
  if (index_) record["index"] = toJson(*index_);
  record["days"] = days_;
  // Storage full: the days stay in memory for this run.
  storage_.write(kPastDaysKey, record.dump());
}

const std::optional<DayIndex>& PastDayLoader::index() {
  loadKept();
  return index_;
}

RatesDocumentPtr PastDayLoader::keptDay(std::int64_t day) {
  loadKept();
  const std::string name = isoDay(day);
  for (auto it = days_.begin(); it != days_.end(); ++it) {
    if ((*it)[0].get_ref<const std::string&>() != name) continue;
    auto table = ratesDocumentFromJson((*it)[1]);
    if (!table) return nullptr;
    // Most recently used last: the one to drop is at the front.
    Json used = std::move(*it);
    days_.erase(it);
    days_.push_back(std::move(used));
    return std::make_shared<const RatesDocument>(std::move(*table));
  }
  return nullptr;
}

void PastDayLoader::keep(std::int64_t day, const RatesDocument& table) {
  const std::string name = isoDay(day);
  for (auto it = days_.begin(); it != days_.end(); ++it) {
    if ((*it)[0].get_ref<const std::string&>() == name) {
      days_.erase(it);
      break;
    }
  }
  days_.push_back(Json::array({name, toJson(table)}));
  while (days_.size() > kPastDaysKept) days_.erase(days_.begin());
  writeKept();
}

void PastDayLoader::withIndex(std::function<void(const std::optional<DayIndex>&)> next) {
  loadKept();
  const std::int64_t now = clock_.nowMs();
  if (indexFetched_ && now - indexFetchedAt_ >= 0 && now - indexFetchedAt_ < kDayIndexFreshMs) return next(index_);
  std::weak_ptr<PastDayLoader*> alive = self_;
  http_.get(relayFileUrl(endpoint_, "history/index.json"), [alive, next = std::move(next)](Result<HttpResponse> response) {
    auto self = alive.lock();
    if (!self) return;
    PastDayLoader& loader = **self;
    std::optional<DayIndex> fetched;
    if (response.ok() && response->status >= 200 && response->status <= 299) {
      if (const auto value = parseJsonInput(response->body, kIndexBounds)) fetched = dayIndexFromJson(*value);
    }
    if (fetched) {
      const bool changed = !loader.index_ || loader.index_->first != fetched->first || loader.index_->days != fetched->days;
      loader.index_ = std::move(fetched);
      loader.indexFetched_ = true;
      loader.indexFetchedAt_ = loader.clock_.nowMs();
      if (changed) loader.writeKept();
    }
    // Offline, the index kept from an earlier run stands in.
    next(loader.index_);
  });
}

void PastDayLoader::finish(std::int64_t asked, std::int64_t day, const Done& done) {
  if (auto kept = keptDay(day)) return done(std::make_shared<const PastDay>(PastDay{asked, day, std::move(kept)}));
  std::weak_ptr<PastDayLoader*> alive = self_;
  http_.get(relayFileUrl(endpoint_, "history/" + isoDay(day) + ".json"), [alive, asked, day, done](Result<HttpResponse> response) {
    auto self = alive.lock();
    if (!self) return;
    if (!response.ok()) return done(PastDayFailure::Unavailable);
    auto table = ratesFromResponse(response->status, response->body);
    if (!table.ok()) return done(PastDayFailure::Unavailable);
    (**self).keep(day, *table);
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
    finish(asked, *choice.day, done);
  });
}

}  // namespace cambrel
