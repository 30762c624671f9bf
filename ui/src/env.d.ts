// The core's generated loader (build/wasm/web/cambrel-core.mjs), which has no types of its own.
declare module "@core/cambrel-core.mjs" {
  const createCambrelCore: (options?: object) => Promise<unknown>;
  export default createCambrelCore;
}
