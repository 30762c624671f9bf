/*
 * Turns the day files into an index, yearly series and weekly series per currency code. The update
 * reads the old index to learn which year to start from, then hands over to the full writer, which
 * lists the days, keeps the earlier weekly entries where it can, loads only the day files it still
 * needs and writes each view through Writer. Positions in the arrays stand for dates, so gaps are
 * filled with null and never skipped. The old index must be read before the writer replaces it.
 */
#include "relay/history_views.h"

#include "rates/civil_day.h"
#include "rates/day_index.h"
#include "rates/rates_document.h"
#include "relay/folder.h"
#include "relay/history_files.h"
#include "relay/publish.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cambrel::relay {
namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;
using Points = std::vector<std::pair<std::int64_t, double>>;  // (day, rate), days ascending

std::int64_t januaryFirst(int year) { return daysFromCivil({year, 1, 1}); }
std::int64_t decemberLast(int year) { return daysFromCivil({year, 12, 31}); }

// The rate on the last day at or before `day` and after `day - 7`, from points sorted by day.
std::optional<double> weekRate(const Points& points, std::int64_t day) {
  // upper_bound gives the first point after `day`, so the one before it is the latest usable. For
  // day 100, a point on day 94 is still taken and one on day 93 is too old.
  auto it = std::upper_bound(points.begin(), points.end(), day,
                             [](std::int64_t d, const std::pair<std::int64_t, double>& p) { return d < p.first; });
  if (it == points.begin()) return std::nullopt;
  --it;
  if (it->first <= day - 7) return std::nullopt;
  return it->second;
}

Json rateOrNull(std::optional<double> rate) { return rate ? Json(*rate) : Json(nullptr); }

// Keeps the first error and turns every later call into a no-op, so callers can write on and check
// `error` once at the end.
struct Writer {
  ViewsWritten written;
  std::optional<Error> error;
  const fs::path& dir;
  void operator()(const std::string& relative, const std::string& bytes) {
    if (error) return;
    // One byte above the new size is enough: a longer file reads as nullopt, which never equals
    // the bytes, and so does a missing one. Both are then written.
    if (readRegularBeneath(dir, relative, bytes.size() + 1) == bytes) return;
    const fs::path path = dir / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    auto done = writeAtomically(path, bytes);
    if (!done) {
      error = done.error();
      return;
    }
    ++written.files;
  }
};

// The weekly entries of an existing file, when it has the shape a rebuild would give it.
std::optional<Json> existingWeekly(const fs::path& dir, const std::string& code, std::int64_t first) {
  const auto text = readRegularBeneath(dir, "series/" + code + "/weekly.json", 4 * 1024 * 1024);
  if (!text) return std::nullopt;
  Json value = Json::parse(*text, nullptr, false);
  // Text that does not parse yields a value that is not an object and stops here. `first` and
  // `step` must match because entries carry no date: a different start would shift every week.
  if (!value.is_object() || value.value("code", "") != code || value.value("first", "") != isoDay(first) ||
      value.value("step", 0) != 7 || !value.contains("rates") || !value["rates"].is_array()) {
    return std::nullopt;
  }
  return value["rates"];
}

}  // namespace

