// One key press end to end in the WebAssembly store, as the page runs it: the action, the
// notification of a listener that reads the state, the save of the whole record (166 rates, 100
// history entries) into localStorage, and the main screen model for 10 currencies.
// node press.mjs [nativePressNs nativeSaveNs nativeModelNs]
import { performance } from 'node:perf_hooks';
import { loadCore } from '../../web/node.mjs';

const core = await loadCore();

// Node has no localStorage; a Map stands in, so the figure leaves out the web view's own storage cost.
const items = new Map();
globalThis.localStorage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)) };
let now = 1793620800000;
Date.now = () => now;

const store = core.createStore({ locale: 'en-US' });
store.restoreState();
for (const code of ['CHF', 'CAD', 'AUD', 'CNY', 'INR', 'SEK']) store.addCurrency(code);
store.setAdjustment('EUR', { kind: 'fee', percent: 3 });
store.setAdjustment('GBP', { kind: 'rate', per: 'EUR', value: 1.15 });
for (let i = 0; i < 100; i++) {
  store.press('clear');
  for (const key of `${i + 2}*3.5`) store.press(key);
  now += 61000;
  store.recordHistory();
}
store.press('clear');
const state = store.getState();
if (state.currencies.length !== 10 || state.history.length !== 100 || Object.keys(state.rates.rates).length !== 166) {
  throw new Error('the benchmark state is not what it should be');
}

let notified = 0;
store.subscribe(() => {
  notified = performance.now();
  store.getState();
});

const cycle = ['1', '2', '3', '+', '4', '5', '*', '6', '%', 'back', 'back', 'back', 'back', 'back', 'back', 'back', 'back', 'back'];
const samples = { total: [], action: [], save: [], model: [] };
const presses = 6000;
for (let i = 0; i < presses + 1000; i++) {
  const key = cycle[i % cycle.length];
  const start = performance.now();
  store.handleKey(key);
  const pressed = performance.now();
  const model = store.mainScreen(now);
  const end = performance.now();
  if (model.rows.length !== 10) throw new Error('rows missing');
  if (i < 1000) continue; // warm-up
  samples.total.push(end - start);
  samples.action.push(notified - start);
  samples.save.push(pressed - notified);
  samples.model.push(end - pressed);
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const us = (ms) => `${(ms * 1000).toFixed(1).padStart(7)} µs`;
const [nativePress, nativeSave, nativeModel] = process.argv.slice(2).map(Number);
const record = items.get('cambrel').length;

console.log(`key press end to end, median of ${presses} presses (record ${(record / 1024).toFixed(1)} KiB, 10 currencies)`);
console.log(`  wasm total             ${us(median(samples.total))}`);
console.log(`    action + notification ${us(median(samples.action))}`);
console.log(`    save                  ${us(median(samples.save))}`);
console.log(`    main screen model     ${us(median(samples.model))}`);
if (nativePress > 0) {
  const native = (nativePress + nativeModel) / 1e6;
  console.log(`  native total           ${us(native)}  (save ${us(nativeSave / 1e6).trim()}, model ${us(nativeModel / 1e6).trim()})`);
  console.log(`  ratio wasm/native      ${(median(samples.total) / native).toFixed(1).padStart(7)}`);
}
const goalUs = 60;
const totalUs = median(samples.total) * 1000;
console.log(`GOAL key press end to end in wasm (action, notification, save, model): ${totalUs.toFixed(1)} µs (goal ≤ ${goalUs} µs) ${totalUs <= goalUs ? 'met' : 'NOT MET'}`);
