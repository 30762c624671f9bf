// UpdaterSettings is the updater's compiled-in configuration: where releases are announced, the key
// they must be signed with, how installers run, and the guards on what is downloaded.
#pragma once

#include "host/updater/installer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::updater {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of the minisign public key file; empty: updates are off
  bool requireSignedVersion = true;
  bool allowDowngrades = false;
  InstallMode installMode = InstallMode::Passive;
  std::vector<std::string> installerArguments;
  // Never set in release builds: HTTPS always checks certificates and host names, against the system's
  // trust store unless a test build names its own CA.
  std::optional<std::string> caBundle;
  std::size_t maxManifestBytes = 64 * 1024;
  std::size_t maxDownloadBytes = 256 * 1024 * 1024;
  long checkTimeoutSeconds = 30;
  long downloadTimeoutSeconds = 15 * 60;
};

}  // namespace cambrel::updater
