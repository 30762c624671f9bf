// The licence list shipped beside the entry document, asked for again each time it is shown; the
// texts while it loads and when it cannot be read are the settings model's.
import { useEffect, useState } from "preact/hooks";

type Loaded = { kind: "loading" } | { kind: "text"; text: string } | { kind: "failed" };

export function LicenceText({ loadingText, failedText }: { loadingText: string; failedText: string }) {
  const [loaded, setLoaded] = useState<Loaded>({ kind: "loading" });
  useEffect(() => {
    let shown = true;
    fetch(new URL("licenses.txt", document.baseURI))
      .then((response) => (response.ok ? response.text() : Promise.reject(new Error(String(response.status)))))
      .then(
        (text) => shown && setLoaded({ kind: "text", text }),
        () => shown && setLoaded({ kind: "failed" }),
      );
    return () => {
      shown = false;
    };
  }, []);
  const text = loaded.kind === "text" ? loaded.text : loaded.kind === "failed" ? failedText : loadingText;
  return (
    <pre class="px-2 pt-1 font-sans text-[11px] leading-relaxed break-words whitespace-pre-wrap text-zinc-600 dark:text-zinc-400">
      {text}
    </pre>
  );
}
