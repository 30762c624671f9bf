// Builds the interface into ui/dist, which the host embeds. The entry document lives in assets/;
// files that keep their names (favicon) are copied from assets/public, and the build adds the flag
// images and the licence list (ui/tools/). CAMBREL_WASM_DIR and CAMBREL_UI_OUT let an engineer build
// against a private core build into a private folder; `make` uses the defaults.
import { fileURLToPath } from "node:url";
import preact from "@preact/preset-vite";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vite";
import { shippedFiles } from "./tools/shipped-files.ts";
import { typecheck } from "./tools/typecheck.ts";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const wasmDir = process.env.CAMBREL_WASM_DIR ?? here("../build/wasm/web");

export default defineConfig({
  root: here("../assets"),
  publicDir: here("../assets/public"),
  base: "/",
  // The preset aliases react and react-dom to preact/compat, so @dnd-kit runs on Preact and no React
  // is bundled.
  plugins: [typecheck(here("tsconfig.json"), here("../web/tsconfig.json")), preact(), tailwindcss(), shippedFiles({ repo: here(".."), wasmDir })],
  resolve: {
    // "@cambrel/core" is web/core.mjs here and web/cambrel-core.d.ts to the type checker.
    alias: { "@core": wasmDir, "@cambrel/core": here("../web/core.mjs") },
  },
  build: {
    outDir: process.env.CAMBREL_UI_OUT ?? here("dist"),
    emptyOutDir: true,
    target: "es2022",
    // The page policy allows scripts by hash only and fonts from 'self': no inline scripts, no data:
    // URLs for assets, and no preload polyfill (the web view has module preload).
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    chunkSizeWarningLimit: 1024,
  },
});
