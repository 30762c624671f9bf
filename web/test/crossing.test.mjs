// The crossings between the core and JavaScript: the text crossing that carries each saved record
// as what changed since the last gives back exactly the text it was given, whatever changed and
// wherever characters outside ASCII sit around the change; texts given to the core come back as
// they went; and what the crossings rely on from the toolchain's runtime is there and behaves.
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

// What the crossings rely on from the toolchain's runtime (web/crossing.js): if a new toolchain drops
// or changes one of these names, or what it does, this fails rather than the page.
test('the runtime names the crossing relies on are there in both modules', async () => {
  const { loadShippedCore } = await import('../node.mjs');
  for (const [name, module] of [['full', core], ['shipped', await loadShippedCore()]]) {
    const relies = module.crossing.relies();
    assert.ok(Object.keys(relies).length > 0, name);
    for (const [what, there] of Object.entries(relies)) assert.equal(there, true, `${name}: ${what}`);
    for (const exported of ['get_state', 'act', 'main_screen', 'adjacent_currency']) {
      assert.equal(typeof module[`_cambrel_store_${exported}`], 'function', `${name}: ${exported}`);
    }
  }
});

test('texts cross into the core and back as they were', () => {
  const texts = [
    ['empty', '', ''],
    ['ASCII', '12+3', '12+3'],
    ['NULs kept', '1\u00002\u0000', '1\u00002\u0000'],
    ['non-ASCII', 'Zürich 1 234,56 € · ü', 'Zürich 1 234,56 € · ü'],
    ['astral characters', '🇪🇺 😀 𝟙', '🇪🇺 😀 𝟙'],
    ['a leading byte-order mark', `\ufeff${'x'.repeat(30)}`, `\ufeff${'x'.repeat(30)}`],
    ['a lone high surrogate at the end', 'ab\ud83d', 'ab\ufffd'],
    ['a lone high surrogate in the middle', 'a\ud83db', 'a\ufffdb'],
    ['a lone low surrogate', '\ude00z', '\ufffdz'],
    ['long', `{"state":${JSON.stringify('ü😀'.repeat(20000))}}`, `{"state":${JSON.stringify('ü😀'.repeat(20000))}}`],
    ['short after long', '7', '7'],
  ];
  for (const [name, text, expected] of texts) assert.equal(core.echoText(text), expected, name);
  assert.throws(() => core.echoText(7), TypeError);
});

test('a text larger than the memory the module has crosses whole once it grows', () => {
  const text = `${'€'.repeat(3_000_000)}end`;
  assert.equal(core.echoText(text), text);
  assert.equal(core.echoText('after'), 'after');
});

test('a key press reaches the store and its notification the listener by the exports', async () => {
  const { loadShippedCore } = await import('../node.mjs');
  const { FakeStorage } = await import('./fake_storage.mjs');
  globalThis.localStorage = new FakeStorage();
  try {
    const store = (await loadShippedCore()).createStore({ locale: 'en-US' });
    store.restoreState();
    const seen = [];
    store.subscribe((next, previous) => seen.push([previous.expr, next.expr]));
    store.press('1');
    store.handleKey('2');
    assert.deepEqual(seen, [['', '1'], ['1', '12']]);
    assert.equal(store.getState().expr, '12');
    assert.equal(store.getState(), store.getState());
    assert.ok(store.mainScreen(0).rows.length > 0);
  } finally {
    delete globalThis.localStorage;
  }
});
