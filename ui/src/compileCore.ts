// The entry document's first script. It starts the core's module compiling, so that the engine
// compiles it on its own threads while the interface's bundle is still being parsed (loadCore
// instantiates what this gives). Over the host's snapshot of the main screen it also keeps the keys
// pressed until the screen takes over, and shows the snapshot once the typeface is in: laid out
// before, the text would ask the system for every fallback family of the list, which costs a fifth
// of a second.
import moduleUrl from "@core/cambrel-core.wasm?url";

window.cambrelCoreModule = WebAssembly.compileStreaming(fetch(moduleUrl, { credentials: "same-origin" }));
// Only loadCore reports a failure, and only when it has to fall back.
window.cambrelCoreModule.catch(() => {});

const root = document.getElementById("root");
if (root?.hasAttribute("data-snapshot")) {
  const kept: KeyboardEventInit[] = [];
  const keep = (event: KeyboardEvent) => {
    event.preventDefault();
    event.stopImmediatePropagation();
    const { key, code, location, repeat, shiftKey, ctrlKey, altKey, metaKey } = event;
    kept.push({ key, code, location, repeat, shiftKey, ctrlKey, altKey, metaKey, bubbles: true, cancelable: true });
  };
  window.addEventListener("keydown", keep, true);
  window.cambrelKeptKeys = () => {
    window.removeEventListener("keydown", keep, true);
    return kept;
  };
  const show = () => root.setAttribute("data-shown", "");
  Promise.race([document.fonts.load('1em "Inter Variable"'), new Promise((r) => setTimeout(r, 300))]).then(show, show);
}
