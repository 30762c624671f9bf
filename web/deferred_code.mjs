// The shipped module in two parts: cambrel-core.wasm, and cambrel-core.deferred.wasm with what only
// showing a past day and loading a chart's series run (tools/defer_wasm.mjs). The table slots of the
// deferred functions hold placeholders until raw.loadDeferredCode() has fetched and instantiated the
// second part beside the first, which needs the first's exports: so the first is instantiated here.
//
// createWithDeferredCode(createCambrelCore, { instantiate, fetchDeferred }) resolves with the raw
// module, or rejects when it cannot be instantiated. `instantiate(imports)` instantiates the first
// part; `fetchDeferred()` gives the second's bytes or compiled module.
export function createWithDeferredCode(create, { instantiate, fetchDeferred }) {
  let failed = () => {};
  const failure = new Promise((_, reject) => (failed = reject));
  let exports = null;
  let loading = null;
  const raw = create({
    instantiateWasm(imports, done) {
      instantiate(imports).then((made) => {
        const instance = made instanceof WebAssembly.Instance ? made : made.instance;
        exports = instance.exports;
        done(instance, made.module);
      }, failed);
      return {};
    },
    loadDeferredCode() {
      loading ??= Promise.resolve()
        .then(fetchDeferred)
        .then((source) => WebAssembly.instantiate(source, { primary: exports }))
        .then(
          () => undefined,
          (error) => {
            // A later ask tries again.
            loading = null;
            throw error;
          },
        );
      return loading;
    },
    // A placeholder ran: something called into the second part before asking for it.
    loadSplitModule(file, imports, name) {
      throw new Error(`${file} is used before it was loaded (function ${name})`);
    },
  });
  return Promise.race([raw, failure]);
}
