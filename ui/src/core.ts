// Loads the WebAssembly core from the embedded assets and finishes it into the typed face the
// views use. Every rule (arithmetic, conversion, formatting, the store) lives in there.
import createCambrelCore from "@core/cambrel-core.mjs";
import { finishCore, type CambrelCore } from "@cambrel/core";
import type { Store } from "../../web/store";

export type { CambrelCore, Store };
export type { HistoryEntry } from "../../web/store";

// The desktop host defines this before any page script: its build holds the deployment settings.
declare global {
  interface Window {
    cambrelSettings?: { readonly ratesUrl?: string };
    // Defined by the host when it was started on an expression (cambrel --open EXPRESSION --in CODE).
    cambrelOpening?: { readonly expression: string; readonly currency: string };
    // Set by entry.ts, the entry document's script.
    cambrelCoreModule?: Promise<WebAssembly.Module>;
  }
}

// The module compiled ahead by the entry document, instantiated with the loader's imports; without it
// (or should it have failed) the loader fetches and compiles the module itself.
async function compiledAhead(): Promise<WebAssembly.Module | null> {
  try {
    return (await window.cambrelCoreModule) ?? null;
  } catch {
    return null;
  }
}

export async function loadCore(): Promise<CambrelCore> {
  const module = await compiledAhead();
  // The loader waits for done(); a failed instantiation rejects the load instead, as the loader's own would.
  let failed: (error: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failed = reject));
  const options = module && {
    instantiateWasm(imports: WebAssembly.Imports, done: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), failed);
      return {};
    },
  };
  return finishCore(await Promise.race([createCambrelCore(options ?? undefined), failure]));
}
