// The relay's files of past days as the terminal gets them: from its own cache when the file can no
// longer change (a day before today, a year before this one), else from the relay, keeping a copy,
// and from the copy when the relay cannot be reached. The cache is the terminal's own folder
// ($XDG_CACHE_HOME/<identifier>/), never the saved record; it keeps the 60 day files and 20 series
// files used last. It knows nothing of what the files hold.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cambrel::cli {

// One GET of an HTTPS address: the body of a 2xx answer, or why there was none.
using HttpsGetter = std::function<Result<std::string>(const std::string& url)>;

enum class Lasting { ForGood, MayChange };

// Why no file came: the relay said it has none (404), or neither the relay nor the cache answered.
struct FetchFailure {
  bool missing = false;
  std::string message;
};

struct Fetched {
  std::string bytes;
  bool fromCache = false;
};

class PastFiles {
 public:
  // `address` is the relay's ("https://rates.example.com", as the table's latest.json is under it);
  // `cache` the folder for copies (empty: none kept).
  PastFiles(std::string address, std::filesystem::path cache, HttpsGetter get);

  // `path` under the address, such as "history/2024-03-14.json".
  Result<Fetched, FetchFailure> fetch(const std::string& path, Lasting lasting);
  // The cached copy only, never the relay.
  std::optional<std::string> cached(const std::string& path);

  static constexpr std::size_t kMaxDays = 60;
  static constexpr std::size_t kMaxSeries = 20;

 private:
  void keep(const std::string& path, const std::string& bytes);

  std::string address_;
  std::filesystem::path cache_;
  HttpsGetter get_;
};

// $XDG_CACHE_HOME/<identifier>, or ~/.cache/<identifier>; empty when neither is set.
std::filesystem::path cacheFolderOf(const char* xdgCacheHome, const char* home, std::string_view identifier);

}  // namespace cambrel::cli
