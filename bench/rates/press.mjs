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
for (let i = 0; i < 2000; ++i) press(amounts[i % amounts.length]);
const perPress = [];
for (let r = 0; r < 31; ++r) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < 400; ++i) press(amounts[i % amounts.length]);
  perPress.push(Number(process.hrtime.bigint() - start) / 1000 / 400);
}
perPress.sort((a, b) => a - b);
const wasm = perPress[15];
const native = Number(process.argv[2]);
const goal = 40;
console.log('per key press: convert + formatAmount for 10 currencies (median of 31 rounds of 400 presses)');
console.log(`  native (ICU)  ${native.toFixed(2)} µs`);
console.log(`  wasm (Intl)   ${wasm.toFixed(2)} µs   ${(wasm / native).toFixed(1)}× native`);
console.log(`GOAL convert + format for 10 rows in wasm: ${wasm.toFixed(1)} µs (goal ≤ ${goal} µs) ${wasm <= goal ? 'met' : 'NOT MET'}`);
if (sink === 0) process.exitCode = 1;
