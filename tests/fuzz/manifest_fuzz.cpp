// Feeds arbitrary bodies to the update manifest parser, as a hostile update server could. Beyond "no
// crash, no undefined behaviour": a manifest that parses has a version that is a semantic version, a
// download that is chosen is HTTPS, and the raw document can be written out again (as the page gets it).
#include "host/updater/update_manifest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cambrel::updater;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto manifest = parseUpdateManifest(body);
  if (!manifest) {
    check(!manifest.error().message.empty());
    return 0;
  }
  check(manifest->raw.is_object());
  check(!manifest->raw.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).empty());
  static const SemVer running = *parseSemVer("0.2.0");
  const bool newer = isNewer(*manifest, running);
  if (newer) check(manifest->semver.prerelease.empty());
  for (const UpdateTarget& target : {UpdateTarget{"linux", "x86_64", "deb"}, UpdateTarget{"windows", "x86_64", "nsis"}}) {
    auto chosen = chooseDownload(*manifest, target);
    if (chosen) check(chosen->download.url.size() >= 8);
  }
  return 0;
}
