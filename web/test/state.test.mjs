// The WebAssembly store through createStore(): the scenario table the native suite runs
// (tests/cases/state.json), with localStorage, fetch, the clipboard and the clock stood in, and the
// properties only the JavaScript face has (frozen snapshots that keep the identity of unchanged
// fields, promises, unsubscribe functions).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../node.mjs';
import { loadCases } from './cases.mjs';
import { FakeStorage } from './fake_storage.mjs';
import { storeActionNames } from '../store-actions.mjs';

const core = await loadCore();
const table = loadCases('state.json');

// --- stand-ins for the page's services ------------------------------------------------------

class FakeNetwork {
  constructor() {
    this.requests = [];
    this.pending = [];
  }
  fetch = (url, init) => {
    this.requests.push({ url, init });
    return new Promise((resolve, reject) => this.pending.push({ resolve, reject }));
  };
  respond(status, body) {
    const next = this.pending.shift();
    assert.ok(next, 'a request is pending');
    next.resolve(new Response(body, { status }));
  }
  fail(message) {
    const next = this.pending.shift();
    assert.ok(next, 'a request is pending');
    next.reject(new TypeError(message));
  }
}

class FakeClipboard {
  constructor() {
    this.written = [];
    this.refusing = false;
  }
  writeText = async (text) => {
    if (this.refusing) throw new DOMException('Write permission denied.', 'NotAllowedError');
    this.written.push(text);
  };
}

const realNow = Date.now;
const consoleError = console.error;

function install({ now }) {
  const services = {
    storage: new FakeStorage(),
    network: new FakeNetwork(),
    clipboard: new FakeClipboard(),
    errors: [],
    now,
  };
  globalThis.localStorage = services.storage;
  globalThis.fetch = services.network.fetch;
  Object.defineProperty(globalThis, 'navigator', {
    value: { language: 'en-US', clipboard: services.clipboard },
    configurable: true,
    writable: true,
  });
  Date.now = () => services.now;
  console.error = (...args) => services.errors.push(args.join(' '));
  return services;
}

function uninstall() {
  Date.now = realNow;
  console.error = consoleError;
}

// The web services answer on later turns of the event loop.
const settle = () => new Promise((resolve) => setImmediate(resolve));

// --- the scenario table -----------------------------------------------------------------------

function containsSubset(got, want) {
  if (want === null || typeof want !== 'object' || Array.isArray(want)) {
    assert.deepStrictEqual(got, want);
    return;
  }
  assert.equal(typeof got, 'object');
  for (const [name, value] of Object.entries(want)) {
    assert.ok(got !== null && name in got, `missing ${name}`);
    containsSubset(got[name], value);
  }
}

// Texts too large for the table: parts, each a text, [text, times] or { numbered, times }.
function buildText(parts) {
  const build = (part) => {
    if (typeof part === 'string') return part;
    if (Array.isArray(part)) return part[0].repeat(part[1]);
    return Array.from({ length: part.times }, (_, i) => part.numbered.replaceAll('#', String(i))).join('');
  };
  return parts.map(build).join('');
}

class Session {
  constructor(scenario) {
    this.services = install({ now: scenario.now });
    if (scenario.record !== undefined) {
      this.services.storage.setItem('cambrel', JSON.stringify(table.records[scenario.record]));
    } else if (scenario.recordText !== undefined) {
      this.services.storage.setItem('cambrel', scenario.recordText);
    } else if (scenario.recordBuild !== undefined) {
      this.services.storage.setItem('cambrel', buildText(scenario.recordBuild));
    }
    if (scenario.copy !== undefined) this.copy = JSON.stringify(table.records[scenario.copy]);
    else if (scenario.copyText !== undefined) this.copy = scenario.copyText;
    this.preferCopy = scenario.preferCopy ?? false;
    this.restore = scenario.restore ?? true;
    this.updates = 0;
    this.toast = null;
    this.start();
  }

