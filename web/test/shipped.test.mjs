// The module the page ships against the full one the tests use: the page's face is all it has, and a
// session of presses ends in the same rows, status and saved record in both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore, loadShippedCore } from '../node.mjs';
import { FakeStorage } from './fake_storage.mjs';

const [full, shipped] = await Promise.all([loadCore(), loadShippedCore()]);

test('the shipped module leaves out what only tests and tools call', () => {
  for (const name of ['evaluateResult', 'tokenizeResult', 'decimalOp', 'applyKey', 'convert', 'formatAmount', 'builtInRates', 'flagFor', 'setLocale', 'fetchRatesFrom']) {
    assert.equal(typeof full[name], 'function', `${name} is in the full module`);
    assert.equal(shipped[name], undefined, `${name} is not shipped`);
  }
  for (const name of ['createStore', 'Store', 'SheetModels', 'RateEditorForm', 'hasOperator', '_cambrel_keyboard_key', 'cambrelHttpDone', 'cambrelHttpFailed', 'cambrelClipboardDone']) {
    assert.ok(shipped[name], `${name} is shipped`);
  }
});

test('both modules give the same screen and the same saved record', () => {
  const now = Date.UTC(2026, 0, 15, 12);
  const session = (core) => {
    globalThis.localStorage = new FakeStorage();
    const store = core.createStore({ locale: 'en-US' });
    store.restoreState();
    store.setCurrencies(['USD', 'EUR', 'JPY', 'GBP']);
    store.setAdjustment('EUR', { kind: 'fee', percent: 2 });
    for (const key of ['1', '2', '.', '5', '*', '3', '%', '=']) store.press(key);
    store.recordHistory();
    const screen = store.mainScreen(now);
    const picker = store.pickerSections('e');
    return { screen, picker, saved: globalThis.localStorage.getItem('cambrel') };
  };
  const a = session(full);
  const b = session(shipped);
  assert.ok(a.saved, 'the session saved a record');
  assert.deepEqual(b, a);
});

test('texts cross from C++ into JavaScript unchanged', () => {
  const texts = [
    '',
    'a',
    '1 234,56 €',
    'x'.repeat(24),
    'x'.repeat(25),
    'é',
    'é'.repeat(12),
    'USD\u0000EUR',
    '\u0000',
    '中文'.repeat(20),
    '🇪🇺 and 🇺🇸',
    `{"state":${JSON.stringify('ü'.repeat(3000))}}`,
    'k'.repeat(64),
    'k'.repeat(65),
    `${'k'.repeat(63)}é`,
    'ü'.repeat(64),
    `${'€'.repeat(40)}🇪🇺`,
    'quote " backslash \\ slash / \n\r\t\u0001\u001f\u007f \u2028\u2029',
  ];
  for (const text of texts) {
    assert.equal(full.echoText(text), text, JSON.stringify(text.slice(0, 40)));
    assert.deepStrictEqual(full.echoTextByJson(text), [text], `as JSON: ${JSON.stringify(text.slice(0, 40))}`);
  }
});
