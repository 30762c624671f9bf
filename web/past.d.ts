// Types of the past days on createStore()'s face (web/past.mjs over web/bindings_past.cpp).

/** Shown while the list converts at a past day's table. */
export interface PastDayChip {
  /** "Rates of 14 Mar 2024 · European Central Bank" */
  text: string;
  /** The table's day, "2024-03-14". */
  day: string;
  back: string;
  backLabel: string;
}

export interface QuickDay {
  label: string;
  day: string;
}

export interface DayPicker {
  title: string;
  intro: string;
  fieldLabel: string;
  show: string;
  loading: string;
  /** The first day with rates ("" while unknown) and today, as "YYYY-MM-DD". */
  min: string;
  max: string;
  value: string;
  quick: QuickDay[];
  back: string | null;
}

export interface HistoryDay {
  /** "at rates of 14 Mar" */
  note: string;
  day: string;
  useDay: string;
  useToday: string;
}

export type ChartRange = '1m' | '1y' | '5y' | 'all';

export interface ChartTick {
  /** 0..1 along the axis (y upwards). */
  at: number;
  label: string;
}

export interface ChartLine {
  at: number;
  label: string;
  kind: 'market' | 'own';
}

export interface ChartRangeChoice {
  range: ChartRange;
  label: string;
  name: string;
  selected: boolean;
}

export interface ChartModel {
  title: string;
  label: string;
  rangesLabel: string;
  ranges: ChartRangeChoice[];
  loading: boolean;
  loadingText: string;
  failure: string | null;
  /** The line's points, 0..1 each (y upwards). */
  xs: number[];
  ys: number[];
  xTicks: ChartTick[];
  yTicks: ChartTick[];
  lines: ChartLine[];
  summary: string;
  keysHint: string;
  pickLabel: string;
}

export interface ChartPoint {
  day: string;
  date: string;
  value: string;
  text: string;
}

declare module './store' {
  interface Store {
    /** Null once the day is shown; otherwise why it cannot be, and nothing changed. */
    showDay(day: string): Promise<string | null>;
    showToday(): void;
    pastDayChip(): PastDayChip | null;
    dayPicker(nowMs?: number): DayPicker;
    historyDay(at: number, nowMs?: number): HistoryDay | null;
    openChart(base: string, quote: string, range?: ChartRange): Promise<void>;
    chart(): ChartModel;
    chartPoint(index: number): ChartPoint | null;
  }
}
