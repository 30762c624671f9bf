// The main screen as the host keeps it for the next start, and its taking over. The host puts the
// markup inside the entry document's root (marked data-snapshot and inert), so a returning user sees
// their screen before any script has run; the first render then reuses those very elements. Only the
// plain main screen is kept: not while a sheet is open or the list is being edited. What a later start
// would not show at once (a toast, a ready update, the offline mark, a check's spinner) is left out,
// and the rates' age, which will have moved on, keeps its room but is not shown.

// The markup for the host, or null when the screen is not the plain main screen.
export function screenSnapshot(root: HTMLElement | null = document.getElementById("root")): string | null {
  const screen = root?.firstElementChild;
  if (!root || root.hasAttribute("data-snapshot") || !screen || screen.hasAttribute("data-editing")) return null;
  if (screen.querySelector("[role=dialog]")) return null;
  const copy = screen.cloneNode(true) as Element;
  // A start begins without them: the rates check's outcome and the notice of unsaved changes are not
  // part of the saved record.
  for (const transient of copy.querySelectorAll("[data-toast], [data-update], [data-offline], [data-unsaved]")) transient.remove();
  copy.querySelector("[data-status] .animate-spin")?.classList.remove("animate-spin");
  copy.querySelector<HTMLElement>("[data-status] > p")?.style.setProperty("visibility", "hidden");
  return copy.outerHTML;
}

// After the first render: the root is the page's own, and the keys the entry document's script
// kept while the snapshot was shown go to the screen's handler in the order they were pressed. Call
// once the screen's effects have run.
export function finishTakeOver(): void {
  const root = document.getElementById("root");
  root?.removeAttribute("data-snapshot");
  root?.removeAttribute("data-shown");
  root?.removeAttribute("inert");
  const kept = window.cambrelKeptKeys?.() ?? [];
  delete window.cambrelKeptKeys;
  for (const init of kept) window.dispatchEvent(new KeyboardEvent("keydown", init));
  if (kept.length) performance.mark("cambrel:keys-kept", { detail: kept.length });
}

declare global {
  interface Window {
    cambrelKeptKeys?: () => KeyboardEventInit[];
  }
}