Result<ViewsWritten> writeHistoryViews(const fs::path& dir, std::optional<int> fromYear, std::int64_t today) {
  const std::vector<std::int64_t> days = listDayFiles(dir);
  if (days.empty()) return ViewsWritten{};
  // One character per day from the first to the last, '0' until a file is found. The list is
  // sorted and not empty here, so the length is at least 1.
  DayIndex index{days.front(), std::string(static_cast<std::size_t>(days.back() - days.front() + 1), '0')};
  for (std::int64_t day : days) index.days[static_cast<std::size_t>(day - index.first)] = '1';
  const std::int64_t lastDay = index.last();
  Writer write{{}, std::nullopt, dir};
  write("history/index.json", toJson(index).dump() + "\n");

  // Weekday 5 adds 0 days, and weekday 6 adds (5 - 6 + 7) % 7 = 6, which reaches the next Friday.
  const std::int64_t weeklyFirst = index.first + (5 - static_cast<std::int64_t>(weekdayOf(index.first)) + 7) % 7;  // a Friday
  const int lastYear = civilFromDays(lastDay).year;
  const int todayYear = civilFromDays(today).year;
  const std::set<std::string> codeFolders = listSeriesCodes(dir);

  // An incremental update needs each code's weekly file to be what a rebuild would keep of it.
  int startYear = fromYear ? std::max(*fromYear, civilFromDays(index.first).year) : civilFromDays(index.first).year;
  std::int64_t keepBefore = std::max(januaryFirst(startYear), weeklyFirst);
  std::map<std::string, Json> kept;
  if (fromYear && startYear > civilFromDays(index.first).year) {
    for (const std::string& code : codeFolders) {
      auto rates = existingWeekly(dir, code, weeklyFirst);
      // Counts the Fridays before keepBefore, rounding up: when it lies 10 days after weeklyFirst,
      // (10 + 6) / 7 = 2 keeps the entries of days 0 and 7. At exactly 7 days it keeps one.
      const std::size_t keep = keepBefore > weeklyFirst ? static_cast<std::size_t>((keepBefore - weeklyFirst + 6) / 7) : 0;
      // One unusable weekly file sends every code back to a full rebuild, since all codes share
      // the same start year and the same range of loaded days.
      if (!rates || rates->size() < keep) {
        startYear = civilFromDays(index.first).year;
        keepBefore = weeklyFirst;
        kept.clear();
        break;
      }
      rates->erase(rates->begin() + static_cast<std::ptrdiff_t>(keep), rates->end());
      kept[code] = std::move(*rates);
    }
  }

  // Each code's points from the day files the years and weeks to write depend on.
  std::map<std::string, Points> points;
  // The 7 days before the start let the first rewritten week look back for its rate, as weekRate
  // does; the year files need none of them.
  const std::int64_t loadFrom = std::max(index.first, std::min(januaryFirst(startYear), keepBefore) - 7);
  for (auto it = std::lower_bound(days.begin(), days.end(), loadFrom); it != days.end(); ++it) {
    const auto document = readDayFile(dir, *it);
    if (!document || !document->rates) continue;
    for (const RatesMap::Entry& entry : document->rates->entries()) points[entry.code].emplace_back(*it, entry.rate);
  }
  // A code with a folder but no loaded rate still gets an entry, so its weekly file goes on
  // growing with nulls.
  for (const std::string& code : codeFolders) points.try_emplace(code);

  for (const auto& [code, series] : points) {
    for (int year = startYear; year <= lastYear; ++year) {
      const std::int64_t from = std::max(januaryFirst(year), index.first);
      // A closed year is padded with null to 31 December, so its length no longer depends on the
      // last day published.
      const std::int64_t through = year < todayYear ? decemberLast(year) : std::min(decemberLast(year), lastDay);
      // Pairs compare by day first, and 0.0 keeps a point on `from` itself from being skipped.
      auto at = std::lower_bound(series.begin(), series.end(), std::make_pair(from, 0.0));
      if (at == series.end() || at->first > through) continue;  // no rate of this code that year
      Json rates = Json::array();
      for (std::int64_t day = from; day <= through; ++day) {
        if (at != series.end() && at->first == day) {
          rates.push_back(at->second);
          ++at;
        } else {
          rates.push_back(nullptr);
        }
      }
      Json file = {{"code", code}, {"base", "USD"}, {"year", year}, {"first", isoDay(from)}, {"rates", std::move(rates)}};
      write("series/" + code + "/" + std::to_string(year) + ".json", file.dump() + "\n");
    }
    Json weekly = kept.contains(code) ? std::move(kept[code]) : Json::array();
    // The kept entries fix where to resume: with 2 kept, the next one is for weeklyFirst + 14.
    std::int64_t point = weeklyFirst + 7 * static_cast<std::int64_t>(weekly.size());
    for (; point <= lastDay; point += 7) weekly.push_back(rateOrNull(weekRate(series, point)));
    Json file = {{"code", code}, {"base", "USD"}, {"first", isoDay(weeklyFirst)}, {"step", 7}, {"rates", std::move(weekly)}};
    write("series/" + code + "/weekly.json", file.dump() + "\n");
  }
  if (write.error) return *write.error;
  return write.written;
}

Result<ViewsWritten> updateHistoryViews(const fs::path& dir, std::int64_t nowMs) {
  std::optional<int> fromYear;
  // This index still dates from before the round, so its last year is the earliest that can need
  // rewriting. If it cannot be read, fromYear stays empty and every year is built.
  if (const auto text = readRegularBeneath(dir, "history/index.json", 1024 * 1024)) {
    const auto value = Json::parse(*text, nullptr, false);
    if (const auto index = dayIndexFromJson(value)) fromYear = civilFromDays(index->last()).year;
  }
  return writeHistoryViews(dir, fromYear, utcDayOf(nowMs));
}

}  // namespace cambrel::relay
