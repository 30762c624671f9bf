// Node entry of the core: `const core = await loadCore()`. Used by the tests and the benchmarks.
// Node 20 would mistake the module's file path for a URL, so the bytes are read here and handed over.
import { readFile } from 'node:fs/promises';
import { finishCore } from './core.mjs';

const buildDir = new URL('../build/wasm/web/', import.meta.url);

let loading;

export function loadCore() {
  loading ??= (async () => {
    const { default: createCambrelCore } = await import(new URL('cambrel-core.mjs', buildDir).href);
    const wasmBinary = await readFile(new URL('cambrel-core.wasm', buildDir));
    return finishCore(await createCambrelCore({ wasmBinary }));
  })();
  return loading;
}
