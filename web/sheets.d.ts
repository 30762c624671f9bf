// Types of the sheets on createStore()'s face (web/sheets.mjs over web/bindings_sheets.cpp); the
// methods' own are generated from their declaration (sheets-face.d.ts), the view models' from the
// C++ (view-models.d.ts).
import type { RateEditorFace, SheetModelsFace } from './sheets-face';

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
export interface RateEditor extends RateEditorFace {
  close(): void;
}

declare module './store' {
  interface Store extends SheetModelsFace {
    openRateEditor(code: string): RateEditor;
  }
}
