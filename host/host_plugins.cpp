/*
 * Builds a new plug-in list on each call, moving the given source into the updater's.
 */
#include "host/host_plugins.h"

#include "host/record_commands.h"
#include "host/updater_plugin.h"

namespace cambrel::host {

std::vector<Plugin> hostPlugins(UpdaterSource updater) {
  return {openerPlugin(), processPlugin(), updaterPlugin(std::move(updater)), recordPlugin()};
}

}  // namespace cambrel::host
