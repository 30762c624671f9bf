// The deployment settings compiled into the host (CMake cache variables, see cmake/CambrelSettings.cmake).
#pragma once

#include <string_view>

namespace cambrel::host::settings {

extern const std::string_view kIdentifier;
extern const std::string_view kMakerDomain;
extern const std::string_view kPagePolicy;
extern const std::string_view kRatesUrl;
extern const std::string_view kTestTlsCertificate;  // empty but in test builds
extern const std::string_view kUpdateEndpoint;
extern const std::string_view kUpdatePubkey;
extern const std::string_view kUpdateCaBundle;  // empty but in test builds
extern const std::string_view kUpdateInstallMode;
extern const std::string_view kUpdateInstallerArgs;

}  // namespace cambrel::host::settings
