// Past days on createStore()'s face (web/bindings_past.cpp): the whole list at a chosen day's
// rates, back to today, the chip and the day picker's models, a history entry's day, and the chart
// of a pair's rate. The declared methods are web/past-face.mjs; those that answer later are here.
import { pastDaysFace } from './past-face.mjs';

export function pastDays(raw, handle) {
  const days = new raw.PastDays(handle);
  const face = pastDaysFace((name, ...args) => days[name](...args));
  // Showing a day and loading a chart's series run code the shipped module fetches when first asked
  // (web/deferred_code.mjs); calls made meanwhile run in order once it is in.
  let loaded = typeof raw.loadDeferredCode !== 'function';
  const afterLoad = (run, failed) => {
    if (loaded) return run();
    raw.loadDeferredCode().then(() => {
      loaded = true;
      run();
    }, failed);
  };
  // A day asked for before the way back to today is not shown after it.
  let todayAsked = 0;
  return {
    ...face,
    // Resolves with null once the day is shown, or with the text saying why it cannot be.
    showDay: (day) =>
      new Promise((resolve, reject) => {
        const asked = todayAsked;
        afterLoad(() => asked === todayAsked && days.show(String(day), resolve), reject);
      }),
    showToday: () => {
      todayAsked++;
      face.showToday();
    },
    // The chart of 1 base in quote: chart() says it is loading at once; the promise resolves once
    // its series are there or could not be loaded. A later openChart replaces it.
    openChart: (base, quote, range = '1y') =>
      new Promise((resolve, reject) => {
        const pair = [String(base), String(quote), String(range)];
        if (!loaded) days.chartLoading(...pair);
        afterLoad(() => days.openChart(...pair, () => resolve()), reject);
      }),
  };
}
