// Types of createStore() (web/store.mjs over web/bindings_state.cpp). Snapshots are frozen; a field
// an action did not set is the same object in the next snapshot.
import type {} from './cambrel-core';
import type { Adjustment, RatesDocument } from './cambrel-rates';
import type {} from './sheets';
import type {} from './past';
import type { StoreActions } from './store-actions';
import type { AppState, CopyOutcome, HistoryEntry, KeypadKey, MainScreenModel, MainScreenTexts } from './view-models';

export type { Adjustment, RatesDocument };
export type { AdjustmentMap, AppState, CopyOutcome, CurrencyRow, HistoryEntry, HistoryValues, KeyKind, KeypadKey, MainScreenModel, MainScreenTexts, RefreshStatus, RowAmount, RowLook, StatusLine } from './view-models';

export interface HistoryGroup {
  label: string;
  /** The very entry objects of getState().history. */
  entries: HistoryEntry[];
}

/** The actions that take a text, a flag or nothing come from their C++ declaration (store-actions.d.ts). */
export interface Store extends StoreActions {
  getState(): AppState;
  /** Listeners run in registration order after every update; the function returned removes one. */
  subscribe(listener: (next: AppState, previous: AppState) => void): () => void;
  /**
   * The same, each new state given with the main screen's model built for it at the time of the
   * latest mainScreen call, so that the listener need not call back for it.
   */
  subscribeScreen(listener: (next: AppState, model: MainScreenModel) => void): () => void;
  /**
   * Once, at start-up, before the first drawing. `copy` is the host's copy of the record: used when
   * storage holds none or an unreadable one, and over a readable one when `preferCopy` is true.
   */
  restoreState(options?: { copy?: string | null; preferCopy?: boolean }): void;
  /** `listener` gets the text of every record saved; one listener, a later one replaces it. */
  watchSaves(listener: (text: string) => void): void;
  /** The saved record as the page's storage holds it now, or null. */
  savedRecord(): string | null;
  /** A pasted text into the calculation: null when it was an amount, else the message to show. */
  pasteAmount(text: string): string | null;
  setCurrencies(list: readonly string[]): void;
  /** Settles once the outcome is in the store, or at once when no check starts. */
  refreshRates(force?: boolean): Promise<void>;
  /** null removes the code's adjustment. */
  setAdjustment(code: string, adjustment: Adjustment | null): void;
  restoreHistory(entry: HistoryEntry): void;
  /** The toast text: "Copied 1,234.50 USD", "Could not copy", or null when there was nothing to copy. */
  copyValue(code: string): Promise<string | null>;
  /** The same copy; `haptic` is true when the page should give its success vibration. */
  copyValueOutcome(code: string): Promise<CopyOutcome>;
  /** Least time between two unforced rates checks; the page asks this often while it is shown. */
  readonly refreshIntervalMs: number;
  hasOperator(text: string): boolean;
  /** Plain decimal text of evaluateLoose(expr), or null. */
  currentResult(): string | null;
  mainScreen(nowMs?: number): MainScreenModel;
  /** The edit-mode hint and the failed-install toast. */
  mainScreenTexts(): Readonly<MainScreenTexts>;
  historyGroups(nowMs?: number): HistoryGroup[];
  /** The keypad's twenty keys in grid order, four to a row. */
  keypadKeys(): readonly Readonly<KeypadKey>[];
  /** The code above (step -1) or below (step 1) the active one; null at either end. */
  adjacentCurrency(step: -1 | 1): string | null;
  /** The keypad key a keyboard event's key value types ("x" gives "*", "Enter" gives "="), or null. */
  keyboardKey(keyValue: string): string | null;
}

declare module './cambrel-core' {
  interface CambrelCore {
    /**
     * `locale` is a language tag for tests; the user's own language by default. `ratesAddress` is the
     * host's relay ("https://rates.example.com"), which the store asks instead of the compiled one; it is
     * ignored unless HTTPS.
     */
    createStore(options?: { locale?: string; writeClipboard?: (text: string) => Promise<unknown>; ratesAddress?: string }): Store;
  }
}
