// The files of the published folder's past days as the relay finds them on disk: which day files
// there are, reading one back as the program would, and the series' code folders. Reads follow no
// link (relay/folder.h); writers hold the folder's lock.
#pragma once

#include "rates/rates_document.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cambrel::relay {

// Days of the history/YYYY-MM-DD.json files, ascending; other names are not days.
std::vector<std::int64_t> listDayFiles(const std::filesystem::path& dir);
// Folders of series/ named as a currency code.
std::set<std::string> listSeriesCodes(const std::filesystem::path& dir);

// history/DAY.json when it holds a table the program would take.
std::optional<RatesDocument> readDayFile(const std::filesystem::path& dir, std::int64_t day);

}  // namespace cambrel::relay
