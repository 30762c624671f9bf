#include "host/bridge_script.h"

#include <nlohmann/json.hpp>

namespace cambrel::host {

namespace {

// The key lives only in this closure: no function the page can reach holds it in its own source text,
// and the globals the bridge needs are taken before any page script could replace them.
constexpr std::string_view kBridge = R"js((() => {
  "use strict";
  if (window.location.origin !== @ORIGIN@ || window.top !== window || "hostBridge" in window) return;
  const key = @KEY@;
  const endpoint = @ENDPOINT@;
  const send = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const random = (buffer) => crypto.getRandomValues(buffer);
  const callbacks = new Map();

  const invoke = (name, args = {}, options = {}) =>
    // No prototype: the fetch options are read member by member, and an inherited getter must not
    // see the body.
    send(endpoint + encode(String(name)), {
      __proto__: null,
      method: "POST",
      body: stringify({ key, args: args ?? {}, headers: options?.headers ?? null }),
      cache: "no-store",
      credentials: "omit",
    }).then(
      (response) =>
        response.text().then((text) => {
          const value = text === "" ? null : parse(text);
          if (response.ok) return value;
          throw value;
        }),
      (error) => {
        throw String(error && error.message ? error.message : error);
      },
    );

  const transformCallback = (callback, once = false) => {
    let id;
    do id = random(new Uint32Array(1))[0]; while (id === 0 || callbacks.has(id));
    callbacks.set(id, { callback, once: Boolean(once) });
    return id;
  };
  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };
  // The host calls a registered page function through this; unknown ids are dropped.
  const deliver = (id, payload) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback?.(payload);
  };

  const bridge = Object.freeze({ invoke, transformCallback, unregisterCallback });
  Object.defineProperty(window, "hostBridge", { value: bridge, enumerable: true });
  Object.defineProperty(window, "__cambrelDeliver", { value: deliver });
})();
)js";

constexpr std::string_view kLinkClick = R"js((() => {
  "use strict";
  const bridge = window.hostBridge;
  if (!bridge) return;
  const schemes = new Set(["http:", "https:", "mailto:", "tel:"]);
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

void replace(std::string& text, std::string_view name, std::string_view value) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
}

std::string jsString(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

}  // namespace

std::string bridgeScript(std::string_view origin, std::string_view endpoint, const InvokeKey& key) {
  std::string script(kBridge);
  replace(script, "@ORIGIN@", jsString(origin));
  replace(script, "@ENDPOINT@", jsString(endpoint));
  replace(script, "@KEY@", jsString(key.text()));
  return script;
}

std::string linkClickScript() { return std::string(kLinkClick); }

}  // namespace cambrel::host
