// The updater plug-in: "plugin:updater|check", "|download" and "|install". Network work runs on a
// thread of its own and answers through the pending call and the page's event channel; the
// decisions (manifest, versions, signatures, installer kinds) are in host/updater/.
#pragma once

#include "host/plugins.h"
#include "host/updater/updater_settings.h"
#include "host/updater_module.h"

#include <string_view>

namespace cambrel::host {

// The settings compiled into this build (deployment settings).
updater::UpdaterSettings updaterSettings();

// Its commands read the settings of the context the shell runs (PluginServices::updater) and take the
// updater's functions from `source` on their worker.
Plugin updaterPlugin(UpdaterSource source);

// "__CHANNEL__:42" names the page's event channel 42.
std::optional<std::uint32_t> channelId(const nlohmann::json& value);

}  // namespace cambrel::host
