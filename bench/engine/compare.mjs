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

// Mean time per call of one expression over about 5 ms, after a warm-up.
function meanNs(evaluate, text) {
  for (let i = 0; i < 200; i++) evaluate(text);
  let runs = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 5_000_000n) {
    for (let i = 0; i < 50; i++) evaluate(text);
    runs += 50;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / runs;
}

// Per expression the best of four rounds, the two engines taking turns within each round so that
// other work on the machine weighs on both alike; then the median over expressions.
const rounds = 4;
const best = { wasm: corpus.map(() => Infinity), decimalJs: corpus.map(() => Infinity) };
for (let r = 0; r < rounds; r++) {
  corpus.forEach((text, i) => {
    best.wasm[i] = Math.min(best.wasm[i], meanNs(core.evaluateLoose, text));
    best.decimalJs[i] = Math.min(best.decimalJs[i], meanNs(reference, text));
  });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const wasm = median(best.wasm);
const decimalJs = median(best.decimalJs);
const native = Number(process.argv[2]);
const us = (ns) => `${(ns / 1000).toFixed(2)} µs`;
console.log(`evaluateLoose, median per expression over ${corpus.length} expressions (best of ${rounds} alternating rounds)`);
if (native > 0) console.log(`  native (g++ -O2)   ${us(native)}`);
console.log(`  wasm (Node)        ${us(wasm)}`);
console.log(`  decimal.js (Node)  ${us(decimalJs)}`);
console.log(`  ratio wasm/decimal.js    ${(wasm / decimalJs).toFixed(2)}`);
if (native > 0) console.log(`  ratio decimal.js/native  ${(decimalJs / native).toFixed(1)}  (goal ≥ 10)`);
const goal = 0.25;
const ratio = wasm / decimalJs;
console.log(`GOAL evaluateLoose wasm/decimal.js: ${ratio.toFixed(2)} (goal ≤ ${goal}) ${ratio <= goal ? 'met' : 'NOT MET'}`);
