/*
 * Builds the shell's start-up configuration from build constants and the caller's asset table,
 * stopping with an Error at the first check that fails. The page policy is parsed and the entry
 * document looked up before anything is filled in. The rates relay is checked last, against the
 * finished policy that the context will carry.
 */
#include "host/host_context.h"

#include "base/version.h"
#include "host/build_settings.h"
#include "host/updater_plugin.h"

namespace cambrel::host {

AppIdentity appIdentity() {
  return {
      .productName = "Cambrel",
      .version = {kProgramVersionMajor, kProgramVersionMinor, kProgramVersionPatch},
      .identifier = std::string(settings::kIdentifier),
      .description = "Cambrel currency calculator",
      .authors = std::string(settings::kMakerDomain),
      .packageName = "cambrel",
  };
}

namespace {

// The origin of an https address must stand in connect-src, or the page's every rates check fails.
bool policyReaches(const PagePolicy& policy, std::string_view url) {
  if (!url.starts_with("https://")) return false;
  const std::size_t end = url.find_first_of("/?#", 8);
  const std::string_view origin = url.substr(0, end);
  for (const Directive& d : policy.directives) {
    if (d.name != "connect-src") continue;
    for (const std::string& source : d.sources) {
      // The match is exact text, so a wildcard source or one with a trailing slash does not count.
      if (source == origin) return true;
    }
  }
  return false;
}

}  // namespace

Result<HostContext> buildHostContext(const AssetTable& assets) {
  Result<PagePolicy> policy = PagePolicy::parse(settings::kPagePolicy);
  if (!policy) return policy.error();
  if (!assets.find("/index.html")) return Error{"the embedded assets hold no /index.html"};

  HostContext context;
  context.identity = appIdentity();
  // It names a folder under the user's data directory, so it must stay one plain name.
  const std::string& id = context.identity.identifier;
  // "a.b-c" passes; "", ".a", "a..b" and "a/b" do not.
  const bool plain = !id.empty() && id.front() != '.' && id.find("..") == std::string::npos &&
                     id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") ==
                         std::string::npos;
  if (!plain) return Error{"the application identifier is not a reverse-domain name: " + id};
  context.windows.push_back({
      .label = "main",
      .title = "Cambrel",
      .entry = "index.html",
      .width = 420,
      .height = 780,
      .minWidth = 360,
      .minHeight = 620,
  });
  // The parsed policy is moved out here, so the relay check below reads context.policy.
  context.policy = withClosedFallbacks(std::move(policy).value());
  // Only the address is kept: the table must outlive the context.
  context.assets = &assets;
  context.permissions = PermissionTable::forMainWindow();
  context.updater = updaterSettings();
  context.ratesUrl = std::string(settings::kRatesUrl);
  context.testTlsCertificate = std::string(settings::kTestTlsCertificate);
  if (!policyReaches(context.policy, context.ratesUrl)) {
    return Error{"the page policy's connect-src does not allow the rates relay " + context.ratesUrl};
  }
  return context;
}

}  // namespace cambrel::host
