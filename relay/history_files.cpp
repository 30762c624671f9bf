/*
 * Lists the day files and series folders by strict name and type, and reads one day back through
 * the link-refusing reader. A folder that cannot be opened gives an empty list, the same as one
 * with no files.
 */
#include "relay/history_files.h"

#include "base/currency_code.h"
#include "rates/fetch_rates.h"
#include "rates/civil_day.h"
#include "relay/folder.h"

#include <algorithm>

namespace cambrel::relay {
namespace fs = std::filesystem;


std::vector<std::int64_t> listDayFiles(const fs::path& dir) {
  std::vector<std::int64_t> days;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir / "history", ec)) {
    const std::string name = entry.path().filename().string();
    // Ten characters of date and five of ".json" make 15, so a temporary with a longer name is
    // passed over.
    if (name.size() != 15 || !name.ends_with(".json")) continue;
    if (const auto day = parseIsoDay(std::string_view(name).substr(0, 10)); day && entry.is_regular_file(ec)) {
      days.push_back(*day);
    }
  }
  // Directory order is arbitrary, while callers take front and back as the first and last day and
  // search by halves.
  std::sort(days.begin(), days.end());
  return days;
}

std::set<std::string> listSeriesCodes(const fs::path& dir) {
  std::set<std::string> codes;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir / "series", ec)) {
    const std::string name = entry.path().filename().string();
    if (isIsoCurrencyCode(name) && entry.is_directory(ec)) codes.insert(name);
  }
  return codes;
}

std::optional<RatesDocument> readDayFile(const fs::path& dir, std::int64_t day) {
  // Status 200 sends the file's text through the same parsing as a fetched answer, so a damaged
  // file gives nullopt.
  const auto text = readRegularBeneath(dir, "history/" + isoDay(day) + ".json", kMaxRatesBytes);
  if (!text) return std::nullopt;
  auto document = ratesFromResponse(200, *text);
  if (!document) return std::nullopt;
  return std::move(document).value();
}

}  // namespace cambrel::relay
