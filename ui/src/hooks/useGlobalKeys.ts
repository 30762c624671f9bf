// The main screen's keyboard: typing goes to handleKey through the core's keyboard map, the up and
// down arrows move the active currency, Ctrl or Cmd+C copies the active amount when nothing is
// selected, and a pasted amount goes into the calculation. It stands aside while a sheet is open,
// with Alt held, in text fields, and while a row is picked up from the keyboard for reordering (its
// Enter and arrows belong to the move).
import { useEffect, useRef } from "preact/hooks";
import type { Store } from "../../../web/store";

export interface GlobalKeyOptions {
  store: Store;
  /** A sheet is open, or a row is picked up from the keyboard. */
  standAside: () => boolean;
  onCopy: (code: string) => void;
  /** The arrows, or a paste, made this code active. */
  onMoved?: (code: string) => void;
  /** A paste was refused: its message; null when it went in. */
  onPasted?: (message: string | null) => void;
}

export function isTextInput(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !["button", "checkbox", "radio", "range", "color", "file", "image", "reset", "submit"].includes(target.type);
}

// A button or link the keyboard brought the focus to, other than the keypad's keys: Enter and Space
// there activate it, as everywhere else on the desktop, instead of meaning "=".
function keyboardFocusedControl(target: EventTarget | null): boolean {
  if (!(target instanceof Element) || document.documentElement.dataset.focusOrigin !== "keyboard") return false;
  const control = target.closest("button, a[href], [role=button], [role=switch], [role=radio], [role=link]");
  return control !== null && !control.hasAttribute("data-key");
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
      // The interface's own words are no document to select: Ctrl+A would only make a following
      // Ctrl+C copy them instead of the amount.
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "a" && !isTextInput(event.target)) {
        event.preventDefault();
        return;
      }
      if (standAside() || event.altKey || isTextInput(event.target)) return;
      if ((event.key === "Enter" || event.key === " ") && keyboardFocusedControl(event.target)) return;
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
    // The desktop host reads the clipboard when the user presses Ctrl+V and hands over that one text;
    // the page itself never reads it. In a text field the field's own paste has it.
    const onPaste = (event: Event) => {
      const { store, standAside, onMoved, onPasted } = latest.current;
      if (!(event instanceof CustomEvent) || typeof event.detail !== "string") return;
      if (standAside() || isTextInput(document.activeElement)) return;
      const before = store.getState().active;
      const message = store.pasteAmount(event.detail);
      const active = store.getState().active;
      if (message === null && active !== before) onMoved?.(active);
      onPasted?.(message);
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("cambrel:paste", onPaste);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("cambrel:paste", onPaste);
    };
  }, []);
}
