// Builds the interface into ui/dist, which the host embeds. The entry document lives in assets/;
// files that keep their names (favicon, later licences and flags) are copied from assets/public.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here("../assets"),
  publicDir: here("../assets/public"),
  base: "/",
  // Preact and Tailwind join here: plugins: [preact(), tailwindcss()].
  plugins: [],
  build: {
    outDir: here("dist"),
    emptyOutDir: true,
    target: "es2022",
    // The page policy allows scripts by hash only and fonts and styles from 'self': no inline scripts,
    // no data: URLs for assets, and no preload polyfill (the web view has module preload).
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
});
