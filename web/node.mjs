// Node entry of the core: `const core = await loadCore()` is the full module (the shipped one and the
// functions only tests and benchmarks call); `loadShippedCore()` is the module the page ships.
// Node 20 would mistake the module's file path for a URL, so the bytes are read here and handed over.
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import { finishCore, finishFullCore } from './core.mjs';
import { createWithDeferredCode } from './deferred_code.mjs';

// CAMBREL_WASM_DIR points at another build of the modules, as for the page's build.
const buildDir = process.env.CAMBREL_WASM_DIR
  ? pathToFileURL(`${process.env.CAMBREL_WASM_DIR.replace(/\/$/, '')}/`)
  : new URL('../build/wasm/web/', import.meta.url);

async function instantiate(name) {
  const { default: createCambrelCore } = await import(new URL(`${name}.mjs`, buildDir).href);
  const wasmBinary = await readFile(new URL(`${name}.wasm`, buildDir));
  return createCambrelCore({ wasmBinary });
}

// The file of the module the page ships, as loadShippedCore() reads it.
export function shippedModuleUrl() {
  return new URL('cambrel-core.wasm', buildDir);
}

let loading;
let loadingShipped;

export function loadCore() {
  loading ??= instantiate('cambrel-core-full').then(finishFullCore);
  return loading;
}

// The shipped module as the page loads it, its second part read when first asked for; `deferredRead`
// is called each time it is.
export async function createShippedCore({ deferredRead = () => {} } = {}) {
  const { default: createCambrelCore } = await import(new URL('cambrel-core.mjs', buildDir).href);
  const wasmBinary = await readFile(shippedModuleUrl());
  const raw = await createWithDeferredCode(createCambrelCore, {
    instantiate: (imports) => WebAssembly.instantiate(wasmBinary, imports),
    fetchDeferred: () => {
      deferredRead();
      return readFile(new URL('cambrel-core.deferred.wasm', buildDir));
    },
  });
  return finishCore(raw);
}

export function loadShippedCore() {
  loadingShipped ??= createShippedCore();
  return loadingShipped;
}
