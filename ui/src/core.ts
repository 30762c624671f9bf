// Loads the WebAssembly core from the embedded assets and finishes it into the typed face the
// views use. Every rule (arithmetic, conversion, formatting, the store) lives in there.
import createCambrelCore from "@core/cambrel-core.mjs";
import { finishCore, type CambrelCore } from "@cambrel/core";
import type { Store } from "../../web/store";

export type { CambrelCore, Store };

// The desktop host defines this before any page script: its build holds the deployment settings.
declare global {
  interface Window {
    cambrelSettings?: { readonly ratesUrl?: string };
  }
}

export async function loadCore(): Promise<CambrelCore> {
  const core = finishCore(await createCambrelCore());
  const ratesUrl = window.cambrelSettings?.ratesUrl;
  if (typeof ratesUrl === "string") core.setRatesAddress(ratesUrl);
  return core;
}
