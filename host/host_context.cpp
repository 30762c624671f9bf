#include "host/host_context.h"

#include "host/build_settings.h"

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
  if (context.identity.identifier.empty() || context.identity.identifier.find('/') != std::string::npos) {
    return Error{"the application identifier is not a reverse-domain name"};
  }
  context.windows.push_back({
      .label = "main",
      .title = "Cambrel",
      .entry = "index.html",
      .width = 420,
      .height = 780,
      .minWidth = 360,
      .minHeight = 620,
  });
  context.policy = std::move(policy).value();
  context.assets = &assets;
  context.permissions = PermissionTable::forMainWindow();
  return context;
}

}  // namespace cambrel::host
