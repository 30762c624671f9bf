// The entry document's one script, small so that it runs as soon as the document is in. It starts the
// core's module compiling on the engine's own threads (loadCore instantiates what it gives), then
// loads the interface. Over the host's snapshot of the main screen it first lets that snapshot be
// drawn: shown once the typeface is in (typeface.ts), and the interface's bundle loaded only after
// that frame, whose parsing would otherwise hold it back. Keys pressed meanwhile are kept until the
// screen takes over (screenSnapshot.ts).
import "@fontsource-variable/inter/wght.css";
import "./styles.css";
import moduleUrl from "@core/cambrel-core.wasm?url";
import { typefaceReady } from "./typeface";

window.cambrelCoreModule = WebAssembly.compileStreaming(fetch(moduleUrl, { credentials: "same-origin" }));
// Only loadCore reports a failure, and only when it has to fall back.
window.cambrelCoreModule.catch(() => {});

const loadInterface = () => import("./main");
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
  const show = () => {
    root.setAttribute("data-shown", "");
    // The callback runs as that frame begins; the task after it, once it is drawn.
    requestAnimationFrame(() => setTimeout(loadInterface));
  };
  typefaceReady().then(show);
} else {
  loadInterface();
}