  start() {
    this.unsubscribe?.();
    this.store = core.createStore({ locale: 'en-US' });
    if (this.restore) this.store.restoreState({ copy: this.copy ?? null, preferCopy: this.preferCopy });
    this.unsubscribe = this.store.subscribe(() => {
      this.updates += 1;
    });
  }

  async run(step) {
    const { store, services } = this;
    for (const [action, arg] of Object.entries(step)) {
      switch (action) {
        case 'want': break;
        case 'keys': for (const key of arg) this.haptic = store.handleKey(key); break;
        case 'press': for (const key of arg) store.press(key); break;
        case 'setCurrencies': store.setCurrencies(arg); break;
        case 'setAdjustment': store.setAdjustment(arg[0], arg[1]); break;
        case 'restoreHistory': store.restoreHistory(store.getState().history[arg]); break;
        case 'advance': services.now += arg; break;
        case 'restart': this.start(); break;
        case 'copy':
          store.copyValueOutcome(arg).then(({ toast, haptic }) => {
            this.toast = toast;
            this.haptic = haptic;
          });
          break;
        case 'refuseClipboard': services.clipboard.refusing = arg; break;
        case 'refresh': store.refreshRates(arg); break;
        case 'respond': {
          const body = arg.document !== undefined ? JSON.stringify(table.documents[arg.document])
            : arg.bodyBuild !== undefined ? buildText(arg.bodyBuild) : arg.body;
          services.network.respond(arg.status, body);
          break;
        }
        case 'fail': services.network.fail(arg); break;
        case 'storageFull': services.storage.full = arg; break;
        case 'storageCapacity': services.storage.capacity = arg; break;
        default:
          // A declared action takes its step's text or flag (state/store_cases_test.cpp runs it alike).
          if (storeActionNames.includes(action)) store[action](arg);
          else assert.fail(`unknown step ${action}`);
      }
    }
    await settle();
    if (step.want) this.check(step.want);
  }

  check(want) {
    const state = this.store.getState();
    const { storage, network, clipboard, errors } = this.services;
    for (const [name, value] of Object.entries(want)) {
      const message = `${name}: ${JSON.stringify(value)}`;
      switch (name) {
        case 'currencies': case 'active': case 'expr': case 'fresh': case 'status': case 'lastChecked':
        case 'keypadOpen': case 'keepHistory': case 'haptics': case 'unsaved':
          assert.deepStrictEqual(state[name], value, message);
          break;
        case 'rates': containsSubset(state.rates, value); break;
        case 'history': assert.deepStrictEqual(state.history, value, message); break;
        case 'historyExprs': assert.deepStrictEqual(state.history.map((e) => e.expr), value, message); break;
        case 'historyIds': assert.deepStrictEqual(state.history.map((e) => e.id), value, message); break;
        case 'updates': assert.equal(this.updates, value, message); break;
        case 'requests': assert.equal(network.requests.length, value, message); break;
        case 'toast': assert.equal(this.toast, value, message); break;
        case 'haptic': assert.equal(this.haptic, value, message); break;
        case 'clipboard': assert.deepStrictEqual(clipboard.written, value, message); break;
        case 'consoleErrors': assert.deepStrictEqual(errors, value, message); break;
        case 'backup': assert.equal(storage.getItem('cambrel.backup'), value, message); break;
        case 'savedText': assert.equal(storage.getItem('cambrel'), value, message); break;
        case 'savedLength': assert.equal(storage.getItem('cambrel')?.length ?? null, value, message); break;
        case 'backupLength': assert.equal(storage.getItem('cambrel.backup')?.length ?? null, value, message); break;
        case 'currencyCount': assert.equal(state.currencies.length, value, message); break;
        case 'notice': assert.equal(this.store.mainScreen(this.services.now).status.notice, value, message); break;
        case 'saved': {
          const saved = JSON.parse(storage.getItem('cambrel'));
          for (const [member, wanted] of Object.entries(value)) {
            if (member !== 'state') {
              assert.deepStrictEqual(saved[member], wanted, member);
              continue;
            }
            for (const [field, fieldValue] of Object.entries(wanted)) {
              if (field === 'rates') containsSubset(saved.state.rates, fieldValue);
              else assert.deepStrictEqual(saved.state[field], fieldValue, `saved ${field}`);
            }
          }
          break;
        }
        default: assert.fail(`unknown check ${name}`);
      }
    }
    this.updates = 0;
  }
}

