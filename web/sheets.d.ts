// Types of the sheets on createStore()'s face (web/sheets.mjs over web/bindings_sheets.cpp); the view
// models' own are generated from the C++ (view-models.d.ts).
import type { Adjustment } from './store';
import type { HistorySheetModel, PickerSection, RateEditorView, RateMode, SettingsModel } from './view-models';

export type {
  FeeExample,
  HistoryItem,
  HistorySection,
  HistorySheetModel,
  MakerSite,
  PickerRow,
  PickerSection,
  QuickFeeChoice,
  RateEditorView,
  RateMode,
  RateModeChoice,
  SettingsModel,
} from './view-models';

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
