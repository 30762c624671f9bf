// The wait for the interface's typeface, asked once for the whole start: the entry document preloads
// the latin face, and text laid out before it is in asks the system for every fallback family of the
// list, which took a fifth of a second. Should the file be late, the fallback shows after 300 ms as
// before (font-display swap). Never rejects.
let wait: Promise<void> | undefined;

export function typefaceReady(): Promise<void> {
  wait ??= Promise.race([document.fonts.load('1em "Inter Variable"'), new Promise((r) => setTimeout(r, 300))]).then(
    () => undefined,
    () => undefined,
  );
  return wait;
}
