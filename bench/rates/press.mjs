// One key press of the main screen's rows in wasm (Intl): the typed amount converted into 10 listed
// currencies and each value formatted. The goal is measured as the page gets them: the core builds the
// rows' amounts as the main screen does and they cross back once. Beside it the same rows through the
// per-row functions (convert, then formatAmount: 20 crossings with texts each way, which the page
// never makes), plain JavaScript rows, and the native figure.
import { loadCore } from '../../web/node.mjs';

const core = await loadCore();
core.setLocale('en-US');
const market = core.builtInRates().rates;
const effective = core.effectiveRates(market, { EUR: { kind: 'fee', percent: 3 } });
const codes = ['USD', 'EUR', 'GBP', 'JPY', 'CNY', 'INR', 'AUD', 'CAD', 'CHF', 'KWD'];
const amounts = ['1234.5', '0.75', '98765432.1', '12'];
let sink = 0;
const rows = new core.RowAmounts(codes, effective);
function press(typed) {
  for (const text of rows.amounts(typed, 'USD')) sink += text.length;
}
function perRowPress(typed) {
  for (const code of codes) {
    const value = core.convert(typed, 'USD', code, effective);
    sink += value === null ? 1 : core.formatAmount(value, code).length;
  }
}
// Plain JavaScript rows (doubles and cached Intl formatters) share nothing with the module: the
// machine's speed, which on this kind of VM changes from minute to minute, moves both alike.
const formatters = new Map();
function plainPress(typed) {
  const amount = Number(typed);
  for (const code of codes) {
    let formatter = formatters.get(code);
    if (!formatter) formatters.set(code, (formatter = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })));
    sink += formatter.format((amount / market.USD) * (effective[code] ?? market[code] ?? 1)).length;
  }
}
const round = (work) => {
  const start = process.hrtime.bigint();
  for (let i = 0; i < 400; ++i) work(amounts[i % amounts.length]);
  return Number(process.hrtime.bigint() - start) / 1000 / 400;
};
const works = [press, perRowPress, plainPress];
for (const work of works) for (let i = 0; i < 2000; ++i) work(amounts[i % amounts.length]);
const figures = works.map(() => []);
for (let r = 0; r < 31; ++r) works.forEach((work, i) => figures[i].push(round(work)));
const middle = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const perRound = (i) => middle(figures[i].map((x, r) => x / figures[2][r]));
const [wasm, perRow, plain] = figures.map(middle);
const native = Number(process.argv[2]);
const goal = 40;
console.log('per key press: 10 rows converted and formatted (median of 31 rounds of 400 presses)');
console.log(`  native (ICU)                ${native.toFixed(2)} µs`);
console.log(`  wasm, as the page gets them ${wasm.toFixed(2)} µs   ${(wasm / native).toFixed(1)}× native, ${perRound(0).toFixed(2)}× plain JS per round`);
console.log(`  wasm, per-row functions     ${perRow.toFixed(2)} µs   ${perRound(1).toFixed(2)}× plain JS per round (20 crossings; the page makes none)`);
console.log(`  plain JS rows               ${plain.toFixed(2)} µs (best round ${Math.min(...figures[2]).toFixed(2)})`);
console.log(`GOAL convert + format for 10 rows in wasm: ${wasm.toFixed(1)} µs (goal ≤ ${goal} µs) ${wasm <= goal ? 'met' : 'NOT MET'}`);
rows.delete();
if (sink === 0) process.exitCode = 1;
