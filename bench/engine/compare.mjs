// The corpus through the WebAssembly engine and through the decimal.js reference, side by side,
// with the native figure (from Google Benchmark) when given: node compare.mjs [nativeMedianNs]
import { readFileSync } from 'node:fs';
import { loadCore } from '../../web/node.mjs';
import { evaluateLoose as reference } from './reference.mjs';

const corpus = readFileSync(new URL('corpus.txt', import.meta.url), 'utf8').split('\n').filter(Boolean);
const core = await loadCore();

for (const text of corpus) {
  const got = core.evaluateLoose(text);
  const want = reference(text);
  if (got !== want) throw new Error(`engines disagree on ${text}: wasm ${got}, decimal.js ${want}`);
}

// Median over expressions of the mean time per call, after a warm-up.
function medianNs(evaluate) {
  const perExpression = corpus.map((text) => {
    for (let i = 0; i < 200; i++) evaluate(text);
    let runs = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 20_000_000n) {
      for (let i = 0; i < 50; i++) evaluate(text);
      runs += 50;
      elapsed = process.hrtime.bigint() - start;
    }
    return Number(elapsed) / runs;
  });
  perExpression.sort((a, b) => a - b);
  return perExpression[Math.floor(perExpression.length / 2)];
}

const wasm = medianNs(core.evaluateLoose);
const decimalJs = medianNs(reference);
const native = Number(process.argv[2]);
const us = (ns) => `${(ns / 1000).toFixed(2)} µs`;
console.log(`evaluateLoose, median per expression over ${corpus.length} expressions`);
if (native > 0) console.log(`  native (g++ -O2)   ${us(native)}`);
console.log(`  wasm (Node)        ${us(wasm)}`);
console.log(`  decimal.js (Node)  ${us(decimalJs)}`);
console.log(`  ratio wasm/decimal.js    ${(wasm / decimalJs).toFixed(2)}`);
if (native > 0) console.log(`  ratio decimal.js/native  ${(decimalJs / native).toFixed(1)}  (goal ≥ 10)`);
const goal = 0.25;
const ratio = wasm / decimalJs;
console.log(`GOAL evaluateLoose wasm/decimal.js: ${ratio.toFixed(2)} (goal ≤ ${goal}) ${ratio <= goal ? 'met' : 'NOT MET'}`);
