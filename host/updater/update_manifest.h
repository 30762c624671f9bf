// The release manifest served at the update endpoint: parsing it with the updater's exact error
// texts, choosing this build's download from it, and the endpoint's placeholders. Nothing here
// touches the network or decides on trust; verification is minisign.h's job.
#pragma once

#include "base/result.h"
#include "host/updater/semver.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel::updater {

struct PlatformDownload {
  std::string url;
  std::string signature;  // Base64 of the .minisig file's text
};

struct UpdateManifest {
  std::string version;
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;  // RFC 3339, checked
  // In document order; empty when the manifest gives one top-level url and signature.
  std::vector<std::pair<std::string, PlatformDownload>> platforms;
  std::optional<PlatformDownload> anyPlatform;
  nlohmann::ordered_json raw;
};

// The os, arch and installer kind of this build and the platform keys tried, most specific first:
// {"linux-x86_64-deb", "linux-x86_64"}.
struct UpdateTarget {
  std::string os;
  std::string arch;
  std::string installerKind;
  std::vector<std::string> fallbackKeys() const;
};

// The target of the running build (Linux: deb; Windows: nsis).
const UpdateTarget& currentTarget();

Result<UpdateManifest> parseUpdateManifest(std::string_view body);

// Whether `manifest` offers something newer than `running`; equal and lower versions are no update, and
// neither is a pre-release offered to a release ("0.3.0-rc.1" to "0.2.0").
bool isNewer(const UpdateManifest& manifest, const SemVer& running);

struct ChosenDownload {
  std::string platformKey;  // empty for a top-level url
  PlatformDownload download;
};

// The first fallback key present wins; the address must be HTTPS.
Result<ChosenDownload> chooseDownload(const UpdateManifest& manifest, const UpdateTarget& target);

// "{{current_version}}", "{{target}}", "{{arch}}", "{{bundle_type}}", also percent-encoded.
std::string fillEndpoint(std::string endpoint, std::string_view version, const UpdateTarget& target);

// RFC 3339 date-time ("2026-12-01T10:00:00Z", "2026-12-01T10:00:00.5+01:00"); the error names the fault.
Result<std::string> checkRfc3339(std::string_view text);

}  // namespace cambrel::updater
