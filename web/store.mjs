// createStore(): the application store as the page uses it, over the raw Store of the module
// (web/bindings_state.cpp). Promises for the two asynchronous actions, unsubscribe functions, and
// listeners kept from breaking the store: a listener that throws is reported and the others run on.
import { pastDays } from './past.mjs';
import { sheetModels } from './sheets.mjs';
import { storeActions } from './store-actions.mjs';

function report(error) {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else console.error(error);
}

export function finishStore(raw) {
  // `locale` is a language tag; without one the user's own language counts. `writeClipboard(text)`
  // is the page's way to the clipboard when it has one of its own (the desktop host's bridge), a
  // promise that fails when nothing was written; without it the store uses navigator.clipboard.
  // `ratesAddress` is the desktop host's relay, kept when it is HTTPS.
  raw.createStore = ({ locale = '', writeClipboard = undefined, ratesAddress = null } = {}) => {
    const handle = new raw.Store(locale);
    // A key press crosses by the module's exports (web/bindings_state.cpp), the store at `at`.
    const at = handle.address();
    const { textIn, taken } = raw.crossing;
    const getState = () => {
      raw._cambrel_store_get_state(at);
      return taken();
    };
    if (typeof writeClipboard === 'function') handle.setClipboardWriter(writeClipboard);
    if (typeof ratesAddress === 'string') handle.setRatesAddress(ratesAddress);
    // A listener's fault is reported, never thrown into the core that called it.
    const guarded = (listener) => (a, b) => {
      try {
        listener(a, b);
      } catch (error) {
        report(error);
      }
    };
    // The function that removes the listener added by `method`.
    const subscribed = (method, listener) => {
      const id = handle[method](guarded(listener));
      let on = true;
      return () => {
        if (on) handle.unsubscribe(id);
        on = false;
      };
    };
    const store = {
      ...storeActions(raw, at),
      getState,
      subscribe: (listener) => subscribed('subscribe', listener),
      subscribeScreen: (listener) => subscribed('subscribeScreen', listener),
      restoreState: ({ copy = null, preferCopy = false } = {}) =>
        handle.restoreState(typeof copy === 'string' ? copy : null, Boolean(preferCopy)),
      savedRecord: () => handle.savedRecord(),
      watchSaves: (listener) => handle.watchSaves(guarded(listener)),
      pasteAmount: (text) => handle.pasteAmount(String(text)),
      setCurrencies: (list) => handle.setCurrencies(list),
      refreshRates: (force = false) => new Promise((resolve) => handle.refreshRates(Boolean(force), () => resolve())),
      setAdjustment: (code, adjustment = null) => handle.setAdjustment(code, adjustment),
      restoreHistory: (entry) => handle.restoreHistory(entry),
      copyValue: (code) => new Promise((resolve) => handle.copyValue(code, (outcome) => resolve(outcome.toast))),
      // The same copy, also telling whether to give the success vibration.
      copyValueOutcome: (code) => new Promise((resolve) => handle.copyValue(code, resolve)),
      refreshIntervalMs: raw.refreshIntervalMs,
      hasOperator: (text) => raw.hasOperator(text),
      currentResult: () => handle.currentResult(),
      mainScreen(nowMs = Date.now()) {
        raw._cambrel_store_main_screen(at, Number(nowMs));
        return taken();
      },
      mainScreenTexts: () => handle.mainScreenTexts(),
      historyGroups: (nowMs = Date.now()) => handle.historyGroups(nowMs),
      keypadKeys: () => handle.keypadKeys(),
      adjacentCurrency(step) {
        raw._cambrel_store_adjacent_currency(at, step < 0 ? -1 : 1);
        return taken();
      },
      keyboardKey(keyValue) {
        raw._cambrel_keyboard_key(textIn(String(keyValue)));
        return taken();
      },
      ...sheetModels(raw, handle, getState),
      ...pastDays(raw, handle),
    };
    return Object.freeze(store);
  };
  return raw;
}
