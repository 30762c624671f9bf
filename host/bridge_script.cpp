/*
 * Builds the JavaScript the host injects from raw-string templates whose @NAME@ marks are filled
 * with JSON text, so a value lands as a finished literal and the templates put no quotes around
 * the marks. A page command goes from `invoke` through the message handler to the host, and the
 * reply text settles the promise; in the other direction deliveryScript calls the function that
 * `transformCallback` stored under an id. The bridge script has to run before the link-click
 * script, which gives up when `hostBridge` is missing.
 */
#include "host/bridge_script.h"

#include "host/url_to_open.h"

#include <nlohmann/json.hpp>

namespace cambrel::host {

namespace {

// The key lives only in this closure: no function the page can reach holds it in its own source text.
// Every function the bridge calls is taken before any page script runs and called through the captured
// Reflect.apply, and the message that carries the key is a string put together with "+" from
// primitives, so no prototype hook, replaced global or toJSON the page installs later ever sees it.
constexpr std::string_view kBridge = R"js((() => {
  "use strict";
  // Only the application's HTML documents: a flag or the licence list opened as a document is no page.
  if (window.location.origin !== @ORIGIN@ || window.top !== window || "hostBridge" in window) return;
  if (document.contentType !== "text/html") return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[@HANDLER@];
  if (!channel) return;
  const key = @KEY@;
  const apply = Reflect.apply;
  const post = channel.postMessage;
  const then = Promise.prototype.then;
  const PromiseOf = Promise;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toText = String;
  const cryptoObject = window.crypto;
  const getRandomValues = Crypto.prototype.getRandomValues;
  const Uint32 = Uint32Array;
  const callbacks = new Map();
  const mapGet = Map.prototype.get, mapSet = Map.prototype.set, mapHas = Map.prototype.has, mapDelete = Map.prototype.delete;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;

  // Opening a link needs the user's hand in the page: a real click or key press within the last
  // second. isTrusted cannot be forged, and this listener runs before any the page adds to window.
  const clock = window.performance;
  const nowOf = Performance.prototype.now;
  let activatedAt = -Infinity;
  const activated = (event) => {
    if (event.isTrusted) activatedAt = apply(nowOf, clock, []);
  };
  for (const type of ["pointerdown", "click", "keydown"]) window.addEventListener(type, activated, { capture: true, passive: true });
  const needsActivation = "plugin:opener|open_url";

  const failed = (error) => new PromiseOf((resolve, reject) => reject(error));
  const errorText = (error) => toText(error !== null && typeof error === "object" && "message" in error ? error.message : error);

  const invoke = (name, args = {}) => {
    let text;
    try {
      const command = toText(name);
      if (command === needsActivation && !(apply(nowOf, clock, []) - activatedAt <= 1000)) {
        return failed("Opening a link needs a click or a key press");
      }
      const argsText = stringify(args ?? {});
      text = key + "\n" + stringify(command) + "\n" + (typeof argsText === "string" ? argsText : "{}");
    } catch (error) {
      return failed(errorText(error));
    }
    let sent;
    try {
      sent = apply(post, channel, [text]);
    } catch (error) {
      return failed(errorText(error));
    }
    return apply(then, sent, [
      (answer) => {
        if (typeof answer !== "string") throw "the host gave no answer";
        const reply = parse(answer);
        if (reply.ok === true) return reply.value;
        throw reply.value;
      },
      (error) => {
        throw errorText(error);
      },
    ]);
  };

  const transformCallback = (callback, once = false) => {
    let id;
    do id = apply(getRandomValues, cryptoObject, [new Uint32(1)])[0]; while (id === 0 || apply(mapHas, callbacks, [id]));
    apply(mapSet, callbacks, [id, { __proto__: null, callback, once: Boolean(once) }]);
    return id;
  };
  const unregisterCallback = (id) => {
    apply(mapDelete, callbacks, [id]);
  };
  // The host calls a registered page function through this; unknown ids are dropped.
  const deliver = (id, payload) => {
    const entry = apply(mapGet, callbacks, [id]);
    if (!entry) return;
    if (entry.once) apply(mapDelete, callbacks, [id]);
    if (typeof entry.callback === "function") entry.callback(payload);
  };

  const bridge = freeze({ invoke, transformCallback, unregisterCallback });
  defineProperty(window, "hostBridge", { __proto__: null, value: bridge, enumerable: true });
  defineProperty(window, @DELIVER@, { __proto__: null, value: deliver });
})();
)js";

