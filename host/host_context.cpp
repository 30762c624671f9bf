#include "host/host_context.h"

#include "host/build_settings.h"
#include "host/updater_plugin.h"

namespace cambrel::host {

AppIdentity appIdentity() {
  return {
      .productName = "Cambrel",
      .version = "0.2.0",
      .semanticVersion = {0, 2, 0},
      .identifier = std::string(settings::kIdentifier),
      .description = "Cambrel currency calculator",
      .authors = std::string(settings::kMakerDomain),
      .packageName = "cambrel",
  };
}

Result<HostContext> buildHostContext(const AssetTable& assets) {
  Result<PagePolicy> policy = PagePolicy::parse(settings::kPagePolicy);
  if (!policy) return policy.error();
  if (!assets.find("/index.html")) return Error{"the embedded assets hold no /index.html"};

  HostContext context;
  context.identity = appIdentity();
  // It names a folder under the user's data directory, so it must stay one plain name.
  const std::string& id = context.identity.identifier;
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
  context.policy = withClosedFallbacks(std::move(policy).value());
  context.assets = &assets;
  context.permissions = PermissionTable::forMainWindow();
  context.updater = updaterSettings();
  return context;
}

}  // namespace cambrel::host
