// nowTicker: the current time for a view, refreshed every minute while the view is shown, so that
// ages and day labels stay current.
import { useEffect, useState } from "preact/hooks";

export const nowTickerMs = 60000;

export function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), nowTickerMs);
    return () => clearInterval(timer);
  }, []);
  return now;
}
