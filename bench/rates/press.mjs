// One key press of the main screen in wasm (Intl): 10 conversions and 10 formatted amounts through
// the module's functions, as the page makes them. Prints the median per press beside the native one.
import { loadCore } from '../../web/node.mjs';

const core = await loadCore();
core.setLocale('en-US');
const market = core.builtInRates().rates;
const effective = core.effectiveRates(market, { EUR: { kind: 'fee', percent: 3 } });
const codes = ['USD', 'EUR', 'GBP', 'JPY', 'CNY', 'INR', 'AUD', 'CAD', 'CHF', 'KWD'];
const amounts = ['1234.5', '0.75', '98765432.1', '12'];
let sink = 0;
function press(typed) {
  for (const code of codes) {
    const value = core.convert(typed, 'USD', code, effective);
    sink += value === null ? 1 : core.formatAmount(value, code).length;
  }
}
// Beside each round, the same rows in plain JavaScript (doubles and cached Intl formatters), which
// shares nothing with the module: the machine's speed moves both alike.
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
for (let i = 0; i < 2000; ++i) press(amounts[i % amounts.length]);
for (let i = 0; i < 2000; ++i) plainPress(amounts[i % amounts.length]);
const perPress = [];
const baseline = [];
const ratios = [];
for (let r = 0; r < 31; ++r) {
  perPress.push(round(press));
  baseline.push(round(plainPress));
  ratios.push(perPress[r] / baseline[r]);
}
const middle = (list) => [...list].sort((a, b) => a - b)[15];
const wasm = middle(perPress);
const native = Number(process.argv[2]);
const goal = 40;
console.log('per key press: convert + formatAmount for 10 currencies (median of 31 rounds of 400 presses)');
console.log(`  native (ICU)  ${native.toFixed(2)} µs`);
console.log(`  wasm (Intl)   ${wasm.toFixed(2)} µs   ${(wasm / native).toFixed(1)}× native`);
console.log(`  plain JS rows ${middle(baseline).toFixed(2)} µs; wasm / plain JS per round ${middle(ratios).toFixed(2)}, at the plain rows' best round ${(middle(ratios) * Math.min(...baseline)).toFixed(1)} µs`);
console.log(`GOAL convert + format for 10 rows in wasm: ${wasm.toFixed(1)} µs (goal ≤ ${goal} µs) ${wasm <= goal ? 'met' : 'NOT MET'}`);
if (sink === 0) process.exitCode = 1;
