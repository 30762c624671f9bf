// Types of the sheets' view models on createStore()'s face (web/sheets.mjs over
// web/bindings_sheets.cpp).
import type { Adjustment, HistoryEntry } from './store';

export interface PickerRow {
  code: string;
  name: string;
  /** Flag image key; null shows the code. */
  flag: string | null;
  /** In the list: the check mark; otherwise the plus. */
  listed: boolean;
  /** The only listed code: the row does nothing. */
  disabled: boolean;
}

export interface PickerSection {
  /** "Results", or "Popular" and "All currencies". */
  title: string;
  /** Empty: the section shows "No currency found". */
  rows: PickerRow[];
}

export interface MakerSite {
  /** The footer link's text, such as "cambrel.app". */
  name: string;
  productUrl: string;
  privacyUrl: string;
  contactUrl: string;
}

export interface SettingsModel {
  haptics: boolean;
  keepHistory: boolean;
  hapticsHint: string;
  keepHistoryHint: string;
  /** "From …, updated 5 minutes ago. Rates are for information only …" */
  ratesText: string;
  version: string;
  /** Everything before the site link: "Cambrel 0.2.0 · Made by Orlen · ". */
  footerText: string;
  site: MakerSite;
}

export interface HistoryItem {
  id: string;
  /** Position in getState().history. */
  index: number;
  /** "12 + 5 = " for a calculation, "" for a plain number. */
  expression: string;
  /** "17.00 USD" */
  amount: string;
  /** "9:41 AM" */
  time: string;
  /** The other currencies' amounts joined by " · "; "" when there are none. */
  others: string;
  /** The very object of getState().history, for restoreHistory. */
  entry: HistoryEntry;
}

export interface HistorySection {
  /** "Today", "Yesterday", or a date. */
  label: string;
  items: HistoryItem[];
}

export interface HistorySheetModel {
  /** Empty when there is no history. */
  sections: HistorySection[];
  /** The empty form's text for the current keepHistory. */
  emptyText: string;
}

export type RateMode = 'market' | 'fee' | 'rate';

export interface RateEditorView {
  code: string;
  flag: string | null;
  /** "EUR rate": the sheet's accessible label. */
  label: string;
  /** The comparison currency P. */
  per: string;
  /** "Compare with": the other listed codes, P first when it is not among them. */
  choices: string[];
  /** M written with formatRate; "—" when a rate is missing. */
  marketRate: string;
  modes: { mode: RateMode; label: string; checked: boolean }[];
  mode: RateMode;
  marketNote: string;
  feeText: string;
  quickFees: { percent: number; selected: boolean }[];
  feeValid: boolean;
  feeExplanation: string;
  /** "1 EUR = " + value (in its own weight) + " USD."; null while the fee is invalid. */
  feeExample: { lead: string; value: string; unit: string } | null;
  rateText: string;
  rateValid: boolean;
  flipped: boolean;
  /** "1 rateFrom = [rate] rateTo" */
  rateFrom: string;
  rateTo: string;
  /** The rate field's accessible name, "USD for 1 EUR". */
  rateInputLabel: string;
  rateNote: string;
  canSave: boolean;
  /** "Use the market rate" or "Save". */
  saveText: string;
}

/** The rate editor's form for one opening; close() frees it. */
export interface RateEditor {
  /** Against the store's state now; null after close(). */
  view(): RateEditorView | null;
  setMode(mode: RateMode): void;
  setFeeText(text: string): void;
  setRateText(text: string): void;
  chooseQuickFee(percent: number): void;
  /** "Enter it the other way round". */
  flip(): void;
  setComparison(code: string): void;
  /** What save would store (null: the market rate); undefined while it cannot save. */
  adjustment(): Adjustment | null | undefined;
  /** setAdjustment with the form's record; false, and nothing stored, while it cannot save. */
  save(): boolean;
  close(): void;
}

declare module './store' {
  interface Store {
    pickerSections(query?: string): PickerSection[];
    settingsSheet(nowMs?: number): SettingsModel;
    historySheet(nowMs?: number): HistorySheetModel;
    openRateEditor(code: string): RateEditor;
  }
}
