// The core's generated loader (build/wasm/web/cambrel-core.mjs), which has no types of its own.
declare module "@core/cambrel-core.mjs" {
  const createCambrelCore: (options?: object) => Promise<unknown>;
  export default createCambrelCore;
}

// The core's module as an address of the interface build (Vite's "?url" suffix).
declare module "@core/cambrel-core.wasm?url" {
  const url: string;
  export default url;
}

// Its second part, fetched when a past day or a chart is first asked for (web/deferred_code.mjs).
declare module "@core/cambrel-core.deferred.wasm?url" {
  const url: string;
  export default url;
}
