// A returning user's saved record, made by the core itself: ten currencies and a full history, then
// `typing` pressed in USD when given. Run as a script it prints the record (the search benchmark's
// data folder).
import { loadCore } from "../web/node.mjs";

export const currencies = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR", "SGD"];

export async function returningUserRecord({ typing = [] } = {}) {
  const core = await loadCore();
  const items = new Map();
  globalThis.localStorage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)), removeItem: (k) => items.delete(k) };
  const store = core.createStore({ locale: "en-US" });
  store.restoreState();
  store.setCurrencies(currencies);
  for (let i = 0; i < 120; i++) {
    store.setActive(currencies[i % currencies.length]);
    for (const key of String(100 + i * 7).split("").concat(["*", "3", "="])) store.press(key);
    store.recordHistory();
    store.press("clear");
  }
  if (typing.length > 0) {
    store.setActive("USD");
    for (const key of typing) store.press(key);
  }
  delete globalThis.localStorage;
  return items.get("cambrel");
}

if (import.meta.url === `file://${process.argv[1]}`) process.stdout.write(await returningUserRecord());
