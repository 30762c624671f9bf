// Past days through createStore(): the scenario table the native suite runs
// (tests/cases/past_days.json), with localStorage and fetch stood in by a relay folder in memory, in
// the full module and in the shipped one, whose code for them is a second part read when first asked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createShippedCore, loadCore } from '../node.mjs';
import { loadCases } from './cases.mjs';
import { FakeStorage } from './fake_storage.mjs';

const full = await loadCore();
const table = loadCases('past_days.json');
const origin = 'https://rates.cambrel.app/';
const realNow = Date.now;

class Session {
  constructor(core = full) {
    this.core = core;
    this.storage = new FakeStorage();
    this.storage.setItem('cambrel', JSON.stringify(table.record));
    this.offline = false;
    this.requests = [];
    globalThis.localStorage = this.storage;
    globalThis.fetch = async (url) => {
      const path = String(url).startsWith(origin) ? String(url).slice(origin.length) : String(url);
      this.requests.push(path);
      if (this.offline) throw new TypeError('Load failed');
      const file = table.files[path];
      return file === undefined ? new Response('', { status: 404 }) : new Response(JSON.stringify(file), { status: 200 });
    };
    const clipboard = { writeText: async () => {} };
    Object.defineProperty(globalThis, 'navigator', { value: { language: 'en-US', clipboard }, configurable: true, writable: true });
    this.now = table.now;
    Date.now = () => this.now;
    this.start();
  }

  start() {
    this.store = this.core.createStore({ locale: 'en-US' });
    this.store.restoreState();
  }

  async run(step) {
    this.requests = [];
    if (step.restart) this.start();
    if (step.offline !== undefined) this.offline = step.offline;
    if (step.advance !== undefined) this.now += step.advance;
    if (step.today) this.store.showToday();
    if (step.record) {
      for (const key of step.record) this.store.press(key);
      this.store.recordHistory();
    }
    if (step.copy) {
      // A calculation typed, so that the copy records it.
      this.store.press('+');
      this.store.press('0');
      this.toast = await this.store.copyValue(step.copy);
    }
    if (step.chart) await this.store.openChart(...step.chart);
    if (step.show !== undefined) this.failure = await this.store.showDay(step.show);
  }

  check(want, where) {
    const { store } = this;
    if ('failure' in want) assert.equal(this.failure, want.failure, where);
    if ('toast' in want) assert.equal(this.toast, want.toast, where);
    if ('chip' in want) assert.equal(store.pastDayChip()?.text ?? null, want.chip, where);
    if ('rows' in want) {
      const rows = Object.fromEntries(store.mainScreen(this.now).rows.map((row) => [row.look.code, row.amount.value]));
      assert.deepEqual(rows, want.rows, where);
    }
    if ('chart' in want) {
      const chart = store.chart();
      const got = {
        ...chart,
        texts: chart.xs.map((_, i) => store.chartPoint(i).text),
        xTicksLabels: chart.xTicks.map((t) => t.label),
        yTicksLabels: chart.yTicks.map((t) => t.label),
        linesLabels: chart.lines.map((t) => t.label),
      };
      for (const [name, value] of Object.entries(want.chart)) assert.deepEqual(got[name], value, `${where} ${name}`);
    }
    if ('requests' in want) assert.deepEqual(this.requests, want.requests, where);
    if ('historyDay' in want) {
      const head = store.getState().history[0];
      assert.ok(head, where);
      const day = store.historyDay(head.at, this.now);
      if (want.historyDay === null) assert.equal(day, null, where);
      else for (const [name, value] of Object.entries(want.historyDay)) assert.equal(day?.[name], value, `${where} ${name}`);
    }
  }
}

test('past days: the case table', async () => {
  try {
    for (const [name, core] of [['full', full], ['shipped', await createShippedCore()]]) {
      for (const scenario of table.scenarios) {
        const session = new Session(core);
        for (const [index, step] of scenario.steps.entries()) {
          await session.run(step);
          if (step.want) session.check(step.want, `${name}: ${scenario.name}, step ${index}`);
        }
      }
    }
  } finally {
    Date.now = realNow;
  }
});

test('the shipped module reads the code for past days and charts once, when a day or a chart is first asked for', async () => {
  try {
    let reads = 0;
    const session = new Session(await createShippedCore({ deferredRead: () => reads++ }));
    const { store } = session;
    for (const key of ['1', '2', '+', '3', '%']) store.press(key);
    store.recordHistory();
    store.mainScreen(session.now);
    store.dayPicker(session.now);
    store.historyGroups(session.now);
    store.historyDay(store.getState().history[0].at, session.now);
    assert.equal(store.pastDayChip(), null);
    assert.equal(store.chart().loading, false);
    assert.equal(reads, 0);
    // The chart says it is loading at once, as in the full module, while its code is still being read.
    const opened = store.openChart('EUR', 'USD', '1y');
    assert.deepEqual(store.chart(), (() => {
      const other = new Session();
      other.store.openChart('EUR', 'USD', '1y');
      return other.store.chart();
    })());
    assert.equal(store.chart().loading, true);
    await opened;
    assert.equal(store.chart().loading, false);
    assert.equal(await store.showDay('2026-03-13'), null);
    assert.equal(reads, 1);
    assert.ok(store.pastDayChip());
  } finally {
    Date.now = realNow;
  }
});

test('the way back to today asked while the code for past days is read wins over the day asked before it', async () => {
  try {
    const session = new Session(await createShippedCore());
    const { store } = session;
    let settled = false;
    store.showDay('2026-03-13').then(() => (settled = true));
    store.showToday();
    // The chart's load waits for the same read, after the day's.
    await store.openChart('EUR', 'USD', '1y');
    await new Promise((resolve) => setTimeout(resolve, 20));
    assert.equal(store.pastDayChip(), null);
    assert.equal(settled, false);
    assert.equal(await store.showDay('2026-03-13'), null);
    assert.ok(store.pastDayChip());
  } finally {
    Date.now = realNow;
  }
});

test('the saved record stays as it was: the past day and the entries\' days are kept under their own keys', async () => {
  try {
    const session = new Session();
    await session.run({ show: '2026-03-13' });
    await session.run({ record: ['+', '1'] });
    const record = JSON.parse(session.storage.getItem('cambrel'));
    assert.deepEqual(Object.keys(record.state), ['currencies', 'active', 'expr', 'rates', 'lastChecked', 'keypadOpen', 'adjustments', 'history', 'keepHistory', 'haptics']);
    assert.deepEqual(Object.keys(record.state.history[0]), ['id', 'at', 'active', 'expr', 'values']);
    // The entry's values are those of the day shown.
    assert.equal(record.state.history[0].values.USD, '92.93');
    assert.deepEqual(JSON.parse(session.storage.getItem('cambrel.historyDays')), { [record.state.history[0].at]: '2026-03-13' });
    assert.equal(JSON.parse(session.storage.getItem('cambrel.pastDays')).days[0][0], '2026-03-13');
  } finally {
    Date.now = realNow;
  }
});
