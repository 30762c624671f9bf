// One key press end to end in the WebAssembly store the page ships, as the page runs it: the action,
// the notification of a listener that reads the state, the save of the whole record (166 rates, 100
// history entries) into localStorage with its text handed on for the host's copy, and the main screen
// model for 10 currencies.
//
// Other work on the machine moves a single run by half or more, so the presses run in rounds, each
// beside a round of the same rows computed by plain JavaScript (doubles and Intl.NumberFormat) that
// shares nothing with the module: the median of the rounds' medians is the figure, the spread of the
// rounds and the ratio to that baseline say how far to trust it.
// node press.mjs [nativePressNs nativeSaveNs nativeModelNs]
import { statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { loadShippedCore, shippedModuleUrl } from '../../web/node.mjs';

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const loadBefore = load();
const core = await loadShippedCore();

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

// As the desktop page keeps the host's copy: the latest text waits for its timer.
let unsent = null;
store.watchSaves((text) => {
  unsent = text;
});
let notified = 0;
store.subscribe(() => {
  notified = performance.now();
  store.getState();
});

// The baseline: the same ten rows in plain JavaScript, with doubles and cached Intl formatters.
const codes = state.currencies;
const rates = state.rates.rates;
const formatters = codes.map((code) => new Intl.NumberFormat('en-US', { style: 'decimal', minimumFractionDigits: 2, maximumFractionDigits: 2 }));
let sink = 0;
function plainRows(amount) {
  const rows = [];
  for (let i = 0; i < codes.length; i++) {
    const value = formatters[i].format((amount / rates.USD) * rates[codes[i]]);
    rows.push({ code: codes[i], value, size: value.length <= 11 ? '1.75rem' : '1.5rem' });
  }
  sink += rows.length;
  return rows;
}

const cycle = ['1', '2', '3', '+', '4', '5', '*', '6', '%', 'back', 'back', 'back', 'back', 'back', 'back', 'back', 'back', 'back'];
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
let pressed = 0;
function pressRound(count, samples) {
  for (let n = 0; n < count; n++) {
    const key = cycle[pressed++ % cycle.length];
    const start = performance.now();
    store.handleKey(key);
    const saved = performance.now();
    const model = store.mainScreen(now);
    const end = performance.now();
    if (model.rows.length !== 10) throw new Error('rows missing');
    if (!samples) continue;
    samples.total.push(end - start);
    samples.action.push(notified - start);
    samples.save.push(saved - notified);
    samples.model.push(end - saved);
  }
}
function baselineRound(count, samples) {
  for (let n = 0; n < count; n++) {
    const start = performance.now();
    plainRows(123 + n);
    samples.push(performance.now() - start);
  }
}

// Long enough for the engine's optimising tiers to have compiled what a press runs.
pressRound(3000);
baselineRound(3000, []);
const rounds = 9;
const perRound = 1000;
const medians = { total: [], action: [], save: [], model: [], baseline: [] };
for (let r = 0; r < rounds; r++) {
  const samples = { total: [], action: [], save: [], model: [] };
  pressRound(perRound, samples);
  const baseline = [];
  baselineRound(perRound, baseline);
  for (const part of Object.keys(samples)) medians[part].push(median(samples[part]));
  medians.baseline.push(median(baseline));
}
if (unsent === null || sink === 0) throw new Error('the saves or the baseline did not run');

const us = (ms) => `${(ms * 1000).toFixed(1).padStart(7)} µs`;
const figure = (part) => median(medians[part]);
const spread = (part) => `rounds ${(Math.min(...medians[part]) * 1000).toFixed(1)}–${(Math.max(...medians[part]) * 1000).toFixed(1)}`;
const [nativePress, nativeSave, nativeModel] = process.argv.slice(2).map(Number);
const record = items.get('cambrel').length;
const wasmFile = fileURLToPath(shippedModuleUrl());

console.log(`key press end to end, median of ${rounds} rounds of ${perRound} presses (record ${(record / 1024).toFixed(1)} KiB, 10 currencies)`);
console.log(`  module ${wasmFile.replace(`${process.cwd()}/`, '')} (${(statSync(wasmFile).size / 1000).toFixed(1)} KB, the one the page ships)`);
console.log(`  wasm total             ${us(figure('total'))}  (${spread('total')})`);
console.log(`    action + notification ${us(figure('action'))}`);
console.log(`    save                  ${us(figure('save'))}`);
console.log(`    main screen model     ${us(figure('model'))}`);
// Each round's total over its baseline cancels the machine's speed in that round; times the best
// baseline round it estimates the total on the machine at its best in this run.
const ratio = median(medians.total.map((t, r) => t / medians.baseline[r]));
const bestBaseline = Math.min(...medians.baseline);
console.log(`  plain JS rows baseline ${us(figure('baseline'))}  (${spread('baseline')}); wasm total / baseline ${ratio.toFixed(2)}`);
console.log(`  at the baseline's best ${us(ratio * bestBaseline)}  (that ratio × the best baseline round)`);
if (nativePress > 0) {
  const native = (nativePress + nativeModel) / 1e6;
  console.log(`  native total           ${us(native)}  (save ${us(nativeSave / 1e6).trim()}, model ${us(nativeModel / 1e6).trim()})`);
  console.log(`  ratio wasm/native      ${(figure('total') / native).toFixed(1).padStart(7)}`);
}
console.log(`  load average before ${loadBefore}, after ${load()}`);
const goalUs = 60;
const totalUs = figure('total') * 1000;
console.log(`GOAL key press end to end in wasm (action, notification, save, model): ${totalUs.toFixed(1)} µs (goal ≤ ${goalUs} µs) ${totalUs <= goalUs ? 'met' : 'NOT MET'}`);
