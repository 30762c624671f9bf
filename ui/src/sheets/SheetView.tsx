// The open sheet of the main screen: the picker, the history, the settings or one currency's rate
// editor. Each gets the one close action.
import type { Store } from "../../../web/store";
import { CurrencyPicker } from "./CurrencyPicker";
import { DayPickerSheet } from "./DayPickerSheet";
import { HistorySheet } from "./HistorySheet";
import { RateEditor } from "./RateEditor";
import { SettingsSheet } from "./SettingsSheet";

export type SheetName = "add" | "history" | "settings" | "day" | { rate: string };

interface Props {
  store: Store;
  sheet: SheetName;
  onClose: () => void;
}

export function SheetView({ store, sheet, onClose }: Props) {
  if (sheet === "add") return <CurrencyPicker store={store} onClose={onClose} />;
  if (sheet === "history") return <HistorySheet store={store} onClose={onClose} />;
  if (sheet === "settings") return <SettingsSheet store={store} onClose={onClose} />;
  if (sheet === "day") return <DayPickerSheet store={store} onClose={onClose} />;
  return <RateEditor key={sheet.rate} store={store} code={sheet.rate} onClose={onClose} />;
}
