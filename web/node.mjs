// Node entry of the core: `const core = await loadCore()` is the full module (the shipped one and the
// functions only tests and benchmarks call); `loadShippedCore()` is the module the page ships.
// Node 20 would mistake the module's file path for a URL, so the bytes are read here and handed over.
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import { finishCore, finishFullCore } from './core.mjs';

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

export function loadShippedCore() {
  loadingShipped ??= instantiate('cambrel-core').then(finishCore);
  return loadingShipped;
}
