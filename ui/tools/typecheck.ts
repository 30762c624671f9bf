// Vite does not type-check; this runs the TypeScript compiler once per project before a build and
// stops the build on the first report, so that strict mode holds for everything that ships.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import type { Plugin } from "vite";

export function typecheck(...projects: string[]): Plugin {
  return {
    name: "cambrel:typecheck",
    apply: "build",
    buildStart() {
      const tsc = createRequire(import.meta.url).resolve("typescript/bin/tsc");
      for (const project of projects) {
        try {
          execFileSync(process.execPath, [tsc, "--noEmit", "-p", project], { stdio: "pipe" });
        } catch (error) {
          const out = error as { stdout?: Buffer; stderr?: Buffer };
          this.error(`type errors:\n${out.stdout?.toString() ?? ""}${out.stderr?.toString() ?? ""}`);
        }
      }
    },
  };
}