for (const scenario of table.scenarios) {
  test(`scenario: ${scenario.name}`, async () => {
    const session = new Session(scenario);
    try {
      let index = 0;
      for (const step of scenario.steps) {
        try {
          await session.run(step);
        } catch (error) {
          error.message = `step ${index}: ${JSON.stringify(step)}\n${error.message}`;
          throw error;
        }
        index += 1;
      }
    } finally {
      session.unsubscribe();
      uninstall();
    }
  });
}

// --- the JavaScript face ----------------------------------------------------------------------

function freshStore() {
  const services = install({ now: 1793620800000 });
  const store = core.createStore({ locale: 'en-US' });
  store.restoreState();
  return { store, services };
}

test('snapshots are frozen and keep the identity of fields an action did not set', () => {
  const { store } = freshStore();
  try {
    const before = store.getState();
    assert.equal(store.getState(), before, 'the same record gives the same snapshot');
    assert.ok(Object.isFrozen(before) && Object.isFrozen(before.currencies) && Object.isFrozen(before.rates.rates));
    assert.equal(Object.keys(before.rates.rates).length, 166);
    assert.deepStrictEqual(Object.keys(before), ['currencies', 'active', 'expr', 'fresh', 'rates', 'lastChecked',
      'status', 'keypadOpen', 'adjustments', 'history', 'keepHistory', 'haptics', 'unsaved']);
    store.press('7');
    const after = store.getState();
    assert.notEqual(after, before);
    for (const field of ['currencies', 'rates', 'adjustments', 'history']) assert.equal(after[field], before[field], field);
    store.addCurrency('CHF');
    assert.notEqual(store.getState().currencies, after.currencies);
    assert.equal(store.getState().rates, after.rates);
    // Frozen all the way down, the shared fields' members too.
    store.setAdjustment('CHF', { kind: 'fee', percent: 2 });
    store.press('+');
    store.press('1');
    store.recordHistory();
    const deep = store.getState();
    assert.equal(deep.history.length, 1);
    for (const [name, value] of [['adjustment', deep.adjustments.CHF], ['history entry', deep.history[0]],
      ['history values', deep.history[0].values], ['history', deep.history], ['adjustments', deep.adjustments]]) {
      assert.ok(Object.isFrozen(value), name);
    }
  } finally {
    uninstall();
  }
});

test('listeners get new and previous snapshots in order; one that throws does not stop the rest', () => {
  const { store } = freshStore();
  const reported = [];
  const realReport = globalThis.reportError;
  globalThis.reportError = (error) => reported.push(error.message);
  try {
    const calls = [];
    const first = store.subscribe((next, previous) => {
      calls.push(['first', next.expr, previous.expr]);
      throw new Error('listener broke');
    });
    const second = store.subscribe((next, previous) => {
      calls.push(['second', next.expr, previous.expr]);
      assert.equal(previous, before);
    });
    const before = store.getState();
    store.press('4');
    assert.deepStrictEqual(calls, [['first', '4', ''], ['second', '4', '']]);
    assert.deepStrictEqual(reported, ['listener broke']);
    assert.equal(JSON.parse(localStorage.getItem('cambrel')).state.expr, '4', 'the save still happened');
    first();
    first();
    store.press('2');
    assert.equal(calls.length, 3);
    second();
    store.press('1');
    assert.equal(calls.length, 3);
  } finally {
    globalThis.reportError = realReport;
    uninstall();
  }
});

