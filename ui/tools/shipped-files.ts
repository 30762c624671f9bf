// Files the build adds beside the bundle: "/flags/<key>.svg" for every flag key the core's catalogue
// gives to a code of its built-in table (square flags from flag-icons; a key without an image stops
// the build), and "/licenses.txt" for the packages that actually ship.
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import type { Plugin } from "vite";
import { licenceList, npmPackageOf } from "./licences.ts";

interface CoreForFlags {
  builtInRates(): { rates: Record<string, number> };
  flagFor(code: string): string | null;
}

export interface ShippedFilesOptions {
  /** The repository: web/, assets/licences/ and node_modules/ are found from here. */
  repo: string;
  /** Where the core's build put its modules (cambrel-core-full.mjs and .wasm are read here). */
  wasmDir: string;
}

async function loadCore(repo: string, wasmDir: string): Promise<CoreForFlags> {
  // The catalogue's own functions are only in the full module; the page's module has the store alone.
  const loader = join(wasmDir, "cambrel-core-full.mjs");
  if (!existsSync(loader)) throw new Error(`${loader} is missing: build the WebAssembly core first (make build-wasm)`);
  const { default: create } = await import(pathToFileURL(loader).href);
  const { finishFullCore } = await import(pathToFileURL(join(repo, "web/core.mjs")).href);
  return finishFullCore(await create({ wasmBinary: readFileSync(join(wasmDir, "cambrel-core-full.wasm")) }));
}

async function flagKeys(repo: string, wasmDir: string): Promise<string[]> {
  const core = await loadCore(repo, wasmDir);
  const keys = new Set<string>();
  for (const code of Object.keys(core.builtInRates().rates)) {
    const key = core.flagFor(code);
    if (key) keys.add(key);
  }
  return [...keys].sort();
}

export function shippedFiles({ repo, wasmDir }: ShippedFilesOptions): Plugin {
  const require = createRequire(join(repo, "package.json"));
  let root = repo;
  return {
    name: "cambrel:shipped-files",
    apply: "build",
    configResolved(config) {
      root = config.root;
    },
    async generateBundle(_options, bundle) {
      const flagsPackage = dirname(require.resolve("flag-icons/package.json"));
      const missing: string[] = [];
      for (const key of await flagKeys(repo, wasmDir)) {
        const file = join(flagsPackage, "flags/1x1", `${key}.svg`);
        if (!existsSync(file)) {
          missing.push(key);
          continue;
        }
        this.emitFile({ type: "asset", fileName: `flags/${key}.svg`, source: readFileSync(file) });
      }
      if (missing.length > 0) this.error(`flag-icons has no square image for the flag keys ${missing.join(", ")}`);

      // npm packages whose code or files are in the output, found from the bundle itself.
      const shipped = new Set<string>([flagsPackage]);
      for (const output of Object.values(bundle)) {
        const sources =
          output.type === "chunk"
            ? Object.entries(output.modules)
                .filter(([, module]) => module.renderedLength > 0)
                .map(([id]) => id)
            : (output.originalFileNames ?? []);
        for (const id of sources) {
          const dir = npmPackageOf(resolve(root, id));
          if (dir) shipped.add(dir);
        }
      }
      try {
        this.emitFile({ type: "asset", fileName: "licenses.txt", source: licenceList(repo, [...shipped]) });
      } catch (error) {
        this.error(`licences: ${(error as Error).message}`);
      }
    },
  };
}
