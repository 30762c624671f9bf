// The privileged half of installing a Debian package update, run as root through pkexec by the small
// cambrel-install-update program. The package the unprivileged program hands over sits in a folder its
// user owns, so a program of that user could swap it while the administrator's prompt is open: this
// side trusts nothing it is given. It copies the file into a folder only root can write, verifies the
// copy's signature again with the key compiled into it, refuses anything that is not a newer release
// than the installed one, and only then runs dpkg on that copy.
#pragma once

#include "base/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::updater {

inline constexpr std::string_view kPkexec = "/usr/bin/pkexec";
inline constexpr std::string_view kDpkg = "/usr/bin/dpkg";
// Where the package puts the helper (packaging/CMakeLists.txt installs it there).
inline constexpr std::string_view kInstallHelper = "/usr/lib/cambrel/cambrel-install-update";

struct PrivilegedInstallRequest {
  std::filesystem::path package;  // as named by the unprivileged side
  std::string signatureBase64;    // the release's .minisig text, Base64
  std::string version;            // the version the manifest announced
};

struct PrivilegedInstallSettings {
  std::string publicKeyBase64;        // compiled into the helper
  std::string installedVersion;       // the version of the package the helper belongs to
  std::filesystem::path stagingRoot;  // a root-owned folder; the copy goes into a new 0700 folder in it
  // Runs dpkg on the verified copy; the error text when it fails.
  std::function<std::optional<std::string>(const std::filesystem::path& verifiedCopy)> runDpkg;
};

// Nothing is installed unless every check passes; the private copy is removed afterwards either way.
Result<std::string> installVerifiedPackage(const PrivilegedInstallRequest& request,
                                           const PrivilegedInstallSettings& settings);

// Runs /usr/bin/dpkg -i <package> to its end, with a minimal environment.
std::optional<std::string> runDpkgInstall(const std::filesystem::path& package);

}  // namespace cambrel::updater
