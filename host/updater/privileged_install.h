// The privileged half of installing a Debian package update, run as root through pkexec by the small
// cambrel-install-update program. The package the unprivileged program hands over sits in a folder its
// user owns, so a program of that user could swap it while the administrator's prompt is open: this
// side trusts nothing it is given. It copies the file into a folder only root can write, verifies the
// copy's signature again with the key compiled into it, refuses anything that is not a newer release
// than the installed one or whose control data names another package or version than the signed
// one, and only then runs dpkg on that copy.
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
inline constexpr std::string_view kDpkgDeb = "/usr/bin/dpkg-deb";
// The program's own package (packaging/CMakeLists.txt names it so): no other is installed as an update.
inline constexpr std::string_view kPackageName = "cambrel";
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

// What a Debian package says it is, from its control data.
struct DebControl {
  std::string package;
  std::string version;
};
// Reads the control data with dpkg-deb; an error when dpkg-deb cannot read it (no package at all).
Result<DebControl> readDebControl(const std::filesystem::path& package);

// Nothing is installed unless every check passes, the package's own control data included: it must
// be kPackageName at exactly the signed version. The private copy is removed afterwards either way.
Result<std::string> installVerifiedPackage(const PrivilegedInstallRequest& request,
                                           const PrivilegedInstallSettings& settings);

// Runs /usr/bin/dpkg -i <package> to its end, with a minimal environment.
std::optional<std::string> runDpkgInstall(const std::filesystem::path& package);

}  // namespace cambrel::updater
