/*
 * Turns version text into a SemVer and ranks two of them. parseSemVer peels the text from the
 * right: build metadata first, then the pre-release, then the three core numbers, with each piece
 * checked by the small helpers above it. Any failed check gives an empty optional, not a partial
 * result. compare relies on what parsing ensures, above all that numeric pre-release identifiers
 * have no leading zeros.
 */
#include "host/updater/semver.h"

#include <charconv>

namespace cambrel::updater {
namespace {

bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A lone "0" passes but "01" does not. from_chars reports overflow, so 18446744073709551616 (2^64)
// yields no value instead of wrapping.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!isDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The flag is false for build metadata, where "001" is allowed, and true for pre-releases, where
// it is refused.
bool validIdentifier(std::string_view s, bool numericNeedsNoLeadingZero) {
  if (s.empty()) return false;
  for (const char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return !(numericNeedsNoLeadingZero && isDigits(s) && s.size() > 1 && s[0] == '0');
}

// Keeps empty pieces, so "a." gives "a" and "" and an empty input gives one empty piece; callers
// count on this to reject stray dots. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  SemVer out;
  // The build part must go first, since it may hold hyphens: in "1.0.0+a-b" the dash search would
  // otherwise find a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.')) {
      if (!validIdentifier(part, false)) return std::nullopt;
    }
    out.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      if (!validIdentifier(part, true)) return std::nullopt;
      out.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]);
  const auto minor = number(core[1]);
  const auto patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  out.major = *major;
  out.minor = *minor;
  out.patch = *patch;
  return out;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.prerelease.empty() != b.prerelease.empty()) {
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
    const std::string& x = a.prerelease[i];
    const std::string& y = b.prerelease[i];
    const bool xNum = isDigits(x);
    const bool yNum = isDigits(y);
    // Numbers stay text, so they may exceed 64 bits: "2" ranks below "11" because length 1 is less
    // than 2.
    if (xNum && yNum) {
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros, so length orders
      if (auto c = x <=> y; c != 0) return c;
    } else if (xNum != yNum) {
      return xNum ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // All shared identifiers are equal here, so the shorter list is lower: alpha (1) before alpha.1
  // (2).
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace cambrel::updater
