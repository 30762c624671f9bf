/*
 * Turns relay answers and kept copies into chart series. daily and weekly name the files they
 * need, and file looks for each in files_, which loadKept fills from storage, then asks relay_,
 * with the held copy as the fallback. A body goes through rateSeriesFromJson before its rates are
 * used. When no request is needed, the callback runs before daily or weekly returns.
 */
#include "state/series_loader.h"

#include "rates/civil_day.h"
#include "rates/json_input.h"
#include "rates/series_rates.h"

#include <utility>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

constexpr JsonBounds kFileBounds{1u << 20, 4};
constexpr JsonBounds kKeptBounds{4u << 20, 6};
// More entries than days since 1900.
constexpr std::size_t kMaxSeriesEntries = 50000;

}  // namespace

std::optional<RateSeries> rateSeriesFromJson(const Json& value, int step) {
  if (!value.is_object()) return std::nullopt;
  const auto first = value.find("first");
  const auto rates = value.find("rates");
  if (first == value.end() || rates == value.end() || !first->is_string() || !rates->is_array()) return std::nullopt;
  const auto day = parseIsoDay(first->get_ref<const std::string&>());
  if (!day || rates->size() > kMaxSeriesEntries) return std::nullopt;
  // A file may leave out its step; a given one must equal the asked step, so 7 is refused where
  // daily asks for 1.
  if (const auto given = value.find("step"); given != value.end() && (!given->is_number_integer() || given->get<int>() != step)) {
    return std::nullopt;
  }
  RateSeries series{*day, step, {}};
  if (!readSeriesRates(*rates, series.rates)) return std::nullopt;
  return series;
}

SeriesLoader::SeriesLoader(HttpClient& http, Storage& storage, Clock& clock, const std::string& endpoint)
    : relay_(http, endpoint), clock_(clock), files_(storage, kSeriesKey, kSeriesKept) {}

SeriesLoader::~SeriesLoader() = default;

void SeriesLoader::loadKept() {
  if (const auto value = files_.readOnce(kKeptBounds)) {
    files_.restore(*value, [](const std::string&, const Json& body) { return body.is_object(); });
  }
}

std::optional<Json> SeriesLoader::kept(const std::string& name) {
  loadKept();
  const Json* body = files_.use(name);
  return body ? std::optional<Json>(*body) : std::nullopt;
}

// file calls kept first, so files_ has taken in the stored files before the whole list is written
// back.
void SeriesLoader::keep(const std::string& name, const Json& body) {
  files_.put(name, body);
  files_.write(files_.list());
}

void SeriesLoader::file(const std::string& name, bool immutable, std::function<void(std::optional<Json>)> done) {
  auto held = kept(name);
  // A name is marked only after a good answer, so a failed request is tried again on the next
  // call.
  if (held && (immutable || fetchedThisRun_.contains(name))) return done(std::move(held));
  // `this` may be captured because relay_ drops an answer that comes after the loader has gone.
  relay_.get("series/" + name + ".json", [this, name, held = std::move(held), done = std::move(done)](Result<HttpResponse> response) {
    if (response.ok() && response->status >= 200 && response->status <= 299) {
      if (auto body = parseJsonInput(response->body, kFileBounds); body && body->is_object()) {
        fetchedThisRun_.insert(name);
        keep(name, *body);
        return done(std::move(body));
      }
    }
    // A year the relay does not have yet, or no network: what was kept, if anything.
    done(held);
  });
}

void SeriesLoader::weekly(const std::string& code, Done done) {
  // `rates` stays empty here, so a reader must look at `one` first.
  if (code == "USD") return done(RateSeries{0, 7, {}, true});
  file(code + "/weekly", false, [done = std::move(done)](std::optional<Json> body) {
    auto series = body ? rateSeriesFromJson(*body, 7) : std::nullopt;
    if (!series) return done(Error{"no weekly series"});
    done(std::move(*series));
  });
}

void SeriesLoader::daily(const std::string& code, std::int64_t from, std::int64_t to, Done done) {
  if (code == "USD") return done(RateSeries{from, 1, {}, true});
  const int firstYear = civilFromDays(from).year;
  const int lastYear = civilFromDays(to).year;
  const int currentYear = civilFromDays(utcDayOf(clock_.nowMs())).year;
  struct Gathered {
    RateSeries series;
    int remaining = 0;
    bool any = false;
    Done done;
  };
  auto gathered = std::make_shared<Gathered>();
  // Both ends count: 20 December to 10 January gives 22 days, all none until a file fills them.
  gathered->series = RateSeries{from, 1, std::vector<std::optional<double>>(static_cast<std::size_t>(to - from + 1))};
  // Set before the loop, because a kept file answers inside the file call and the count must not
  // reach zero before the last year.
  gathered->remaining = lastYear - firstYear + 1;
  gathered->done = std::move(done);
  for (int year = firstYear; year <= lastYear; ++year) {
    file(code + "/" + std::to_string(year), year < currentYear, [gathered, from, to](std::optional<Json> body) {
      if (auto part = body ? rateSeriesFromJson(*body, 1) : std::nullopt) {
        gathered->any = true;
        for (std::size_t i = 0; i < part->rates.size(); ++i) {
          const std::int64_t day = part->first + static_cast<std::int64_t>(i);
          // With `from` on 20 December, a rate for 1 January goes to index 12; days outside the
          // range are passed over.
          if (day >= from && day <= to) gathered->series.rates[static_cast<std::size_t>(day - from)] = part->rates[i];
        }
      }
      if (--gathered->remaining > 0) return;
      // One readable year is enough: the days of a missing year stay none.
      if (!gathered->any) return gathered->done(Error{"no daily series"});
      gathered->done(std::move(gathered->series));
    });
  }
}

}  // namespace cambrel
