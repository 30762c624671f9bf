// The web view's storage database, looked at once before the web view opens it: a database that
// SQLite cannot read (truncated, overwritten, another schema) would be recreated empty by the web
// view and the saved record lost, so it is moved aside instead, and the page then starts from the
// host's copy. It never reads or changes what a healthy database holds.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace cambrel::host {

struct PageStorageCheck {
  // The databases moved aside, by their new names ("….localstorage.damaged").
  std::vector<std::filesystem::path> movedAside;
  // When a healthy database was last written; none when there is none.
  std::optional<std::filesystem::file_time_type> lastWrite;
};

// Looks at every "*.localstorage" database under <data folder>/localstorage.
PageStorageCheck checkPageStorage(const std::filesystem::path& dataFolder);

// Whether a database opens and passes SQLite's quick check with the web view's item table.
bool isHealthyStorageDatabase(const std::filesystem::path& file);

}  // namespace cambrel::host
