// The keypad table and the keyboard map as the page receives them from the store, and the arrow-key
// neighbour, through the same createStore() face the views use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../node.mjs';

const core = await loadCore();

test('keypadKeys: twenty frozen keys in grid order, the decimal key labelled by the locale', () => {
  core.setLocale('en-US');
  const keys = core.createStore({ locale: 'de-DE' }).keypadKeys();
  assert.equal(keys.length, 20);
  assert.ok(Object.isFrozen(keys) && Object.isFrozen(keys[0]));
  assert.deepEqual(keys.map((k) => k.key).join(' '), 'clear () % / 7 8 9 * 4 5 6 - 1 2 3 + . 0 back =');
  assert.deepEqual(keys[16], { key: '.', label: ',', kind: 'num', name: 'Decimal point', icon: null, hold: null });
  assert.deepEqual(keys[18], { key: 'back', label: '', kind: 'fn', name: 'Backspace (hold to clear)', icon: 'backspace', hold: 'clear' });
  assert.deepEqual(keys[19], { key: '=', label: '=', kind: 'eq', name: 'Equals', icon: null, hold: null });
  assert.equal(core.createStore({ locale: 'en-US' }).keypadKeys()[16].label, '.');
});

test('keyboardKey maps digits and the table, and nothing else', () => {
  const store = core.createStore({ locale: 'en-US' });
  const cases = [
    ['7', '7'], ['x', '*'], ['X', '*'], [',', '.'], ['Enter', '='], ['Backspace', 'back'], ['Delete', 'clear'],
    ['Escape', 'clear'], ['(', '('], ['Tab', null], [' ', null], ['a', null], ['ArrowUp', null], ['77', null],
  ];
  for (const [value, want] of cases) assert.equal(store.keyboardKey(value), want, value);
});

test('adjacentCurrency follows the list and stops at its ends', () => {
  const store = core.createStore({ locale: 'en-US' });
  store.setCurrencies(['USD', 'EUR', 'GBP']);
  store.setActive('USD');
  assert.equal(store.adjacentCurrency(-1), null);
  assert.equal(store.adjacentCurrency(1), 'EUR');
  store.setActive('GBP');
  assert.equal(store.adjacentCurrency(1), null);
  assert.equal(store.adjacentCurrency(-1), 'EUR');
});