// The listener runs in the bubble phase, after the page's own handlers on the link, so a page that
// called preventDefault keeps the click. Searching composedPath finds the link even when an image
// or span inside it was hit. A plain click on a link without "_blank" is left to ordinary
// navigation; the same link with Ctrl goes to the opener. The bridge's capture listener has
// already stamped this click, which lets open_url pass the one-second check. A refusal is
// swallowed, since nothing waits for the promise.
constexpr std::string_view kLinkClick = R"js((() => {
  "use strict";
  const bridge = window.hostBridge;
  if (!bridge) return;
  const schemes = new Set(@SCHEMES@);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol)) return;
    event.preventDefault();
    bridge.invoke("plugin:opener|open_url", { url: url.toString() }).catch(() => {});
  });
})();
)js";

// Without `writable` or `configurable` the property stays fixed, and freeze does the same for its
// field. That is why the `in window` test matters: on a second run, defining the property again
// with a new object would throw a TypeError.
constexpr std::string_view kPageSettings = R"js((() => {
  "use strict";
  if (window.location.origin !== @ORIGIN@ || window.top !== window || "cambrelSettings" in window) return;
  Object.defineProperty(window, "cambrelSettings", { value: Object.freeze({ ratesUrl: @RATES_URL@ }), enumerable: true });
})();
)js";

// Guarded like the settings script. Both fields arrive as plain strings, for example { expression:
// "2+3", currency: "EUR" }; nothing here evaluates or checks them.
constexpr std::string_view kOpening = R"js((() => {
  "use strict";
  if (window.location.origin !== @ORIGIN@ || window.top !== window || "cambrelOpening" in window) return;
  Object.defineProperty(window, "cambrelOpening", {
    value: Object.freeze({ expression: @EXPRESSION@, currency: @CURRENCY@ }),
    enumerable: true,
  });
})();
)js";

// Changes `text` in place at each occurrence of `name`. `name` must not be empty: it would match
// at every position and the loop would not end.
void replace(std::string& text, std::string_view name, std::string_view value) {
  // The search resumes behind the inserted value, so within one call a value that contains `name`
  // is not expanded again. A mark found at 12 and replaced by 34 characters continues the search
  // at 46.
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
}

// dump() supplies the quotes and the escapes: a"b becomes "a\"b". It throws on text that is not
// valid UTF-8, so the script builders that use it can throw too.
std::string jsString(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

}  // namespace

// The result holds the key in clear, so callers must keep it out of logs and away from the page.
std::string bridgeScript(std::string_view origin, const InvokeKey& key) {
  std::string script(kBridge);
  replace(script, "@ORIGIN@", jsString(origin));
  // Must be the name the shell registers its handler under; otherwise the script returns quietly
  // and the page gets no `hostBridge`.
  replace(script, "@HANDLER@", jsString(kCommandHandler));
  replace(script, "@KEY@", jsString(key.text()));
  replace(script, "@DELIVER@", jsString(kDeliverFunction));
  return script;
}

// `payload` goes in as it is: jsString would hand the page a string instead of the value.
std::string deliveryScript(std::uint32_t callbackId, std::string_view payload) {
  // JSON text is a JavaScript expression; a page without the bridge (a document of another origin) has
  // nothing to call.
  return "window." + std::string(kDeliverFunction) + "?.(" + std::to_string(callbackId) + "," + std::string(payload) + ")";
}

// Does not use `hostBridge`, so its order relative to the bridge script is free.
std::string pageSettingsScript(std::string_view origin, std::string_view ratesUrl) {
  std::string script(kPageSettings);
  replace(script, "@ORIGIN@", jsString(origin));
  replace(script, "@RATES_URL@", jsString(ratesUrl));
  return script;
}

std::string openingScript(std::string_view origin, std::string_view expression, std::string_view currency) {
  std::string script(kOpening);
  replace(script, "@ORIGIN@", jsString(origin));
  replace(script, "@EXPRESSION@", jsString(expression));
  replace(script, "@CURRENCY@", jsString(currency));
  return script;
}

// The script has no origin check of its own; it stays idle elsewhere because only the bridge
// script defines `hostBridge`.
std::string linkClickScript() {
  // As URL.protocol names them: "https:".
  nlohmann::json protocols = nlohmann::json::array();
  // URL.protocol is lower case, so a scheme name with capitals would never match.
  for (const OpenerScheme& scheme : kOpenerSchemes) protocols.push_back(std::string(scheme.name) + ":");
  std::string script(kLinkClick);
  // The dumped array is already a JavaScript array literal. Through jsString it would become one
  // string, and Set would split that into single characters.
  replace(script, "@SCHEMES@", protocols.dump());
  return script;
}

}  // namespace cambrel::host
