// The scripts the host injects into the top frame of the application origin before any page script:
// the bridge that defines `hostBridge` (invoke, transformCallback, unregisterCallback) and the opener's
// link click handler. They are texts; injecting them is the shell's job.
#pragma once

#include "host/invoke_key.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cambrel::host {

// The script-message handler the bridge posts its commands to; its reply is the answer.
inline constexpr std::string_view kCommandHandler = "cambrelInvoke";
// The window's function through which the host calls what the page registered with transformCallback.
inline constexpr std::string_view kDeliverFunction = "__cambrelDeliver";

// The bridge posts each command as "<key>\n<name as a JSON string>\n<JSON args>" to the kCommandHandler
// message handler and reads the reply text {"ok", "value"}: the result, or the error it rejects with. It
// does nothing in a document of any other origin than `origin`, and in any document that is not HTML.
// It refuses "plugin:opener|open_url" unless a real click or key press came within the last second.
std::string bridgeScript(std::string_view origin, const InvokeKey& key);

// Defines the frozen `cambrelSettings` ({ ratesUrl }) that the page reads at start: the deployment settings
// live in the host's build, so one build of the page serves every host build. Only in `origin`'s top frame.
std::string pageSettingsScript(std::string_view origin, std::string_view ratesUrl);

// Defines the frozen `cambrelOpening` ({ expression, currency }) when the window was asked to open on an
// expression (cambrel --open EXPRESSION --in CODE); the page restores it as a history entry. Only in
// `origin`'s top frame.
std::string openingScript(std::string_view origin, std::string_view expression, std::string_view currency);

// Sends "_blank" (or Ctrl/Shift) clicks on links of the opener's schemes (kOpenerSchemes) to
// "plugin:opener|open_url".
std::string linkClickScript();

// Calls the page function the bridge registered as `callbackId` with `payload`, a JSON text:
// "window.__cambrelDeliver?.(7,{\"index\":0})". The bridge drops ids it does not know.
std::string deliveryScript(std::uint32_t callbackId, std::string_view payload);

}  // namespace cambrel::host
