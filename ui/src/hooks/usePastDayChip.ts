// The past-day chip's model, redrawn only when what it says changes: asked for after every update,
// since the store's snapshot does not carry the day shown.
import { useEffect, useState } from "preact/hooks";
import type { PastDayChip } from "../../../web/past";
import type { Store } from "../../../web/store";

export function usePastDayChip(store: Store): PastDayChip | null {
  const [chip, setChip] = useState(() => store.pastDayChip());
  useEffect(() => {
    const update = () => {
      const next = store.pastDayChip();
      setChip((shown) => (shown?.text === next?.text ? shown : next));
    };
    const unsubscribe = store.subscribe(update);
    update();
    return unsubscribe;
  }, [store]);
  return chip;
}
