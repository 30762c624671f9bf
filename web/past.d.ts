// Types of the past days on createStore()'s face (web/past.mjs over web/bindings_past.cpp); the
// declared methods' own are generated (past-face.d.ts), the view models' from the C++ (view-models.d.ts).
import type { PastDaysFace } from './past-face';
import type { ChartRange } from './view-models';

export type {
  ChartLine,
  ChartModel,
  ChartPoint,
  ChartRange,
  ChartRangeChoice,
  ChartTick,
  DayPicker,
  HistoryDay,
  PastDayChip,
  QuickDay,
} from './view-models';

declare module './store' {
  interface Store extends PastDaysFace {
    /** Null once the day is shown; otherwise why it cannot be, and nothing changed. */
    showDay(day: string): Promise<string | null>;
    openChart(base: string, quote: string, range?: ChartRange): Promise<void>;
  }
}
