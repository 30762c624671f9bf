// The text crossing that carries each saved record into JavaScript as what changed since the last:
// every text it gives back must be exactly the text it was given, whatever changed and wherever
// characters outside ASCII sit around the change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../node.mjs';

const core = await loadCore();

const record = `{"state":{"currencies":["USD","EUR"],"expr":"12+3","history":[${'{"id":"a","expr":"2*3.5"},'.repeat(80)}{}]},"version":1}`;

test('a text comes back as it went in, after each kind of change', () => {
  const crossing = new core.TextCrossing();
  const steps = [
    ['the first', record],
    ['the same again', record],
    ['one byte in the middle', record.replace('"12+3"', '"12+4"')],
    ['longer in the middle', record.replace('"12+3"', '"12+345*6"')],
    ['shorter in the middle', record.replace('"12+3"', '"1"')],
    ['a changed start', `X${record.slice(1)}`],
    ['a changed end', `${record.slice(0, -1)}]`],
    ['grown at the end', `${record}${'7'.repeat(1000)}`],
    ['cut to its start', record.slice(0, 700)],
    ['non-ASCII in the change', record.replace('"12+3"', '"12 € · ü"')],
    ['a change beside non-ASCII', record.replace('"12+3"', '"12 € · ü!"')],
    ['a change between non-ASCII', record.replace('"12+3"', '"Zürich 😀 9 😀 Genève"')],
    ['another one there', record.replace('"12+3"', '"Zürich 😀 8 😀 Genève"')],
    ['non-ASCII at both ends', `é${record}😀`],
    ['the same ends, another middle', `é${record.replace('USD', 'CHF')}😀`],
    ['a NUL kept', record.replace('"12+3"', '"1\u00002"')],
    ['short', '{"v":1}'],
    ['long after short', record],
    ['all changed', 'ü'.repeat(2000)],
    ['empty', ''],
  ];
  for (const [name, text] of steps) assert.equal(crossing.cross(text), text, name);
});

test('a text comes back as it went in, over many random edits', () => {
  const crossing = new core.TextCrossing();
  const alphabet = ['a', 'b', '"', '1', 'é', '€', '😀', ' ', '\u00b7'];
  let seed = 7;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  let text = record;
  for (let i = 0; i < 400; i++) {
    const at = random(text.length + 1);
    const cut = random(12);
    const insert = Array.from({ length: random(10) }, () => alphabet[random(alphabet.length)]).join('');
    text = text.slice(0, at) + insert + text.slice(at + cut);
    // Never split a surrogate pair: a lone half is not what any record holds.
    text = text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '');
    assert.equal(crossing.cross(text), text, `edit ${i}`);
  }
});

test('every replacement of the toolchain\'s own conversions takes effect in both modules', async () => {
  const { loadShippedCore } = await import('../node.mjs');
  const { FakeStorage } = await import('./fake_storage.mjs');
  globalThis.localStorage = new FakeStorage();
  for (const [name, module] of [['full', core], ['shipped', await loadShippedCore()]]) {
    // A store's work makes each kind of call: bound methods, texts both ways, property names, a listener.
    const store = module.createStore({ locale: 'en-US' });
    store.subscribe(() => {});
    store.restoreState();
    store.press('1');
    store.mainScreen(0);
    assert.deepEqual(module.crossingsTaken(), { invoker: true, propertyName: true, typeLookup: true, stringWire: true }, name);
  }
});
