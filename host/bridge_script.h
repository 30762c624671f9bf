// The scripts the host injects into the top frame of the application origin before any page script:
// the bridge that defines `hostBridge` (invoke, transformCallback, unregisterCallback) and the opener's
// link click handler. They are texts; injecting them is the shell's job.
#pragma once

#include "host/invoke_key.h"

#include <string>
#include <string_view>

namespace cambrel::host {

// The bridge posts each command to <endpoint><percent-encoded name> with { key, args } as its body and
// reads the answer: status 200 with the JSON result, any other status with the error as a JSON string.
// It does nothing in a document of any other origin than `origin`.
std::string bridgeScript(std::string_view origin, std::string_view endpoint, const InvokeKey& key);

// Sends "_blank" (or Ctrl/Shift) clicks on http, https, mailto and tel links to "plugin:opener|open_url".
std::string linkClickScript();

}  // namespace cambrel::host
