// The WebAssembly engine against the shared case tables: both builds must answer every case alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../node.mjs';
import { loadCases } from './cases.mjs';

const core = await loadCore();
const decimal = loadCases('decimal.json');
const expression = loadCases('expression.json');
const keypad = loadCases('keypad.json');

test('Decimal from text, from double, arithmetic, rounding and printing', () => {
  for (const c of decimal.fromText) assert.equal(core.decimalOp('fromText', c.in), c.want, c.in);
  for (const c of decimal.fromDouble) assert.equal(core.decimalOp('fromDouble', '0', c.in), c.want, String(c.in));
  for (const c of decimal.binary) assert.equal(core.decimalOp(c.op, c.a, c.b), c.want, `${c.op} ${c.a} ${c.b}`);
  for (const c of decimal.round) assert.equal(core.decimalOp('round', c.a, c.n), c.want, `${c.a} ${c.n}`);
  for (const c of decimal.toFixed) assert.equal(core.decimalOp('toFixed', c.a, c.n), c.want, `${c.a} ${c.n}`);
  for (const c of decimal.toNumber) assert.equal(core.decimalOp('toNumber', c.a), c.want, c.a);
  for (const c of decimal.absBelowOne) assert.equal(core.decimalOp('absBelowOne', c.a), c.want, c.a);
});

function expectEvaluates(text, c, looseToo = false) {
  if (c.error !== undefined) {
    assert.throws(() => core.evaluate(text), { message: c.error }, text);
    if (looseToo) assert.equal(core.evaluateLoose(text), null, text);
  } else {
    assert.equal(core.evaluate(text), c.want, text);
  }
}

test('evaluate: grammar, percent rules and error messages', () => {
  for (const c of expression.evaluate) expectEvaluates(c.in, c);
});

test('evaluate: nesting is bounded instead of exhausting the stack', () => {
  for (const c of expression.nesting) {
    const text = c.kind === 'signs' ? '-'.repeat(c.depth) + '7' : '('.repeat(c.depth) + '7' + ')'.repeat(c.depth);
    expectEvaluates(text, c, true);
  }
});

test('evaluateLoose repairs what is still being typed', () => {
  for (const c of expression.evaluateLoose) assert.equal(core.evaluateLoose(c.in), c.want, c.in);
});

test('tokenize and openParenCount', () => {
  for (const c of expression.tokenize) {
    if (c.error !== undefined) assert.throws(() => core.tokenize(c.in), { message: c.error });
    else assert.deepEqual(core.tokenize(c.in), c.want, c.in);
  }
  for (const c of expression.openParenCount) assert.equal(core.openParenCount(c.in), c.want, c.in);
});

function ofLength(length) {
  let out = '1';
  while (out.length + 2 <= length) out += '+1';
  return out.length < length ? '1' + out : out;
}

test('applyKey sequences, the length limit and its helpers', () => {
  const press = (from, keys) => keys.reduce((expr, key) => core.applyKey(expr, key), from);
  for (const c of keypad.applyKey) assert.equal(press(c.from, c.keys), c.want, JSON.stringify(c));
  for (const c of keypad.lengthLimit) assert.equal(press(ofLength(c.length), c.keys).length, c.wantLength);
  for (const c of keypad.trailingNumber) assert.equal(core.trailingNumber(c.in), c.want, c.in);
  for (const c of keypad.endsWithOperand) assert.equal(core.endsWithOperand(c.in), c.want, c.in);
});
