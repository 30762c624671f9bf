// Helpers of the backfill benchmark (run.sh): writes the full-history fixture from a seed, reads a
// history file with the relay's adapter alone, and times a round's update of the views beside a
// rebuild of every view of the same folder.
#include "rates/civil_day.h"
#include "rates/rates_document.h"
#include "relay/ecb_history.h"
#include "relay/history_files.h"
#include "relay/history_views.h"
#include "relay/publish.h"
#include "tests/support/ecb_history_fixture.h"
#include "tests/support/files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace cambrel;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int fixture(const char* out, long days, long codes, long seed) {
  std::ofstream(out, std::ios::binary) << testing::ecbHistoryFixture(*parseIsoDay("1999-01-04"), static_cast<std::size_t>(days),
                                                                      static_cast<std::size_t>(codes),
                                                                      static_cast<std::uint32_t>(seed));
  return 0;
}

int parse(const char* file) {
  const std::string body = testing::readFile(file);
  const auto start = Clock::now();
  const auto history = relay::parseEcbHistory(body);
  if (!history) return std::fprintf(stderr, "%s\n", history.error().message.c_str()), 1;
  std::printf("%zu days read in %.0f ms\n", history->days.size(), msSince(start));
  return 0;
}

// The day after the folder's last gets a table (the last day's), as a round would publish it, then
// the round's update of the views; then, as the baseline, every view written again from scratch.
int round(const char* dir) {
  const auto days = relay::listDayFiles(dir);
  if (days.empty()) return std::fprintf(stderr, "no day files in %s\n", dir), 1;
  auto last = relay::readDayFile(dir, days.back());
  const std::int64_t nowMs = (days.back() + 1) * 86400000LL + 12 * 3600000LL;
  if (!last || !relay::publish(dir, *last, nowMs)) return std::fprintf(stderr, "cannot publish\n"), 1;
  auto start = Clock::now();
  const auto update = relay::updateHistoryViews(dir, nowMs);
  const double updateMs = msSince(start);
  const std::filesystem::path folder(dir);
  const std::string updated = testing::readFile(folder / "history/index.json");
  std::filesystem::remove_all(folder / "series");
  std::filesystem::remove(folder / "history/index.json");
  start = Clock::now();
  const auto rebuild = relay::writeHistoryViews(dir, std::nullopt, utcDayOf(nowMs));
  const double rebuildMs = msSince(start);
  if (!update || !rebuild) return std::fprintf(stderr, "cannot write the views\n"), 1;
  std::printf("round's update of the views: %.1f ms, %zu files written\n", updateMs, update->files);
  std::printf("rebuild of every view (baseline): %.1f ms, %zu files written\n", rebuildMs, rebuild->files);
  if (testing::readFile(folder / "history/index.json") != updated) std::printf("the index differs from the update's!\n");
  std::printf("ratio update / rebuild: %.3f\n", updateMs / rebuildMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "fixture" && argc == 6) return fixture(argv[2], std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5]));
  if (mode == "parse" && argc == 3) return parse(argv[2]);
  if (mode == "round" && argc == 3) return round(argv[2]);
  std::fprintf(stderr, "usage: history_bench fixture OUT DAYS CODES SEED | parse FILE | round DIR\n");
  return 2;
}
