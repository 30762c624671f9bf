// The entry document's first script: it only starts the core's module compiling, so that the engine
// compiles it on its own threads while the interface's bundle is still being parsed. loadCore
// instantiates what this gives.
import moduleUrl from "@core/cambrel-core.wasm?url";

window.cambrelCoreModule = WebAssembly.compileStreaming(fetch(moduleUrl, { credentials: "same-origin" }));
// Only loadCore reports a failure, and only when it has to fall back.
window.cambrelCoreModule.catch(() => {});
