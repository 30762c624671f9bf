// The main screen's keyboard: typing goes to handleKey through the core's keyboard map, the up and
// down arrows move the active currency, Ctrl or Cmd+C copies the active amount when nothing is
// selected. It stands aside while a sheet is open, with Alt held, in text fields, and while a row
// is picked up from the keyboard for reordering (its Enter and arrows belong to the move).
import { useEffect, useRef } from "preact/hooks";
import type { Store } from "../../../web/store";

export interface GlobalKeyOptions {
  store: Store;
  /** A sheet is open, or a row is picked up from the keyboard. */
  standAside: () => boolean;
  onCopy: (code: string) => void;
  /** The arrows made this code active. */
  onMoved?: (code: string) => void;
}

function isTextInput(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !["button", "checkbox", "radio", "range", "color", "file", "image", "reset", "submit"].includes(target.type);
}

function hasSelection(): boolean {
  return (window.getSelection()?.toString() ?? "") !== "";
}

export function useGlobalKeys(options: GlobalKeyOptions): void {
  const latest = useRef(options);
  latest.current = options;
  useEffect(() => {
    // The core's keyboard map depends on the key's value alone; asked once per value, a key press
    // makes one call into the core fewer.
    const keypadKeys = new Map<string, string | null>();
    const onKeyDown = (event: KeyboardEvent) => {
      const { store, standAside, onCopy, onMoved } = latest.current;
      if (standAside() || event.altKey || isTextInput(event.target)) return;
      if (event.ctrlKey || event.metaKey) {
        if (event.key === "c" && !hasSelection()) {
          event.preventDefault();
          onCopy(store.getState().active);
        }
        return;
      }
      if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        const code = store.adjacentCurrency(event.key === "ArrowUp" ? -1 : 1);
        if (code !== null) {
          store.setActive(code);
          onMoved?.(code);
        }
        return;
      }
      let key = keypadKeys.get(event.key);
      if (key === undefined) {
        key = store.keyboardKey(event.key);
        keypadKeys.set(event.key, key);
      }
      if (key === null) return;
      event.preventDefault();
      store.handleKey(key);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
