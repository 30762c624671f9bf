/*
 * Turns the body of an update response into an UpdateManifest, decides whether it is newer and
 * picks the download for a target. Parsing fills either the platforms list or the single
 * anyPlatform entry, and chooseDownload branches on which one is set. Helpers return an Error at
 * the first fault, which parseUpdateManifest passes on, so a manifest is accepted whole or not at
 * all. fillEndpoint works before all this, on the address to be asked.
 */
#include "host/updater/update_manifest.h"

#include "base/bounded_json.h"

#include <cctype>

namespace cambrel::updater {
namespace {

using Json = nlohmann::ordered_json;

// Absent and null both mean no value, while any other non-string is an error. An empty string
// counts as present.
Result<std::optional<std::string>> optionalText(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return Error{std::string("invalid type for `") + name + "`: expected a string"};
  return std::optional<std::string>(it->get<std::string>());
}

// Both types are checked before either absence, so {"signature": 5} is reported as a wrong type
// for the signature, not as a missing url.
Result<PlatformDownload> platformEntry(const std::string& key, const Json& value) {
  if (!value.is_object()) return Error{"invalid type for platform `" + key + "`: expected an object"};
  auto url = optionalText(value, "url");
  if (!url) return url.error();
  auto signature = optionalText(value, "signature");
  if (!signature) return signature.error();
  if (!*url) return Error{"missing field `url` for platform `" + key + "`"};
  if (!*signature) return Error{"missing field `signature` for platform `" + key + "`"};
  return PlatformDownload{**url, **signature};
}

// Checks the length first, so callers may ask about positions past the end and simply get false.
bool digitsAt(std::string_view s, std::size_t at, std::size_t count) {
  if (s.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Call only after digitsAt accepted the same range: neither bounds nor characters are checked
// here.
int numberAt(std::string_view s, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (s[i] - '0');
  return value;
}

bool replaceAll(std::string& text, std::string_view from, std::string_view to) {
  bool any = false;
  // The search resumes after the inserted text, so a replacement that contains the pattern cannot
  // loop forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    any = true;
  }
  return any;
}

}  // namespace

// Without an installer kind only the base key is tried, which avoids a key with a trailing hyphen.
std::vector<std::string> UpdateTarget::fallbackKeys() const {
  const std::string base = os + "-" + arch;
  if (installerKind.empty()) return {base};
  return {base + "-" + installerKind, base};
}

// The static object is built once on first use and lives until the program ends, so callers may
// keep the reference.
const UpdateTarget& currentTarget() {
#if defined(_WIN32)
  static const UpdateTarget target{"windows", "x86_64", "nsis"};
#else
  static const UpdateTarget target{"linux", "x86_64", "deb"};
#endif
  return target;
}

// Fixed positions are checked first, then an index walks the variable tail. The shortest valid
// text has 20 characters: 19 up to the seconds and a one-letter zone. The text is returned
// unchanged.
Result<std::string> checkRfc3339(std::string_view s) {
  // date-time = YYYY-MM-DD ("T" / "t" / " ") HH:MM:SS [.fraction] ("Z" / "z" / ±HH:MM)
  if (s.size() < 20) return Error{"premature end of input"};
  if (!digitsAt(s, 0, 4) || s[4] != '-' || !digitsAt(s, 5, 2) || s[7] != '-' || !digitsAt(s, 8, 2)) {
    return Error{"invalid date"};
  }
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return Error{"invalid separator between date and time"};
  if (!digitsAt(s, 11, 2) || s[13] != ':' || !digitsAt(s, 14, 2) || s[16] != ':' || !digitsAt(s, 17, 2)) {
    return Error{"invalid time"};
  }
  const int year = numberAt(s, 0, 4);
  const int month = numberAt(s, 5, 2);
  const int day = numberAt(s, 8, 2);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is tested before it indexes the table. February has 29 there, and the last test
  // refuses that day outside leap years: 2000 has it, 1900 does not.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) {
    return Error{"input is out of range"};
  }
  // Second 60 is allowed for leap seconds.
  if (numberAt(s, 11, 2) > 23 || numberAt(s, 14, 2) > 59 || numberAt(s, 17, 2) > 60) {
    return Error{"input is out of range"};
  }
  // Index 19 is just past the seconds. For "2026-12-01T10:00:00.5+01:00" the fraction moves it to
  // 21 and the offset adds 6, giving 27, the full length.
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    const std::size_t start = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return Error{"invalid fraction of a second"};
  }
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (!digitsAt(s, i + 1, 2) || s.size() <= i + 3 || s[i + 3] != ':' || !digitsAt(s, i + 4, 2)) {
      return Error{"invalid offset"};
    }
    if (numberAt(s, i + 1, 2) > 23 || numberAt(s, i + 4, 2) > 59) return Error{"input is out of range"};
    i += 6;
  } else {
    // Reached when no zone follows: a leftover character is a bad offset, while text ending after
    // the fraction is cut short.
    return Error{i < s.size() ? "invalid offset" : "premature end of input"};
  }
  if (i != s.size()) return Error{"trailing input"};
  return std::string(s);
}

