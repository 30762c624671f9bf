// Semantic versions ("0.2.0", "1.0.0-rc.1+build.5") and their precedence. Parsing only; which
// version is offered is the update check's decision.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::updater {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
  std::string build;                     // ignored by precedence
};

// Strict: three numbers without leading zeros, optional "-pre" and "+build".
std::optional<SemVer> parseSemVer(std::string_view text);

// Semantic-versioning precedence: 1.0.0-alpha < 1.0.0-alpha.1 < 1.0.0-beta < 1.0.0; build is ignored.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace cambrel::updater
