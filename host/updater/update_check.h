// The updater's two network steps: asking the endpoints whether a newer release exists, and fetching
// and verifying its download. Blocking; the plug-in runs them off the main thread and reports back.
#pragma once

#include "base/result.h"
#include "host/updater/https_get.h"
#include "host/updater/update_manifest.h"
#include "host/updater/updater_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::updater {

struct FoundUpdate {
  UpdateManifest manifest;
  ChosenDownload download;
};

// "Cambrel-updater/0.2.0": names the updater and the running version.
std::string userAgent(std::string_view currentVersion);

// No value when the endpoint says 204 or offers nothing newer than `currentVersion`. `cancelled` is polled
// during each request (see HttpsRequest).
Result<std::optional<FoundUpdate>> checkForUpdate(const UpdaterSettings& settings,
                                                  const std::vector<std::string>& extraHeaders,
                                                  std::string_view currentVersion, const UpdateTarget& target,
                                                  const std::function<bool()>& cancelled = {});

// The verified bytes of the release; nothing unless the signature and its version field hold.
Result<std::vector<std::uint8_t>> downloadUpdate(const UpdaterSettings& settings, const FoundUpdate& update,
                                                 const std::vector<std::string>& extraHeaders,
                                                 std::string_view currentVersion, const HttpsProgress& progress,
                                                 const std::function<bool()>& cancelled = {});

// "Name: value" lines from a JSON-like list of pairs; a name that is not an HTTP token or a value
// with a line break is refused, so a header can never smuggle another one in.
Result<std::vector<std::string>> headerLines(const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace cambrel::updater
