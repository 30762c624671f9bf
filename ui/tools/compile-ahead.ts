// The entry document's first script is src/compileCore.ts, built as an entry of its own: a module script
// in the HTML would be bundled with the interface's and run only once all of it is parsed, while this
// one starts the core's compilation as soon as the document is in. It is not async, as the interface's
// is: it runs before the document counts as parsed, which the first paint waits for, and it is small.
import type { Plugin } from "vite";

export const compileAheadEntry = "compile-core";

export function compileAhead(): Plugin {
  return {
    name: "cambrel:compile-ahead",
    transformIndexHtml: {
      order: "post",
      handler(html, { bundle }) {
        const chunk = Object.values(bundle ?? {}).find((c) => c.type === "chunk" && c.isEntry && c.name === compileAheadEntry);
        if (!chunk) return html;
        const tag = `<script type="module" crossorigin src="/${chunk.fileName}"></script>`;
        return html.replace(/^(\s*)<script [^>]*type="module"/m, (line, indent: string) => `${indent}${tag}\n${line}`);
      },
    },
  };
}
