/*
 * Fills a folder with past days in three stages. It first downloads every source's history and
 * merges the days in memory, then takes the folder's lock and lists the days that have no file
 * yet, and lets several threads write those. The index and series files come last, once the day
 * files are in place. Each early return leaves the report's ok false and its lines saying why.
 */
#include "relay/backfill.h"

#include "rates/civil_day.h"
#include "relay/ecb_history.h"
#include "relay/folder.h"
#include "relay/history_files.h"
#include "relay/history_views.h"
#include "relay/https_fetch.h"
#include "relay/merge.h"
#include "relay/publish.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace cambrel::relay {
namespace fs = std::filesystem;

namespace {

constexpr int kWriters = 8;

// One day as its sources had it: the first choice's rates, and codes only a later choice has.
struct PastDay {
  // Points into the config's sources, which outlive the merged days.
  const SourceConfig* main = nullptr;
  std::int64_t updatedMs = 0;
  std::map<std::string, double> perUsd;
};

// USD goes in first as exactly 1 and a source's own USD entry is skipped, so the table meets
// isValidRates on that point and lists no code twice. The document names the main source even when
// a later one added codes.
RatesDocument documentOf(const PastDay& day) {
  std::vector<std::pair<std::string, double>> pairs;
  pairs.reserve(day.perUsd.size() + 1);
  pairs.emplace_back("USD", 1.0);
  for (const auto& [code, rate] : day.perUsd) {
    if (code != "USD") pairs.emplace_back(code, rate);
  }
  return {"USD", isoTime(day.updatedMs), day.main->name, day.main->homepage,
          std::make_shared<const RatesMap>(std::move(pairs))};
}

}  // namespace

BackfillReport runBackfill(const RelayConfig& config, const fs::path& dir, std::optional<std::int64_t> fromDay,
                           const NowFunction& now) {
  BackfillReport report;
  const std::int64_t today = utcDayOf(now());
  std::map<std::int64_t, PastDay> days;
  bool anySource = false;
  for (const SourceConfig& source : config.sources) {  // first choice first
    if (source.historyUrl.empty()) continue;
    auto body = httpsFetch({source.historyUrl, source.historyTimeoutMs, source.historyMaxBytes, config.caBundle});
    // A failed download and a failed parse end in the same Result. Either one costs just this
    // source, and the next one then counts as first choice for the days it has.
    auto history = body ? parseEcbHistory(*body) : Result<EcbHistory>(body.error());
    if (!history) {
      report.lines.push_back("source " + source.name + ": history failed: " + history.error().message);
      continue;
    }
    anySource = true;
    std::size_t taken = 0;
    for (const DatedTable& dated : history->days) {
      // Both ends are included: fromDay itself and today are taken.
      if ((fromDay && dated.day < *fromDay) || dated.day > today) continue;
      ++taken;
      // The first source to have a day becomes its main one. emplace below never overwrites, so if
      // the first gives EUR 0.90 and the second EUR 0.91 and CHF 0.80, the day holds EUR 0.90 and
      // CHF 0.80.
      auto [it, fresh] = days.try_emplace(dated.day);
      PastDay& day = it->second;
      if (fresh) day.main = &source;
      day.updatedMs = std::max(day.updatedMs, dated.table.updatedMs);
      for (const auto& [code, rate] : dated.table.perUsd) day.perUsd.emplace(code, rate);
    }
    std::string line = "source " + source.name + ": " + std::to_string(history->days.size()) + " days";
    if (!history->days.empty()) {
      line += " from " + isoDay(history->days.front().day) + " to " + isoDay(history->days.back().day);
    }
    line += ", " + std::to_string(taken) + " taken";
    report.lines.push_back(std::move(line));
    for (const std::string& skipped : history->skipped) {
      report.lines.push_back("source " + source.name + ": left out " + skipped);
    }
  }
  if (!anySource) {
    report.lines.push_back(config.sources.end() ==
                                   std::find_if(config.sources.begin(), config.sources.end(),
                                                [](const SourceConfig& s) { return !s.historyUrl.empty(); })
                               ? "wrote nothing: no source has a historyUrl"
                               : "wrote nothing: no source gave a history");
    return report;
  }

  // The folder's only writer until the views are written: a round waits.
  std::error_code ec;
  fs::create_directories(dir / "history", ec);
  // Taken after the downloads, so a slow source does not keep a round waiting, and held until the
  // function returns.
  auto lock = FolderLock::acquire(dir);
  if (!lock) {
    report.lines.push_back("wrote nothing: " + lock.error().message);
    return report;
  }
  removeLeftoverTemporaries(dir);
  // The pointers stay good because the map of days is not changed from here on.
  std::vector<std::pair<std::int64_t, const PastDay*>> missing;
  for (const auto& [day, past] : days) {
    if (readDayFile(dir, day)) {
      ++report.kept;
    } else {
      missing.emplace_back(day, &past);
    }
  }
  // Each file is flushed to disk before it is renamed into place: a few writers at once overlap
  // those waits, which are nearly all of a backfill's time.
  std::mutex guard;
  // The mutex covers this index, the failure text and the report, which all writers share.
  std::size_t next = 0;
  std::optional<std::string> failure;
  // Each writer claims a day under the lock, builds and writes it unlocked, then locks again to
  // record the outcome. After a failure the others finish the day in hand and claim no more.
  const auto writer = [&] {
    while (true) {
      std::unique_lock<std::mutex> held(guard);
      if (next >= missing.size() || failure) return;
      const auto [day, past] = missing[next++];
      held.unlock();
      const RatesDocument document = documentOf(*past);
      std::string problem;
      // A table that fails the check loses just its own day, while a failed write stops the run.
      if (!isValidRates(toJson(document))) {
        problem = "left out " + isoDay(day) + ": the table does not pass the program's check";
      } else if (auto written = writeAtomically(dir / "history" / (isoDay(day) + ".json"), publishedText(document)); !written) {
        held.lock();
        failure = "stopped: " + written.error().message;
        return;
      }
      held.lock();
      if (problem.empty()) {
        ++report.written;
      } else {
        report.lines.push_back(std::move(problem));
      }
    }
  };
  {
    // Leaving this block joins the threads, so the code below reads the failure and the report
    // without the lock.
    std::vector<std::jthread> writers;
    for (int i = 0; i < kWriters; ++i) writers.emplace_back(writer);
  }
  // Days written before the failure stay in the folder, so the next run finds them and goes on
  // with the rest.
  if (failure) {
    report.lines.push_back(*failure);
    return report;
  }
  auto views = writeHistoryViews(dir, std::nullopt, today);
  if (!views) {
    report.lines.push_back("stopped: " + views.error().message);
    return report;
  }
  report.lines.push_back("wrote " + std::to_string(report.written) + " days, kept " + std::to_string(report.kept) +
                         " already there; " + std::to_string(views->files) + " index and series files changed");
  report.ok = true;
  return report;
}

}  // namespace cambrel::relay
