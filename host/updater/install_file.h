// Turns verified download bytes into an installer file on disk: takes it out of a ZIP archive when the
// release is zipped, checks that it is the kind this platform installs, and writes it into a new
// private directory. It launches nothing (the platform layer does, with installCommand's line).
#pragma once

#include "base/result.h"
#include "host/updater/installer.h"
#include "host/updater/updater_settings.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace cambrel::updater {

struct PreparedInstaller {
  std::filesystem::path directory;  // mode 0700, made for this install only
  std::filesystem::path file;
  InstallerKind kind = InstallerKind::Deb;
};

// The installer kinds this build can run: a Debian package here, NSIS and MSI on Windows.
bool installsHere(InstallerKind kind);

Result<PreparedInstaller> prepareInstaller(std::span<const std::uint8_t> bytes, std::string_view version);

// The command that runs it, with the install mode and arguments of the settings and, where the kind
// supports it, a request to start the new version afterwards. A Debian package's command also carries
// the release's signature and version, which the privileged side checks again.
InstallerCommand installCommand(const PreparedInstaller& installer, const UpdaterSettings& settings,
                                const std::string& signatureBase64, const std::string& version);

}  // namespace cambrel::updater
