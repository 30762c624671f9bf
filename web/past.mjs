// Past days on createStore()'s face (web/bindings_past.cpp): the whole list at a chosen day's
// rates, back to today, the chip and the day picker's models, and a history entry's day.

export function pastDays(raw, handle) {
  const days = new raw.PastDays(handle);
  return {
    // Resolves with null once the day is shown, or with the text saying why it cannot be.
    showDay: (day) => new Promise((resolve) => days.show(String(day), resolve)),
    showToday: () => days.showToday(),
    pastDayChip: () => days.chip(),
    dayPicker: (nowMs = Date.now()) => days.picker(Number(nowMs)),
    historyDay: (at, nowMs = Date.now()) => days.historyDay(Number(at), Number(nowMs)),
  };
}
