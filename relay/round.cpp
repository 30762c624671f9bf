/*
 * Runs one round from fetch to publish and words its report for the log. runRound fetches in
 * parallel, waits for the threads, then takes the folder's lock and, under it, clears leftovers,
 * reads the last table, merges, publishes and refreshes the history views. The last table must be
 * read under the lock, or another round could publish a newer one in between and have it
 * overwritten by an older. Refusals travel in the report, which logLines turns into text.
 */
#include "relay/round.h"

#include "relay/folder.h"
#include "relay/history_views.h"
#include "relay/https_fetch.h"
#include "relay/merge.h"
#include "relay/publish.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace cambrel::relay {

std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

RoundReport runRound(const RelayConfig& config, const std::filesystem::path& dir, const NowFunction& now) {
  RoundReport report;
  report.startedMs = now();
  // Sized before the threads start and not resized after, so the reference each thread gets to its
  // own element stays valid and no two write the same one. The jthreads join as `workers` goes out
  // of scope, before the answers are read.
  std::vector<SourceAnswer> answers(config.sources.size());
  {
    // One thread per source: a slow one costs its own time limit, not the sum of all.
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < config.sources.size(); ++i) {
      const SourceConfig& source = config.sources[i];
      answers[i].source = &source;
      workers.emplace_back([&source, &config, &answer = answers[i]] {
        auto body = httpsFetch({source.url, source.timeoutMs, source.maxBytes, config.caBundle});
        answer.table = body ? parseUpstream(source, *body) : Result<UpstreamTable>(body.error());
      });
    }
  }
  // From reading the published table to the last rename, this round is the folder's only writer.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto lock = FolderLock::acquire(dir);
  if (!lock) {
    report.refusal = lock.error().message;
    report.endedMs = now();
    return report;
  }
  removeLeftoverTemporaries(dir);
  // Read again after the fetches and the lock, so freshness and the history day are judged by the
  // time of the merge, not of the start.
  const std::int64_t nowMs = now();
  const std::optional<RatesDocument> previous = readPublished(dir);
  RoundOutcome outcome = mergeRound(config, answers, previous ? &*previous : nullptr, nowMs);

  for (const SourceAnswer& answer : answers) {
    SourceReport line;
    line.name = answer.source->name;
    line.answered = answer.table.ok();
    if (answer.table) {
      line.updatedMs = answer.table->updatedMs;
      line.codes = answer.table->perUsd.size();
      line.fresh = isFresh(*answer.source, answer.table->updatedMs, nowMs);
      // A stamp up to 5 minutes ahead is still fresh, so one later than now that lands here is
      // past that slack.
      if (!line.fresh) line.failure = answer.table->updatedMs > nowMs ? "ahead of the clock" : "stale";
    } else {
      line.failure = answer.table.error().message;
    }
    // Matched by name, so two sources with one name would share the mark.
    line.used = std::find(outcome.usedSources.begin(), outcome.usedSources.end(), line.name) != outcome.usedSources.end();
    report.sources.push_back(std::move(line));
  }
  report.notes = std::move(outcome.notes);
  report.keptCodes = std::move(outcome.keptCodes);
  report.heldCodes = std::move(outcome.heldCodes);
  report.refusal = std::move(outcome.refusal);
  for (const DroppedRate& d : outcome.dropped) {
    report.droppedRates.push_back(d.code + (d.source.empty() ? "" : " from " + d.source) + ": " + d.reason);
  }
  if (outcome.document) {
    auto written = publish(dir, *outcome.document, nowMs);
    if (written) {
      report.published = true;
      report.servedUpdatedAt = outcome.document->updatedAt;
      // The table is out; index and series that lag a round are mended by the next one.
      auto views = updateHistoryViews(dir, nowMs);
      if (!views) report.notes.push_back("history index and series not updated: " + views.error().message);
    } else {
      report.refusal = written.error().message;
    }
  }
  // After a refusal or a failed write the earlier table is still the one served; on a first round
  // the field stays empty.
  if (!report.published && previous) report.servedUpdatedAt = previous->updatedAt;
  report.endedMs = now();
  return report;
}

std::vector<std::string> logLines(const RoundReport& report) {
  std::vector<std::string> lines;
  for (const SourceReport& s : report.sources) {
    std::string line = "source " + s.name + ": ";
    if (!s.answered) {
      line += "failed: " + s.failure;
    } else {
      line += std::to_string(s.codes) + " rates of " + isoTime(*s.updatedMs);
      // Freshness is asked first: a source that isn't fresh has its reason in `failure`, and
      // `used` would say no more than "not needed".
      line += !s.fresh ? ", " + s.failure + ": not used" : s.used ? ", used" : ", not needed";
    }
    lines.push_back(std::move(line));
  }
  for (const std::string& note : report.notes) lines.push_back("check " + note);
  for (const std::string& dropped : report.droppedRates) lines.push_back("dropped " + dropped);
  if (!report.keptCodes.empty()) {
    std::string line = "kept at their last value (no fresh source has them):";
    for (const std::string& code : report.keptCodes) line += " " + code;
    lines.push_back(std::move(line));
  }
  if (report.published) {
    // runRound sets the time whenever it sets `published`, so it can be dereferenced here.
    lines.push_back("published latest.json of " + *report.servedUpdatedAt);
  } else {
    lines.push_back("published nothing: " + report.refusal +
                    (report.servedUpdatedAt ? "; latest.json of " + *report.servedUpdatedAt + " stays" : ""));
  }
  return lines;
}

}  // namespace cambrel::relay
