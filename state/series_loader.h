// Loads one code's USD rates over time from the relay's origin for a chart: the year files
// (series/CODE/YYYY.json) for a month or a year, the weekly file (series/CODE/weekly.json) for five
// years and all. Keeps the last kSeriesKept files under their own storage key: a closed year never
// changes, so it is never asked again; the current year and the weekly file are asked once a run and
// the kept copy stands in offline.
#pragma once

#include "base/result.h"
#include "services/clock.h"
#include "services/http.h"
#include "services/storage.h"
#include "state/kept_files.h"
#include "state/relay_files.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

inline constexpr std::string_view kSeriesKey = "cambrel.series";
inline constexpr std::size_t kSeriesKept = 20;

// A code's rate per step from `first`: entry i is the rate of day first + step * i, none where the
// day had none.
struct RateSeries {
  std::int64_t first = 0;
  int step = 1;
  std::vector<std::optional<double>> rates;
  // USD against itself: 1 on every day, with no file behind it.
  bool one = false;
};

// The series files' shape: `first` a day, `rates` an array of positive numbers and nulls, `step` 7
// in a weekly file; no value for anything else.
std::optional<RateSeries> rateSeriesFromJson(const nlohmann::ordered_json& value, int step);

class SeriesLoader {
 public:
  using Done = std::function<void(Result<RateSeries>)>;

  // `endpoint` is the store's live table's address, whose files these sit beside.
  SeriesLoader(HttpClient& http, Storage& storage, Clock& clock, const std::string& endpoint);
  ~SeriesLoader();
  SeriesLoader(const SeriesLoader&) = delete;
  SeriesLoader& operator=(const SeriesLoader&) = delete;

  // The code's daily rates from `from` through `to` (days since 1970-01-01), from its year files.
  void daily(const std::string& code, std::int64_t from, std::int64_t to, Done done);
  // The code's weekly rates, all of them.
  void weekly(const std::string& code, Done done);

 private:
  // One file by its name under series/ ("EUR/2024"), kept or fetched; `immutable` files kept once are not asked again.
  void file(const std::string& name, bool immutable, std::function<void(std::optional<nlohmann::ordered_json>)> done);
  std::optional<nlohmann::ordered_json> kept(const std::string& name);
  void keep(const std::string& name, const nlohmann::ordered_json& body);
  void loadKept();

  RelayFiles relay_;
  Clock& clock_;
  // Kept as [["EUR/2024", body], ...].
  KeptFiles files_;
  std::set<std::string> fetchedThisRun_;
};

}  // namespace cambrel
