// cambrel-install-update <package> <signature (Base64)> <version>: the program the updater starts
// through pkexec to install a Debian package as root. It takes nothing on trust from its caller; see
// privileged_install.h. Exit status 0 when the update was installed.
#include "base/version.h"
#include "host/updater/privileged_install.h"

#include <sodium.h>

#include <cstdio>
#include <string_view>

namespace cambrel::updater {
extern const std::string_view kHelperPublicKey;
}

int main(int argc, char** argv) {
  using namespace cambrel::updater;
  if (argc != 4) {
    std::fputs("usage: cambrel-install-update <package> <signature> <version>\n", stderr);
    return 2;
  }
  if (sodium_init() < 0) return 1;
  PrivilegedInstallSettings settings;
  settings.publicKeyBase64 = std::string(kHelperPublicKey);
  settings.installedVersion = std::string(cambrel::kProgramVersion);
  // Root's own temporary folder when it has one of its own; /tmp (sticky) otherwise: the copy's
  // folder is made 0700 by root either way.
  settings.stagingRoot = "/tmp";
  settings.runDpkg = runDpkgInstall;
  auto installed = installVerifiedPackage({argv[1], argv[2], argv[3]}, settings);
  if (!installed) {
    std::fprintf(stderr, "cambrel-install-update: %s\n", installed.error().message.c_str());
    return 1;
  }
  return 0;
}
