// Past days on createStore()'s face (web/bindings_past.cpp): the whole list at a chosen day's
// rates, back to today, the chip and the day picker's models, a history entry's day, and the chart
// of a pair's rate.

export function pastDays(raw, handle) {
  const days = new raw.PastDays(handle);
  return {
    // Resolves with null once the day is shown, or with the text saying why it cannot be.
    showDay: (day) => new Promise((resolve) => days.show(String(day), resolve)),
    showToday: () => days.showToday(),
    pastDayChip: () => days.chip(),
    dayPicker: (nowMs = Date.now()) => days.picker(Number(nowMs)),
    historyDay: (at, nowMs = Date.now()) => days.historyDay(Number(at), Number(nowMs)),
    // The chart of 1 base in quote: chart() says it is loading at once; the promise resolves once
    // its series are there or could not be loaded. A later openChart replaces it.
    openChart: (base, quote, range = '1y') =>
      new Promise((resolve) => days.openChart(String(base), String(quote), String(range), () => resolve())),
    chart: () => days.chart(),
    chartPoint: (index) => days.chartPoint(Math.trunc(Number(index)) || 0),
  };
}