test('a screen listener gets each new state with the main screen built for it at the time last asked', () => {
  const { store, services } = freshStore();
  try {
    const asked = services.now - 3 * 3600 * 1000;
    store.mainScreen(asked);
    const got = [];
    const stop = store.subscribeScreen((next, model) => got.push([next, model]));
    store.press('7');
    store.selectRow('EUR');
    assert.equal(got.length, 2);
    for (const [state, model] of got) assert.ok(Object.isFrozen(state) && model.rows.length === state.currencies.length);
    assert.equal(got[1][0], store.getState());
    const [, model] = got[1];
    assert.deepStrictEqual(model.rows.map((row) => row.look.active), store.getState().currencies.map((code) => code === 'EUR'));
    assert.deepStrictEqual(store.mainScreen(asked), model, 'the same model as asked for at that time');
    assert.notDeepStrictEqual(store.mainScreen(services.now).status, model.status, 'not the one of now');
    stop();
    store.press('1');
    assert.equal(got.length, 2);
  } finally {
    uninstall();
  }
});

test('refreshRates and copyValue return promises that settle after the store changed', async () => {
  const { store, services } = freshStore();
  try {
    let refreshed = false;
    const refresh = store.refreshRates().then(() => {
      refreshed = true;
    });
    await settle();
    assert.equal(store.getState().status, 'loading');
    assert.equal(services.network.requests.length, 1);
    const { url, init } = services.network.requests[0];
    assert.match(url, /^https:\/\/.*\/latest\.json$/);
    assert.equal(init.cache, 'no-cache');
    assert.equal(refreshed, false);
    await store.refreshRates(true); // settles at once: a check is running
    services.network.respond(200, JSON.stringify(table.documents.newer));
    await refresh;
    assert.equal(store.getState().status, 'idle');
    assert.equal(store.getState().rates.updatedAt, '2026-11-02T11:00:00.000Z');
    await store.refreshRates(); // throttled: settles at once
    assert.equal(services.network.requests.length, 1);

    store.handleKey('5');
    assert.equal(await store.copyValue('USD'), 'Copied 5.00 USD');
    assert.equal(await store.copyValue('XYZ'), null);
    assert.deepStrictEqual(services.clipboard.written, ['5']);
    delete globalThis.navigator.clipboard;
    assert.equal(await store.copyValue('USD'), 'Could not copy');

    // In the desktop host the copy goes through the writer the page hands over (its bridge's
    // write-only command), refusals included; a bridge the core might find by itself is never used.
    const written = [];
    let refuse = false;
    globalThis.hostBridge = { invoke: async () => assert.fail('the core called the host by itself') };
    try {
      const hosted = core.createStore({
        writeClipboard: async (text) => {
          written.push(text);
          if (refuse) throw 'The clipboard is not available';
        },
      });
      hosted.restoreState();
      hosted.handleKey('5');
      assert.equal(await hosted.copyValue('USD'), 'Copied 5.00 USD');
      refuse = true;
      assert.equal(await hosted.copyValue('USD'), 'Could not copy');
      assert.deepStrictEqual(written, ['5', '5']);
    } finally {
      delete globalThis.hostBridge;
    }
  } finally {
    uninstall();
  }
});

test('the main screen model', () => {
  const { store, services } = freshStore();
  try {
    for (const key of ['1', '2', '3', '4', '.', '5', '*', '2']) store.handleKey(key);
    store.setAdjustment('EUR', { kind: 'fee', percent: 3 });
    store.addCurrency('XYZ');
    const model = store.mainScreen(services.now);
    assert.equal(model.decimalLabel, '.');
    assert.deepStrictEqual(model.rows.map((r) => r.look.code), ['USD', 'EUR', 'GBP', 'JPY', 'XYZ']);
    assert.deepStrictEqual(model.rows[0], {
      look: {
        code: 'USD', active: true, badge: null, name: 'US Dollar', flag: 'us', canRemove: true,
        rateText: 'Market rate', rateLabel: 'USD rate: market rate',
      },
      amount: { value: '2,469.00', expression: '1,234.5 × 2', valueSize: 0 },
    });
    assert.equal(model.rows[1].look.badge, '+3% fee');
    assert.equal(model.rows[1].amount.expression, '');
    assert.equal(model.rows[4].amount.value, '—');
    assert.deepStrictEqual(model.status, {
      offline: false, loading: false, age: '3 days ago', text: 'Rates updated 3 days ago · ',
      source: 'Exchange Rate API', sourceUrl: 'https://www.exchangerate-api.com', notice: null,
    });
  } finally {
    uninstall();
  }
});