Result<UpdateManifest> parseUpdateManifest(std::string_view body) {
  // 32 000 levels fit in the size cap; copying or printing them would not fit in the stack.
  if (!jsonDepthWithin(body)) return Error{"the update response nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
  auto parsed = parseBoundedJson<Json>(body);
  if (!parsed) return Error{"the update response is not valid JSON"};
  Json json = std::move(*parsed);
  if (!json.is_object()) return Error{"invalid type: expected the update response to be an object"};

  UpdateManifest out;
  auto version = optionalText(json, "version");
  if (!version) return version.error();
  if (!*version) return Error{"missing field `version`"};
  // One leading "v" is tolerated, as release tags often carry one; more is not a version.
  std::string_view bare = **version;
  // Only the parsed copy loses the "v": for "v0.3.0" the version field keeps the "v" and semver
  // holds 0.3.0. "vv0.3.0" fails to parse.
  if (bare.starts_with('v')) bare.remove_prefix(1);
  auto semver = parseSemVer(bare);
  if (!semver) return Error{"invalid value for `version`: " + **version + " is not a semantic version"};
  out.version = **version;
  out.semver = *semver;

  auto notes = optionalText(json, "notes");
  if (!notes) return notes.error();
  out.notes = *notes;
  auto pubDate = optionalText(json, "pub_date");
  if (!pubDate) return pubDate.error();
  if (*pubDate) {
    auto checked = checkRfc3339(**pubDate);
    if (!checked) return Error{"invalid value for `pub_date`: " + checked.error().message};
    out.pubDate = *pubDate;
  }

  const auto platforms = json.find("platforms");
  // A null value counts as absent and falls back to the top-level fields. An empty object does
  // not: it parses, and chooseDownload then finds no key.
  if (platforms != json.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return Error{"invalid type for `platforms`: expected an object"};
    for (const auto& [key, value] : platforms->items()) {
      auto entry = platformEntry(key, value);
      // One bad entry rejects the whole manifest, even if it belongs to another platform.
      if (!entry) return entry.error();
      out.platforms.emplace_back(key, std::move(entry).value());
    }
  } else {
    auto url = optionalText(json, "url");
    if (!url) return url.error();
    if (!*url) return Error{"the `url` field was not set on the updater response"};
    auto signature = optionalText(json, "signature");
    if (!signature) return signature.error();
    if (!*signature) return Error{"the `signature` field was not set on the updater response"};
    out.anyPlatform = PlatformDownload{**url, **signature};
  }
  // Moved last, because the lookups above still read from it.
  out.raw = std::move(json);
  return out;
}

bool isNewer(const UpdateManifest& manifest, const SemVer& running) {
  // A release build is offered releases only; a pre-release build also the next pre-releases.
  if (running.prerelease.empty() && !manifest.semver.prerelease.empty()) return false;
  // A running 0.3.0-rc.1 is offered 0.3.0-rc.2 and also 0.3.0, since a release ranks above its
  // pre-releases.
  return compare(manifest.semver, running) > 0;
}

// A top-level download applies to every target and leaves platformKey empty. Either way the
// address goes through the same scheme check at the end.
Result<ChosenDownload> chooseDownload(const UpdateManifest& manifest, const UpdateTarget& target) {
  ChosenDownload chosen;
  if (manifest.anyPlatform) {
    chosen.download = *manifest.anyPlatform;
  } else {
    const auto keys = target.fallbackKeys();
    bool found = false;
    // Keys form the outer loop, so a more specific key wins wherever it stands in the document.
    for (const std::string& key : keys) {
      for (const auto& [name, download] : manifest.platforms) {
        if (name == key) {
          chosen = {key, download};
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (!found) {
      std::string tried = "[";
      // For the Linux target this builds ["linux-x86_64-deb", "linux-x86_64"].
      for (std::size_t i = 0; i < keys.size(); ++i) tried += (i ? ", \"" : "\"") + keys[i] + "\"";
      tried += "]";
      return Error{"None of the fallback platforms `" + tried + "` were found in the response `platforms` object"};
    }
  }
  std::string scheme = chosen.download.url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "https://") {
    return Error{"the update download URL " + chosen.download.url + " does not use the `https` protocol"};
  }
  return chosen;
}

// Works on its own copy of the endpoint. "/{{target}}/{{arch}}" becomes "/linux/x86_64", and an
// empty installer kind simply removes its placeholder. Unknown placeholders stay as they are.
std::string fillEndpoint(std::string endpoint, std::string_view version, const UpdateTarget& target) {
  const std::pair<std::string_view, std::string_view> fields[] = {
      {"current_version", version}, {"target", target.os}, {"arch", target.arch}, {"bundle_type", target.installerKind}};
  for (const auto& [name, value] : fields) {
    replaceAll(endpoint, "{{" + std::string(name) + "}}", value);
    // Braces may arrive percent-encoded, with hex digits in either case, so both spellings are
    // replaced as well.
    replaceAll(endpoint, "%7B%7B" + std::string(name) + "%7D%7D", value);
    replaceAll(endpoint, "%7b%7b" + std::string(name) + "%7d%7d", value);
  }
  return endpoint;
}

}  // namespace cambrel::updater
