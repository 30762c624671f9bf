// The sheets' view models of the WebAssembly module on the shared table tests/cases/sheets.json
// (state/sheets_cases_test.cpp runs it natively), over a store restored from each case's record,
// and what only the page's face has: history items carrying their entry objects, and a rate editor
// form that is freed on close.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../node.mjs';
import { loadCases } from './cases.mjs';
import { FakeStorage } from './fake_storage.mjs';

const table = loadCases('sheets.json');
process.env.TZ = table.timeZone;
const core = await loadCore();

function storeFor(c) {
  const storage = new FakeStorage();
  storage.setItem('cambrel', JSON.stringify(table.records[c.record]));
  globalThis.localStorage = storage;
  globalThis.fetch = () => new Promise(() => {});
  Object.defineProperty(globalThis, 'navigator', { value: { language: 'en-US' }, configurable: true, writable: true });
  const store = core.createStore({ locale: 'en-US' });
  store.restoreState();
  return store;
}

// Objects in `want` name members that must match; arrays must match element by element.
function expectMatches(got, want, path) {
  if (want !== null && typeof want === 'object' && !Array.isArray(want)) {
    assert.ok(got !== null && typeof got === 'object', `${path}: ${JSON.stringify(got)}`);
    for (const [name, value] of Object.entries(want)) {
      assert.ok(name in got, `${path}.${name} missing in ${JSON.stringify(got)}`);
      expectMatches(got[name], value, `${path}.${name}`);
    }
  } else if (Array.isArray(want)) {
    assert.ok(Array.isArray(got), `${path}: ${JSON.stringify(got)}`);
    assert.equal(got.length, want.length, `${path}: ${JSON.stringify(got)}`);
    want.forEach((value, i) => expectMatches(got[i], value, `${path}[${i}]`));
  } else {
    assert.deepStrictEqual(got, want, path);
  }
}

test('picker sections', async (t) => {
  for (const c of table.picker) {
    await t.test(c.name, () => {
      const sections = storeFor(c).pickerSections(c.query);
      assert.equal(sections.length, c.want.length);
      c.want.forEach((w, i) => {
        const section = sections[i];
        assert.equal(section.title, w.title);
        const codes = section.rows.map((row) => row.code);
        if (w.codes) assert.deepStrictEqual(codes, w.codes);
        if (w.count !== undefined) assert.equal(codes.length, w.count);
        if (w.first) assert.equal(codes[0], w.first);
        if (w.last) assert.equal(codes.at(-1), w.last);
        for (const [code, members] of Object.entries(w.rows ?? {})) {
          const row = section.rows.find((r) => r.code === code);
          assert.ok(row, code);
          expectMatches(row, members, code);
        }
      });
    });
  }
});

test('rate editor steps', async (t) => {
  for (const c of table.rateEditor) {
    await t.test(c.name, () => {
      const store = storeFor(c);
      const editor = store.openRateEditor(c.code);
      c.steps.forEach((step, index) => {
        let got;
        for (const [action, arg] of Object.entries(step)) {
          switch (action) {
            case 'mode': editor.setMode(arg); break;
            case 'feeText': editor.setFeeText(arg); break;
            case 'rateText': editor.setRateText(arg); break;
            case 'quickFee': editor.chooseQuickFee(arg); break;
            case 'flip': editor.flip(); break;
            case 'compare': editor.setComparison(arg); break;
            case 'save': got = { saved: editor.save() }; break;
            case 'want': case 'adjustments': break;
            default: assert.fail(`unknown step ${action}`);
          }
        }
        got ??= editor.view();
        if (step.want) expectMatches(got, step.want, `step ${index}`);
        if (step.adjustments) assert.deepStrictEqual(store.getState().adjustments, step.adjustments, `step ${index}`);
      });
      editor.close();
    });
  }
});

test('history sheet', async (t) => {
  for (const c of table.history) {
    await t.test(c.name, () => {
      const store = storeFor(c);
      for (const step of c.steps ?? []) {
        if (step.removeHistory) store.removeHistory(step.removeHistory);
        if (step.clearHistory) store.clearHistory();
      }
      expectMatches(store.historySheet(c.now), c.want, 'history');
    });
  }
});

test('settings', async (t) => {
  for (const c of table.settings) {
    await t.test(c.name, () => expectMatches(storeFor(c).settingsSheet(c.now), c.want, 'settings'));
  }
});

test('history items carry the very entry objects, which restore them', () => {
  const store = storeFor({ record: 'history' });
  const model = store.historySheet(1793523600000);
  const history = store.getState().history;
  const items = model.sections.flatMap((s) => s.items);
  assert.equal(items.length, history.length);
  items.forEach((item) => assert.equal(item.entry, history[item.index]));
  const gbp = items.find((item) => item.id === 'a4');
  store.restoreHistory(gbp.entry);
  const state = store.getState();
  assert.deepStrictEqual(state.currencies, ['USD', 'EUR', 'GBP'], 'the removed currency comes back at the end');
  assert.equal(state.active, 'GBP');
  assert.equal(state.expr, '-5+1');
});

test('the settings footer links to the compiled-in site', () => {
  const { site, footerText, version } = storeFor({ record: 'three' }).settingsSheet(0);
  assert.ok(site.name.length > 0);
  assert.ok(site.productUrl.endsWith('/projects/cambrel'));
  assert.equal(site.privacyUrl, `${site.productUrl}/privacy`);
  assert.ok(site.contactUrl.endsWith('/contact'));
  assert.ok(footerText.startsWith(`Cambrel ${version} ·`));
});

test('a closed rate editor does nothing, and the form follows the rates in the store', () => {
  const store = storeFor({ record: 'three' });
  const editor = store.openRateEditor('EUR');
  editor.setMode('rate');
  assert.deepStrictEqual(editor.adjustment(), { kind: 'rate', per: 'USD', value: 1.11658 });
  editor.setMode('nonsense');
  assert.equal(editor.view().mode, 'rate', 'an unknown mode changes nothing');
  store.setAdjustment('EUR', { kind: 'fee', percent: 3 });
  editor.setMode('market');
  assert.equal(editor.view().saveText, 'Use the market rate', 'an adjustment set meanwhile counts');
  editor.close();
  editor.close();
  assert.equal(editor.view(), null);
  assert.equal(editor.save(), false);
  assert.deepStrictEqual(store.getState().adjustments, { EUR: { kind: 'fee', percent: 3 } });
});
