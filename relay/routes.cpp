/*
 * Matches a request path against a short list of exact shapes and gives the file to serve with its
 * Cache-Control value. Nothing is decoded or normalised: a path that fits no shape yields nullopt,
 * which the server answers with 404. Whether a day or year is closed depends on the clock reading
 * passed in.
 */
#include "relay/routes.h"

#include "base/currency_code.h"
#include "relay/merge.h"

#include <algorithm>

namespace cambrel::relay {
namespace {

bool digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD"
bool isDay(std::string_view text) {
  return text.size() == 10 && digits(text.substr(0, 4)) && text[4] == '-' && digits(text.substr(5, 2)) &&
         text[7] == '-' && digits(text.substr(8, 2));
}

std::optional<std::string_view> strip(std::string_view text, std::string_view prefix, std::string_view suffix) {
  // The length test also keeps the subtraction below from wrapping round.
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
    return std::nullopt;
  }
  return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

}  // namespace

std::optional<Route> routeFor(std::string_view path, std::int64_t nowMs) {
  if (path == "/healthz") return Route{Route::Kind::Health, {}, "no-store"};
  if (path == "/latest.json") return Route{Route::Kind::File, "latest.json", kNoCache};
  const std::string today = isoTime(nowMs).substr(0, 10);  // ISO days and years compare as text
  if (auto day = strip(path, "/history/", ".json")) {
    if (*day == "index") return Route{Route::Kind::File, "history/index.json", kNoCache};
    if (!isDay(*day)) return std::nullopt;
    // At 2027-01-02, "2027-01-01" sorts below today and is immutable; today and later days are
    // revalidated.
    return Route{Route::Kind::File, std::string(path.substr(1)), *day < today ? kImmutable : kNoCache};
  }
  if (auto rest = strip(path, "/series/", ".json")) {
    // For "EUR/2026" the code is characters 0 to 2, the slash is at 3 and the name starts at 4;
    // the size test must come before that indexing.
    if (rest->size() < 5 || !isIsoCurrencyCode(rest->substr(0, 3)) || (*rest)[3] != '/') return std::nullopt;
    const std::string_view name = rest->substr(4);
    if (name == "weekly") return Route{Route::Kind::File, std::string(path.substr(1)), kNoCache};
    if (name.size() != 4 || !digits(name)) return std::nullopt;
    return Route{Route::Kind::File, std::string(path.substr(1)), name < today.substr(0, 4) ? kImmutable : kNoCache};
  }
  return std::nullopt;
}

}  // namespace cambrel::relay
