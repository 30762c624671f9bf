/*
 * Delivers a callback's payload by running the bridge's script, ignoring that script's result.
 */
#include "host/platform.h"

#include "host/bridge_script.h"

namespace cambrel::host {

void Platform::callPage(std::uint32_t callbackId, const std::string& payload) {
  evaluateInPage(deliveryScript(callbackId, payload), {});
}

}  // namespace cambrel::host
