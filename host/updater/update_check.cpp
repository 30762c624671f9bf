/*
 * Asks the configured endpoints for a release manifest and later downloads and verifies the
 * release it names. Both steps build their request through updaterRequest, then set their own size
 * limit and timeout before calling httpsGet. A successful check returns a FoundUpdate, which the
 * caller hands to downloadUpdate; its url, signature and version drive the download. Bytes are
 * returned only after verifyRelease accepts them.
 */
#include "host/updater/update_check.h"

#include "host/updater/minisign.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace cambrel::updater {
namespace {

// Matches a whole name without regard to case. The colon must follow the name directly, so
// "Accept-Language: en" does not count as "accept".
bool hasHeader(const std::vector<std::string>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i]))) {
        return false;
      }
    }
    return true;
  });
}

// A caller's own Accept line wins; the default is added only when there is none.
std::vector<std::string> withDefaults(std::vector<std::string> headers, std::string_view accept) {
  if (!hasHeader(headers, "accept")) headers.push_back("Accept: " + std::string(accept));
  return headers;
}

// What the check and the download send alike: the caller's headers, the updater's identity and trust.
HttpsRequest updaterRequest(const UpdaterSettings& settings, std::string url,
                            const std::vector<std::string>& extraHeaders, std::string_view accept,
                            std::string_view currentVersion, const std::function<bool()>& cancelled) {
  HttpsRequest request;
  request.url = std::move(url);
  request.headers = withDefaults(extraHeaders, accept);
  request.userAgent = userAgent(currentVersion);
  request.caBundle = settings.caBundle;
  request.cancelled = cancelled;
  return request;
}

}  // namespace

std::string userAgent(std::string_view currentVersion) { return "Cambrel-updater/" + std::string(currentVersion); }

// Stops at the first bad pair and returns no lines at all. An empty value is accepted and gives
// "Name: ".
Result<std::vector<std::string>> headerLines(const std::vector<std::pair<std::string, std::string>>& headers) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : headers) {
    const bool token = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      // The cast matters because isalnum is undefined for negative char values, which bytes above
      // 127 can be.
      return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
    if (!token) return Error{"invalid header name: " + name};
    if (value.find_first_of("\r\n") != std::string::npos) return Error{"invalid value for header " + name};
    lines.push_back(name + ": " + value);
  }
  return lines;
}

Result<std::optional<FoundUpdate>> checkForUpdate(const UpdaterSettings& settings,
                                                  const std::vector<std::string>& extraHeaders,
                                                  std::string_view currentVersion, const UpdateTarget& target,
                                                  const std::function<bool()>& cancelled) {
  // Parsed before any request, so a bad running version fails without touching the network.
  const auto running = parseSemVer(currentVersion);
  if (!running) return Error{"the running version is not a semantic version"};
  std::optional<std::string> lastError;
  std::optional<UpdateManifest> manifest;
  // Endpoints are tried in order and the first valid manifest ends the search, even if it turns
  // out not to be newer.
  for (const std::string& endpoint : settings.endpoints) {
    HttpsRequest request = updaterRequest(settings, fillEndpoint(endpoint, currentVersion, target), extraHeaders,
                                          "application/json", currentVersion, cancelled);
    request.maxBytes = settings.maxManifestBytes;
    request.timeoutSeconds = settings.checkTimeoutSeconds;
    auto response = httpsGet(request);
    if (!response) {
      lastError = response.error().message;
      // A cancelled request also comes back as an error; leaving the loop here keeps it from
      // starting on the next endpoint. The callback may be empty, hence the first test.
      if (cancelled && cancelled()) break;
      continue;
    }
    // A 204 is a definite answer of no update, so later endpoints are not asked.
    if (response->status == 204) return std::optional<FoundUpdate>();
    // A refused status records no error. With 503 and then 404 the generic message below is
    // returned, while an earlier transport or parse error would still be reported.
    if (response->status < 200 || response->status > 299) continue;
    auto parsed = parseUpdateManifest(response->body);
    if (!parsed) {
      lastError = parsed.error().message;
      continue;
    }
    manifest = std::move(parsed).value();
    break;
  }
  if (!manifest) return Error{lastError.value_or("Could not fetch a valid release JSON from the remote")};
  if (!isNewer(*manifest, *running)) return std::optional<FoundUpdate>();
  auto chosen = chooseDownload(*manifest, target);
  if (!chosen) return chosen.error();
  // The manifest can be moved only now: chooseDownload has read it and copied the chosen url and
  // signature out.
  return std::optional<FoundUpdate>(FoundUpdate{std::move(*manifest), std::move(chosen).value()});
}

Result<std::vector<std::uint8_t>> downloadUpdate(const UpdaterSettings& settings, const FoundUpdate& update,
                                                 const std::vector<std::string>& extraHeaders,
                                                 std::string_view currentVersion, const HttpsProgress& progress,
                                                 const std::function<bool()>& cancelled) {
  HttpsRequest request = updaterRequest(settings, update.download.download.url, extraHeaders, "application/octet-stream",
                                        currentVersion, cancelled);
  request.maxBytes = settings.maxDownloadBytes;
  request.timeoutSeconds = settings.downloadTimeoutSeconds;
  auto response = httpsGet(request, progress);
  if (!response) return response.error();
  // The body of an error page must not reach verification, where it would be reported as a
  // signature mismatch rather than a failed request.
  if (response->status < 200 || response->status > 299) {
    return Error{"Download request failed with status: " + std::to_string(response->status)};
  }
  // Marks the end of the transfer, not acceptance: verification still follows and can fail.
  if (progress.finished) progress.finished();
  std::vector<std::uint8_t> bytes(response->body.begin(), response->body.end());
  // The manifest's version is passed along so that a validly signed file of a different release is
  // refused too.
  auto verified = verifyRelease(bytes, settings.pubkey, update.download.download.signature, update.manifest.version);
  if (!verified) return verified.error();
  return bytes;
}

}  // namespace cambrel::updater
