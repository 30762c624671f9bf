// The timers and listeners the main screen owns while it is shown: the history pause (3000 ms after
// the last change of the expression or the active currency, and once at first drawing), recording
// when the page is hidden, the rates schedule (at once, on becoming visible, and every refresh
// interval of the core).
// All of them go when the screen goes.
import { useEffect } from "preact/hooks";
import type { Store } from "../../../web/store";

export const historyPauseMs = 3000;

export function useScreenTimers(store: Store): void {
  // Watched on the store itself: the screen is not redrawn for every change of the expression.
  useEffect(() => {
    const record = () => store.recordHistory();
    let timer = setTimeout(record, historyPauseMs);
    const unsubscribe = store.subscribe((next, previous) => {
      if (next.expr === previous.expr && next.active === previous.active) return;
      clearTimeout(timer);
      timer = setTimeout(record, historyPauseMs);
    });
    return () => {
      clearTimeout(timer);
      unsubscribe();
    };
  }, [store]);

  useEffect(() => {
    store.refreshRates();
    const timer = setInterval(() => store.refreshRates(), store.refreshIntervalMs);
    const onVisibility = () => {
      if (document.visibilityState === "hidden") store.recordHistory();
      else if (document.visibilityState === "visible") store.refreshRates();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [store]);
}
