// Which paths the relay serves and the cache rule of each. A closed day's table and a closed year's
// series never change again, so caches may keep them for a year; everything that still grows or is
// replaced (latest.json, today's day, the current year, weekly.json, the index) is revalidated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::relay {

struct Route {
  enum class Kind { File, Health };
  Kind kind = Kind::File;
  std::string file;          // relative to the published folder, for files
  const char* cacheControl;  // the Cache-Control header to send
};

inline constexpr const char* kNoCache = "no-cache";
inline constexpr const char* kImmutable = "public, max-age=31536000, immutable";

// /latest.json, /healthz, /history/YYYY-MM-DD.json, /history/index.json, /series/CODE/YYYY.json and
// /series/CODE/weekly.json; nothing else. `nowMs` decides what "today" and "this year" are (UTC).
std::optional<Route> routeFor(std::string_view path, std::int64_t nowMs);

}  // namespace cambrel::relay