test('each main screen model is the one built afresh, with what did not change kept as the same objects', () => {
  const { store, services } = freshStore();
  try {
    // The same state's model from a store that never built one before.
    const afresh = () => {
      const other = core.createStore({ locale: 'en-US' });
      other.restoreState();
      return other.mainScreen(services.now);
    };
    let last = store.mainScreen(services.now);
    const handedOut = [[last, structuredClone(last)]];
    const steps = [
      ['type', () => ['1', '2', '3', '4', '.', '5'].forEach((key) => store.handleKey(key))],
      ['an operator', () => store.handleKey('+')],
      ['more digits', () => ['2', '0', '%'].forEach((key) => store.handleKey(key))],
      ['a long amount', () => ['*', '9', '9', '9', '9', '9', '9', '9', '9'].forEach((key) => store.handleKey(key))],
      ['another active row', () => store.setActive('JPY')],
      ['a fee', () => store.setAdjustment('EUR', { kind: 'fee', percent: 3 })],
      ['an added row', () => store.addCurrency('CHF')],
      ['another order', () => store.setCurrencies(['CHF', 'JPY', 'USD', 'EUR', 'GBP'])],
      ['a removed row', () => store.removeCurrency('GBP')],
      ['time passes', () => { services.now += 3 * 86400000; }],
      ['cleared', () => store.handleKey('clear')],
    ];
    for (const [name, step] of steps) {
      step();
      const model = store.mainScreen(services.now);
      assert.deepStrictEqual(model, afresh(), name);
      if (name === 'an operator') {
        // Only the active row's expression changed: every other row, every look and the status line
        // are kept.
        assert.notEqual(model.rows[0].amount, last.rows[0].amount);
        model.rows.forEach((row, i) => assert.equal(row.look, last.rows[i].look, `row ${i}'s look`));
        model.rows.slice(1).forEach((row, i) => assert.equal(row, last.rows[i + 1], `row ${i + 1}`));
        assert.equal(model.status, last.status);
      }
      if (name === 'another active row') {
        // Two looks changed; the others are the same objects.
        const changed = model.rows.filter((row, i) => row.look !== last.rows[i].look).map((row) => row.look.code);
        assert.deepStrictEqual(changed, ['USD', 'JPY']);
      }
      if (['an added row', 'another order', 'a removed row'].includes(name)) {
        // A row that was there before is the very row handed out before, wherever it now is.
        const before = new Map(last.rows.map((row) => [row.look.code, row]));
        const kept = model.rows.filter((row) => row === before.get(row.look.code)).map((row) => row.look.code);
        assert.deepStrictEqual(kept, model.rows.map((row) => row.look.code).filter((code) => before.has(code)), name);
      }
      last = model;
      handedOut.push([model, structuredClone(model)]);
    }
    assert.equal(store.mainScreen(services.now), last, 'asked again, the same model');
    // Later models never change one handed out before.
    for (const [model, copy] of handedOut) assert.deepStrictEqual(model, copy);
  } finally {
    uninstall();
  }
});

test('a rates source holding the separator the model crossing uses still reaches the status line as it is', async () => {
  const { store, services } = freshStore();
  try {
    store.mainScreen(services.now);
    const refresh = store.refreshRates();
    await settle();
    const source = 'Bank\u001fof\u001e"Somewhere"';
    services.network.respond(200, JSON.stringify({ ...table.documents.newer, source }));
    await refresh;
    store.handleKey('5');
    const model = store.mainScreen(services.now);
    assert.equal(model.status.source, source);
    assert.equal(model.rows[0].amount.value, '5.00');
    store.handleKey('6');
    assert.equal(store.mainScreen(services.now).status.source, source);
  } finally {
    uninstall();
  }
});

