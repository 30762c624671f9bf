// The update schedule the main screen runs while it is shown, in the desktop host only: a check at
// once and every six hours until an update is ready; failures wait silently for the next tick. A step
// still running when the next one starts is not awaited: each ends with its own result.
import { isDesktopHost } from "./bridge";
import type { ReadyUpdate } from "./components/UpdateBanner";

export const updateIntervalMs = 21600000;

// Starts the schedule; the returned function stops it.
export function watchUpdates(onReady: (update: ReadyUpdate) => void): () => void {
  if (!isDesktopHost()) return () => {};
  const step = () => {
    import("./update")
      .then((module) => module.downloadUpdate())
      .then((ready) => {
        if (!ready) return;
        onReady(ready);
        clearInterval(timer);
      })
      .catch(() => {});
  };
  const timer = setInterval(step, updateIntervalMs);
  step();
  return () => clearInterval(timer);
}
