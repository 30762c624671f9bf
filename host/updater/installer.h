// What kind of installer a verified download is, and the command lines that start one. It only
// builds values: writing the file and launching it belong to the platform layer.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::updater {

enum class InstallerKind { Zip, Nsis, Msi, Deb };
enum class InstallMode { Passive, BasicUi, Quiet };

// By magic bytes: a ZIP archive, an "MZ" setup program, a Windows Installer package or a Debian
// package ("!<arch>\ndebian-binary"); anything else is "invalid updater binary format".
Result<InstallerKind> detectInstallerKind(std::span<const std::uint8_t> bytes);

struct InstallerCommand {
  std::string file;
  std::vector<std::string> arguments;
  // The arguments joined by single spaces, as the shell's "open" verb takes them.
  std::string joinedArguments() const;
};

// Relaunch arguments are given when the installer is asked to start the new version afterwards.
InstallerCommand nsisCommand(const std::string& installer, InstallMode mode,
                             const std::vector<std::string>& extraArguments,
                             const std::optional<std::vector<std::string>>& relaunchArguments);
InstallerCommand msiCommand(const std::string& installer, InstallMode mode,
                            const std::vector<std::string>& extraArguments,
                            const std::optional<std::vector<std::string>>& relaunchArguments,
                            const std::optional<std::string>& systemRoot);

// One argument quoted for the NSIS command line ("a b" → "\"a b\"", a quote doubled inside quotes).
std::string escapeNsisArgument(std::string_view argument);
// One argument escaped for a Windows Installer property value (quotes doubled, quoted when needed).
std::string escapeMsiArgument(std::string_view argument);

// The command that installs a Debian package through the desktop's privilege prompt: pkexec and the
// install helper by absolute path, with what the helper needs to check the package again itself.
InstallerCommand debCommand(const std::string& package, const std::string& signatureBase64, const std::string& version);

}  // namespace cambrel::updater
