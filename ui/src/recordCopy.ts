// The host's copy of the saved record, beside the web view's storage: the page hands every saved
// text to the host, at once after a quiet spell and at most every 100 ms while changes come, at once
// when the page is hidden, and what is still unsent when the window closes (the host asks for it). At start the copy stands in for
// a record the storage lost. The main screen as drawn from the text goes with it (screenSnapshot.ts);
// while the screen cannot be kept (a sheet open), it is owed and goes with the text again on hide or
// close. Outside the desktop host there is no copy and nothing happens.
import type { Store } from "../../web/store";
import { invoke, isDesktopHost } from "./bridge";
import { screenSnapshot } from "./screenSnapshot";

export const copyIntervalMs = 100;

declare global {
  interface Window {
    __cambrelUnsentRecord?: () => string | { text: string; screen: string } | null;
  }
}

export interface RecordCopy {
  text: string | null;
  preferred: boolean;
}

// The copy as the host has it at start, or null when there is no host or it does not answer.
export async function readRecordCopy(): Promise<RecordCopy | null> {
  if (!isDesktopHost()) return null;
  try {
    return await invoke<RecordCopy>("plugin:record|read");
  } catch {
    return null;
  }
}

export function keepRecordCopy(store: Store, { tookOver = false } = {}): void {
  if (!isDesktopHost()) return;
  let unsent: string | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let writing = false;
  let lastSent = -Infinity;
  // The host holds no screen of the copy yet unless this start took one over.
  let screenOwed = !tookOver;
  let lastText: string | null = null;
  const owedText = () => (screenOwed ? (lastText ?? store.savedRecord()) : null);

  // One write at a time, so that the copy can never go back to an older text.
  const send = () => {
    clearTimeout(timer);
    timer = undefined;
    if (unsent === null || writing) return;
    const text = unsent;
    unsent = null;
    writing = true;
    lastSent = performance.now();
    lastText = text;
    const screen = screenSnapshot();
    screenOwed = screen === null;
    invoke("plugin:record|write", screen === null ? { text } : { text, screen }).then(
      () => store.reportHostCopy(true),
      () => store.reportHostCopy(false),
    ).finally(() => {
      writing = false;
      if (unsent !== null) schedule();
    });
  };
  // A change after a quiet spell goes at once; while changes come, one write per interval.
  const schedule = () => {
    if (timer !== undefined) return;
    timer = setTimeout(send, Math.max(0, lastSent + copyIntervalMs - performance.now()));
  };

  store.watchSaves((text) => {
    unsent = text;
    schedule();
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState !== "hidden") return;
    if (unsent === null && !writing) unsent = owedText();
    send();
  });
  window.__cambrelUnsentRecord = () => {
    clearTimeout(timer);
    timer = undefined;
    const text = unsent ?? owedText();
    unsent = null;
    if (text === null) return null;
    const screen = screenSnapshot();
    return screen === null ? text : { text, screen };
  };
}
