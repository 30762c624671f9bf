// Types of createStore() (web/store.mjs over web/bindings_state.cpp). Snapshots are frozen; a field
// an action did not set is the same object in the next snapshot.
import type {} from './cambrel-core';
import type { Adjustment, RatesDocument } from './cambrel-rates';
import type {} from './sheets';

export type { Adjustment, RatesDocument };

export type RefreshStatus = 'idle' | 'loading' | 'error';

export interface HistoryEntry {
  readonly id: string;
  readonly at: number;
  readonly active: string;
  readonly expr: string;
  /** Stored amounts (plain decimal text) in the order of the currency list at recording time. */
  readonly values: Readonly<Record<string, string>>;
}

export interface AppState {
  readonly currencies: readonly string[];
  readonly active: string;
  readonly expr: string;
  readonly fresh: boolean;
  readonly rates: RatesDocument;
  readonly lastChecked: number;
  readonly status: RefreshStatus;
  readonly keypadOpen: boolean;
  readonly adjustments: Readonly<Record<string, Adjustment>>;
  readonly history: readonly HistoryEntry[];
  readonly keepHistory: boolean;
  readonly haptics: boolean;
  /** The latest write to the page's storage or to the host's copy failed. Never saved. */
  readonly unsaved: boolean;
}

export interface CurrencyRow {
  code: string;
  /** The formatted amount, or "—". */
  value: string;
  active: boolean;
  /** The active row's calculation for display; empty without an operator and on other rows. */
  expression: string;
  badge: string | null;
  name: string;
  /** Flag image key ("./flags/" + key + ".svg"); null shows the code. */
  flag: string | null;
  canRemove: boolean;
  valueSize: { fontSize: string; lineHeight: string };
  /** Edit mode: the badge or "Market rate", and the main button's accessible name. */
  rateText: string;
  rateLabel: string;
}

export interface StatusLine {
  offline: boolean;
  loading: boolean;
  age: string;
  /** Everything before the source link, e.g. "Rates updated 5 minutes ago · ". */
  text: string;
  source: string | null;
  sourceUrl: string | null;
  /** "Changes are not being saved" while the record cannot be written, else null. */
  notice: string | null;
}

export interface MainScreenModel {
  rows: CurrencyRow[];
  status: StatusLine;
  /** What the keypad's "." key shows. */
  decimalLabel: string;
}

export interface HistoryGroup {
  label: string;
  /** The very entry objects of getState().history. */
  entries: HistoryEntry[];
}

export type KeyKind = 'num' | 'fn' | 'op' | 'eq';

export interface KeypadKey {
  /** What the key sends to handleKey: "7", "()", "back", "=". */
  readonly key: string;
  /** What it shows; the decimal key shows the locale's separator; empty where an icon stands. */
  readonly label: string;
  readonly kind: KeyKind;
  /** Accessible name. */
  readonly name: string;
  readonly icon: 'backspace' | null;
}

export interface Store {
  getState(): AppState;
  /** Listeners run in registration order after every update; the function returned removes one. */
  subscribe(listener: (next: AppState, previous: AppState) => void): () => void;
  /**
   * Once, at start-up, before the first drawing. `copy` is the host's copy of the record: used when
   * storage holds none or an unreadable one, and over a readable one when `preferCopy` is true.
   */
  restoreState(options?: { copy?: string | null; preferCopy?: boolean }): void;
  /** `listener` gets the text of every record saved; one listener, a later one replaces it. */
  watchSaves(listener: (text: string) => void): void;
  press(key: string): void;
  /** True when a tap on the keypad gives its light vibration (haptics are on). */
  handleKey(key: string): boolean;
  setActive(code: string): void;
  /** A tap on a row: the currency made active and the keypad opened, in one update. */
  selectRow(code: string): void;
  addCurrency(code: string): void;
  removeCurrency(code: string): void;
  setCurrencies(list: readonly string[]): void;
  /** Settles once the outcome is in the store, or at once when no check starts. */
  refreshRates(force?: boolean): Promise<void>;
  setKeypadOpen(open: boolean): void;
  /** null removes the code's adjustment. */
  setAdjustment(code: string, adjustment: Adjustment | null): void;
  recordHistory(): void;
  restoreHistory(entry: HistoryEntry): void;
  removeHistory(id: string): void;
  clearHistory(): void;
  setKeepHistory(on: boolean): void;
  setHaptics(on: boolean): void;
  /** Whether the host could write its copy of the record; the notice shows while it could not. */
  reportHostCopy(ok: boolean): void;
  /** The toast text: "Copied 1,234.50 USD", "Could not copy", or null when there was nothing to copy. */
  copyValue(code: string): Promise<string | null>;
  /** The same copy; `haptic` is true when the page should give its success vibration. */
  copyValueOutcome(code: string): Promise<{ toast: string | null; haptic: boolean }>;
  /** Least time between two unforced rates checks; the page asks this often while it is shown. */
  readonly refreshIntervalMs: number;
  hasOperator(text: string): boolean;
  /** Plain decimal text of evaluateLoose(expr), or null. */
  currentResult(): string | null;
  mainScreen(nowMs?: number): MainScreenModel;
  /** The edit-mode hint and the failed-install toast. */
  mainScreenTexts(): { readonly editHint: string; readonly installFailed: string };
  historyGroups(nowMs?: number): HistoryGroup[];
  /** The keypad's twenty keys in grid order, four to a row. */
  keypadKeys(): readonly KeypadKey[];
  /** The code above (step -1) or below (step 1) the active one; null at either end. */
  adjacentCurrency(step: -1 | 1): string | null;
  /** The keypad key a keyboard event's key value types ("x" gives "*", "Enter" gives "="), or null. */
  keyboardKey(keyValue: string): string | null;
}

declare module './cambrel-core' {
  interface CambrelCore {
    /** `locale` is a language tag for tests; the user's own language by default. */
    createStore(options?: { locale?: string }): Store;
  }
}
