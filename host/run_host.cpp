/*
 * Starts the host with the embedded assets and default options, so automation stays off.
 */
#include "host/run_host.h"

#include "host/embedded_assets.h"

namespace cambrel::host {

int runHost() { return runHostWith(embeddedAssets(), {}); }

}  // namespace cambrel::host
