// The entry document's one script, small so that it runs as soon as the document is in. Over the
// host's snapshot of the main screen it first lets that snapshot be drawn: shown once the typeface is
// in (typeface.ts), and only once that frame is on screen does it start the core's module compiling on
// the engine's own threads (loadCore instantiates what it gives) and load the interface's bundle.
// Begun earlier, fetching and compiling the module held the typeface and so the snapshot back. Keys
// pressed meanwhile are kept until the screen takes over (screenSnapshot.ts).
import "@fontsource-variable/inter/wght.css";
import "./styles.css";
import moduleUrl from "@core/cambrel-core.wasm?url";
import { typefaceReady } from "./typeface";

const loadInterface = () => {
  window.cambrelCoreModule = WebAssembly.compileStreaming(fetch(moduleUrl, { credentials: "same-origin" }));
  // Only loadCore reports a failure, and only when it has to fall back.
  window.cambrelCoreModule.catch(() => {});
  return import("./main");
};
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
    // The first callback runs as that frame begins, the second once the window has it on screen: serving
    // the module and the bundle earlier kept the window's own thread from showing it.
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(loadInterface)));
  };
  typefaceReady().then(show);
} else {
  loadInterface();
}
