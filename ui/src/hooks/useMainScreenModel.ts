// The main screen's model (store.mainScreen) for the store's current state, and a redraw only when
// more than the amounts changed. Typing changes the expression and with it the amounts of the rows,
// nothing else the screen draws: such an update goes to onAmounts, which writes the amounts into the
// rows as they are. A change of anything else (a row's name, badge or place, the active row, the
// status line, the keypad) redraws the screen.
import { useEffect, useReducer, useRef } from "preact/hooks";
import type { AppState, CurrencyRow, MainScreenModel, Store } from "../../../web/store";

export interface ShownScreen {
  state: AppState;
  now: number;
  model: MainScreenModel;
}

// The core hands out a row's look and the status line again as the very objects while they read the
// same.
function sameLook(a: ShownScreen, b: ShownScreen): boolean {
  if (a.state.keypadOpen !== b.state.keypadOpen || a.model.status !== b.model.status) return false;
  const x = a.model.rows;
  const y = b.model.rows;
  return x === y || (x.length === y.length && x.every((row, i) => row.look === y[i].look));
}

export function useMainScreenModel(store: Store, now: number, onAmounts: (rows: readonly CurrencyRow[]) => void): ShownScreen {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const shown = useRef<ShownScreen | null>(null);
  const latestOnAmounts = useRef(onAmounts);
  latestOnAmounts.current = onAmounts;

  const state = store.getState();
  let current = shown.current;
  if (current === null || current.state !== state || current.now !== now) {
    current = { state, now, model: store.mainScreen(now) };
    shown.current = current;
  }

  useEffect(() => {
    // The model comes with the update, built at the time last drawn (the store's latest mainScreen).
    const unsubscribe = store.subscribeScreen((next, model) => {
      const last = shown.current;
      if (last === null) return redraw(0);
      const update = { state: next, now: last.now, model };
      shown.current = update;
      if (sameLook(last, update)) latestOnAmounts.current(update.model.rows);
      else redraw(0);
    });
    // An update between the first drawing and this subscription is not missed.
    if (shown.current?.state !== store.getState()) redraw(0);
    return unsubscribe;
  }, [store]);
  return current;
}
