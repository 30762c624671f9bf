// HostContext is the complete compiled-in configuration the shell starts from: identity, the one
// window, the page policy, the embedded assets and the permission table. buildHostContext makes it
// from constants and the generated asset table; nothing in it changes while the program runs.
#pragma once

#include "base/result.h"
#include "host/asset_table.h"
#include "host/page_policy.h"
#include "host/permission_table.h"
#include "host/updater/updater_settings.h"

#include <string>
#include <vector>

namespace cambrel::host {

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
  bool operator==(const SemanticVersion&) const = default;
};

struct AppIdentity {
  std::string productName;  // also the window title
  SemanticVersion version;  // the program's (base/version.h)
  std::string identifier;  // reverse domain, names the web view's data folder
  std::string description;
  std::string authors;
  std::string packageName;
};

struct WindowDefinition {
  std::string label;
  std::string title;
  std::string entry;  // an asset path
  int width = 0, height = 0;  // inner size, logical pixels
  int minWidth = 0, minHeight = 0;
  bool centred = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool visible = true, focused = true;
  bool devtools = false;
};

struct HostContext {
  AppIdentity identity;
  std::vector<WindowDefinition> windows;
  PagePolicy policy;
  const AssetTable* assets = nullptr;
  PermissionTable permissions;
  updater::UpdaterSettings updater;
  // The rates relay's address, handed to the page at start (the page asks <ratesUrl>/latest.json).
  std::string ratesUrl;
  // Test builds only: a PEM server certificate the web view accepts for loopback; empty when shipped.
  std::string testTlsCertificate;
};

AppIdentity appIdentity();

// Fails when the configured policy does not parse, does not let the page reach the rates relay, or the
// assets hold no entry document.
Result<HostContext> buildHostContext(const AssetTable& assets);

// The application origin, and the scheme of the former command endpoint: commands travel as script
// messages now, and the endpoint refuses every request without reading it.
inline constexpr std::string_view kAppScheme = "cambrel";
inline constexpr std::string_view kAppOrigin = "cambrel://localhost";
inline constexpr std::string_view kCommandScheme = "ipc";

}  // namespace cambrel::host
