// The store's current record for a view, redrawn after every update the store announces.
import { useEffect, useState } from "preact/hooks";
import type { AppState, Store } from "../../../web/store";

export function useStoreState(store: Store): AppState {
  const [state, setState] = useState(() => store.getState());
  useEffect(() => {
    const unsubscribe = store.subscribe((next) => setState(next));
    // An update between the first drawing and this subscription is not missed.
    setState(store.getState());
    return unsubscribe;
  }, [store]);
  return state;
}