test('every saved record reaches the save listener and the storage as one text, whatever the storage does', () => {
  const services = install({ now: 1793620800000 });
  try {
    // A record this program cannot read goes aside first, through the same storage.
    services.storage.setItem('cambrel', '{"state":');
    const store = core.createStore({ locale: 'en-US' });
    store.restoreState();
    const heard = [];
    store.watchSaves((text) => heard.push(text));
    const steps = [
      () => ['1', '2', '3', '+', '4', '5'].forEach((key) => store.handleKey(key)),
      () => store.setAdjustment('EUR', { kind: 'fee', percent: 3 }),
      () => { services.now += 4000; store.recordHistory(); },
      () => { services.storage.full = true; store.handleKey('6'); },
      () => store.handleKey('7'),
      () => { services.storage.full = false; store.handleKey('back'); },
      () => store.addCurrency('CHF'),
      () => ['clear', '9', '.', '5'].forEach((key) => store.handleKey(key)),
    ];
    for (const [i, step] of steps.entries()) {
      const before = heard.length;
      step();
      assert.ok(heard.length > before, `step ${i} saved`);
      const text = heard.at(-1);
      assert.equal(JSON.parse(text).state.expr, store.getState().expr, `step ${i}`);
      if (!services.storage.full) assert.equal(services.storage.getItem('cambrel'), text, `step ${i}`);
      assert.equal(store.savedRecord(), services.storage.getItem('cambrel'), `step ${i}: the record as storage holds it`);
      // Read back, the text gives the same state.
      const other = core.createStore({ locale: 'en-US' });
      other.restoreState({ copy: text, preferCopy: true });
      for (const name of ['currencies', 'active', 'expr', 'rates', 'adjustments', 'history']) {
        assert.deepStrictEqual(other.getState()[name], store.getState()[name], `step ${i}: ${name}`);
      }
    }
    assert.equal(services.storage.getItem('cambrel.backup'), '{"state":');
  } finally {
    uninstall();
  }
});

test('history groups hold the snapshot entries themselves', () => {
  const { store, services } = freshStore();
  try {
    for (const key of ['2', '+', '2', '=']) store.handleKey(key);
    services.now += 60000;
    for (const key of ['3', '+', '3', '=']) store.handleKey(key);
    const groups = store.historyGroups(services.now);
    assert.equal(groups.length, 1);
    assert.equal(groups[0].label, 'Today');
    assert.equal(groups[0].entries[0], store.getState().history[0]);
    assert.equal(groups[0].entries[1], store.getState().history[1]);
  } finally {
    uninstall();
  }
});

test('arguments of the wrong form are refused without an update', () => {
  const { store } = freshStore();
  try {
    let updates = 0;
    store.subscribe(() => {
      updates += 1;
    });
    store.setCurrencies('USD');
    store.setCurrencies(['USD', 5]);
    store.setAdjustment('EUR', { kind: 'bonus' });
    store.setAdjustment('EUR', 'fee');
    store.restoreHistory({ active: 'EUR' });
    store.restoreHistory(null);
    assert.throws(() => store.press(7));
    assert.equal(store.mainScreen(NaN).rows.length, 4);
    assert.deepStrictEqual(store.historyGroups(Infinity), []);
    assert.equal(updates, 0);
    assert.equal(store.hasOperator('-5'), false);
    assert.equal(store.hasOperator('5-3'), true);
    assert.equal(store.currentResult(), '0');
  } finally {
    uninstall();
  }
});

test('without any storage the store works in memory and warns at each update', () => {
  const { store } = freshStore();
  const warn = console.warn;
  const warnings = [];
  console.warn = (...args) => warnings.push(args.join(' '));
  delete globalThis.localStorage;
  try {
    store.press('7');
    store.press('+');
    assert.equal(store.getState().expr, '7+');
    assert.deepStrictEqual(warnings, [
      "Unable to update item 'cambrel': the storage is unavailable",
      "Unable to update item 'cambrel': the storage is unavailable",
    ]);
  } finally {
    console.warn = warn;
    uninstall();
  }
});
