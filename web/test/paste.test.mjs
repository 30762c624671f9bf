// The pasted-amount table through the store the page uses, with Intl's CLDR data: the amount becomes
// the calculation and the currency it names the active one; a refusal changes nothing and says why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCases } from './cases.mjs';

const { loadCore } = await import('../node.mjs');
const core = await loadCore();
const paste = loadCases('paste.json');

// A store in `locale` whose list is the table's, USD active, nothing typed.
function storeIn(locale, list) {
  const store = core.createStore({ locale });
  store.setCurrencies([...new Set([...list, store.getState().active])]);
  store.setActive('USD');
  store.setCurrencies(list);
  store.press('clear');
  return store;
}

test('an amount pasted in any locale of the table becomes the calculation in its currency', () => {
  for (const c of paste.read) {
    const store = storeIn(c.locale, c.list ?? paste.list);
    assert.equal(store.pasteAmount(c.text), null, JSON.stringify(c));
    const { expr, active } = store.getState();
    assert.deepEqual({ expr, active }, { expr: c.numeral, active: c.code ?? 'USD' }, JSON.stringify(c));
  }
});

test('anything else changes nothing and gives its short message', () => {
  for (const c of paste.refuse) {
    const store = storeIn(c.locale, c.list ?? paste.list);
    store.press('7');
    const before = store.getState();
    assert.equal(store.pasteAmount(c.text), c.message, JSON.stringify(c));
    assert.equal(store.getState(), before, `${JSON.stringify(c)}: the state is the same record`);
  }
});
