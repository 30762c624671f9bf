// Past days through createStore(): the scenario table the native suite runs
// (tests/cases/past_days.json), with localStorage and fetch stood in by a relay folder in memory.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../node.mjs';
import { loadCases } from './cases.mjs';
import { FakeStorage } from './fake_storage.mjs';

const core = await loadCore();
const table = loadCases('past_days.json');
const origin = 'https://rates.cambrel.app/';
const realNow = Date.now;

class Session {
  constructor() {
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
    this.store = core.createStore({ locale: 'en-US' });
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
    for (const scenario of table.scenarios) {
      const session = new Session();
      for (const [index, step] of scenario.steps.entries()) {
        await session.run(step);
        if (step.want) session.check(step.want, `${scenario.name}, step ${index}`);
      }
    }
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
