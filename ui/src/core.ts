// Loads the WebAssembly core from the embedded assets and finishes it into the typed face the
// views use. Every rule (arithmetic, conversion, formatting, the store) lives in there.
import createCambrelCore from "@core/cambrel-core.mjs";
import moduleUrl from "@core/cambrel-core.wasm?url";
import deferredUrl from "@core/cambrel-core.deferred.wasm?url";
import { createWithDeferredCode } from "../../web/deferred_code";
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
// (or should it have failed) it is fetched and compiled here.
async function compiledAhead(): Promise<WebAssembly.Module | null> {
  try {
    return (await window.cambrelCoreModule) ?? null;
  } catch {
    return null;
  }
}

const fetched = (url: string) => fetch(url, { credentials: "same-origin" });

export async function loadCore(): Promise<CambrelCore> {
  const module = await compiledAhead();
  const raw = await createWithDeferredCode(createCambrelCore, {
    instantiate: (imports) => (module ? WebAssembly.instantiate(module, imports) : WebAssembly.instantiateStreaming(fetched(moduleUrl), imports)),
    // Only once a past day or a chart is first asked for.
    fetchDeferred: () => WebAssembly.compileStreaming(fetched(deferredUrl)),
  });
  return finishCore(raw);
}
