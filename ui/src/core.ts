// Loads the WebAssembly core from the embedded assets and finishes it into the typed face the
// views use. Every rule (arithmetic, conversion, formatting, the store) lives in there.
import createCambrelCore from "@core/cambrel-core.mjs";
import { finishCore, type CambrelCore } from "@cambrel/core";
import type { Store } from "../../web/store";

export type { CambrelCore, Store };

export async function loadCore(): Promise<CambrelCore> {
  return finishCore(await createCambrelCore());
}
