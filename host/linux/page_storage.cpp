#include "host/page_storage.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

namespace cambrel::host {
namespace {

namespace fs = std::filesystem;

// A database and the two files SQLite keeps beside it in WAL mode.
const char* const kCompanions[] = {"", "-wal", "-shm"};

std::optional<fs::file_time_type> modified(const fs::path& file) {
  std::error_code error;
  const auto time = fs::last_write_time(file, error);
  if (error) return std::nullopt;
  return time;
}

// "x.localstorage.damaged", or with a number when an earlier one is still there.
fs::path asideName(const fs::path& file) {
  for (int n = 1;; ++n) {
    fs::path name = file;
    name += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
    std::error_code error;
    bool taken = false;
    for (const char* suffix : kCompanions) taken = taken || fs::exists(fs::path(name.string() + suffix), error);
    if (!taken) return name;
  }
}

}  // namespace

bool isHealthyStorageDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  // Read-write, as the web view opens it, so that a journal left by a killed process is rolled
  // forward rather than taken for damage. Never created here.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  bool healthy = false;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    const auto* first = sqlite3_column_text(check, 0);
    healthy = first != nullptr && std::string_view(reinterpret_cast<const char*>(first)) == "ok" &&
              sqlite3_step(check) == SQLITE_DONE;
  }
  sqlite3_finalize(check);
  if (healthy) {
    sqlite3_stmt* items = nullptr;
    healthy = sqlite3_prepare_v2(db, "SELECT key, value FROM ItemTable LIMIT 1", -1, &items, nullptr) == SQLITE_OK;
    if (healthy) {
      const int step = sqlite3_step(items);
      healthy = step == SQLITE_ROW || step == SQLITE_DONE;
    }
    sqlite3_finalize(items);
  }
  sqlite3_close(db);
  return healthy;
}

PageStorageCheck checkPageStorage(const fs::path& dataFolder) {
  PageStorageCheck result;
  std::error_code error;
  fs::directory_iterator it(dataFolder / "localstorage", error);
  if (error) return result;
  for (const fs::directory_entry& entry : it) {
    const fs::path& file = entry.path();
    if (file.extension() != ".localstorage" || !entry.is_regular_file(error)) continue;
    // Before the check opens it: closing the last connection folds the journal into the database.
    std::optional<fs::file_time_type> written;
    for (const char* suffix : kCompanions) {
      if (auto t = modified(fs::path(file.string() + suffix)); t && (!written || *t > *written)) written = t;
    }
    if (isHealthyStorageDatabase(file)) {
      if (written && (!result.lastWrite || *written > *result.lastWrite)) result.lastWrite = written;
      continue;
    }
    const fs::path aside = asideName(file);
    for (const char* suffix : kCompanions) {
      fs::rename(fs::path(file.string() + suffix), fs::path(aside.string() + suffix), error);
    }
    result.movedAside.push_back(aside);
  }
  return result;
}

}  // namespace cambrel::host
