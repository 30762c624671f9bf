// The generated types (web/view-models.d.ts) against the values the WebAssembly module really hands
// the page: every member a type declares is there with a value of its type, nothing else is there,
// and every type of the file is met by at least one live value. A binding that stops writing a value
// from its fields visitor, or writes it differently, fails here even though the type checker is happy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { loadCore } from '../node.mjs';
import { loadCases } from './cases.mjs';
import { FakeStorage } from './fake_storage.mjs';

const core = await loadCore();

// The file's own regular form: `export type N = { [readonly ]member[?]: T; … };`, `export type N = T;`
// or a union of shapes.
function readTypes(text) {
  const types = new Map();
  const external = new Set();
  let current = null;
  let shapes = null;
  for (const line of text.split('\n')) {
    let m;
    if ((m = line.match(/^import type \{ (.+) \} from/))) {
      for (const name of m[1].split(', ')) external.add(name);
    } else if ((m = line.match(/^export type (\w+) = \{$/))) {
      current = { members: new Map() };
      types.set(m[1], current);
    } else if (line === '};') {
      current = null;
    } else if ((m = line.match(/^export type (\w+) =$/))) {
      // A union of shapes, one `  | { member: T; … }` line each, written as an alias of its shapes.
      shapes = { name: m[1], count: 0 };
      types.set(m[1], { alias: '' });
    } else if (shapes && (m = line.match(/^ {2}\| \{ (.+) \}(;?)$/))) {
      const name = `${shapes.name}#${shapes.count++}`;
      const members = new Map();
      for (const part of m[1].split('; ')) {
        const [, member, optional, type] = part.match(/^(?:readonly )?(\w+)(\??): (.+)$/);
        members.set(member, { optional: optional === '?', type });
      }
      types.set(name, { members });
      const union = types.get(shapes.name);
      union.alias = union.alias ? `${union.alias} | ${name}` : name;
      if (m[2]) shapes = null;
    } else if ((m = line.match(/^export type (\w+) = (.+);$/))) {
      types.set(m[1], { alias: m[2] });
    } else if (current && (m = line.match(/^ {2}(?:readonly )?(\w+)(\??): (.+);$/))) {
      current.members.set(m[1], { optional: m[2] === '?', type: m[3] });
    }
  }
  return { types, external };
}

const { types, external } = readTypes(readFileSync(new URL('../view-models.d.ts', import.meta.url), 'utf8'));
const met = new Set();

// Splits at `sep` outside brackets: "A | (B | C)[]" gives "A" and "(B | C)[]".
function splitTop(type, sep) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < type.length; i++) {
    if ('<(['.includes(type[i])) depth++;
    else if ('>)]'.includes(type[i])) depth--;
    else if (depth === 0 && type.startsWith(sep, i)) {
      parts.push(type.slice(start, i));
      start = i + sep.length;
    }
  }
  parts.push(type.slice(start));
  return parts.map((p) => p.trim());
}

// What is wrong with `value` as a `type`, or null.
function problem(value, type, path) {
  const alternatives = splitTop(type, ' | ');
  if (alternatives.length > 1) {
    const found = alternatives.map((a) => problem(value, a, path));
    return found.includes(null) ? null : found.join('; or ');
  }
  if (type.startsWith('readonly ')) return problem(value, type.slice('readonly '.length), path);
  const what = `${path}: ${JSON.stringify(value)} is not ${type}`;
  if (type === 'null') return value === null ? null : what;
  if (['string', 'number', 'boolean'].includes(type)) return typeof value === type ? null : what;
  if (type.startsWith("'")) return value === type.slice(1, -1) ? null : what;
  if (type === 'true') return value === true ? null : what;
  if (type.endsWith('[]')) {
    if (!Array.isArray(value)) return what;
    const item = type.slice(0, -2).replace(/^\((.*)\)$/, '$1');
    for (let i = 0; i < value.length; i++) {
      const found = problem(value[i], item, `${path}[${i}]`);
      if (found) return found;
    }
    return null;
  }
  let m;
  if ((m = type.match(/^Readonly<(.+)>$/))) return problem(value, m[1], path);
  if ((m = type.match(/^Record<string, (.+)>$/))) {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return what;
    for (const [key, member] of Object.entries(value)) {
      const found = problem(member, m[1], `${path}.${key}`);
      if (found) return found;
    }
    return null;
  }
  if (external.has(type)) return value !== null && typeof value === 'object' ? null : what;
  const declared = types.get(type);
  if (!declared) return `${path}: no type ${type} in view-models.d.ts`;
  met.add(type);
  if (declared.alias) return problem(value, declared.alias, path);
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return what;
  for (const [name, member] of declared.members) {
    if (!(name in value)) {
      if (member.optional) continue;
      return `${path}.${name} is missing (${type})`;
    }
    const found = problem(value[name], member.type, `${path}.${name}`);
    if (found) return found;
  }
  const extra = Object.keys(value).filter((name) => !declared.members.has(name));
  return extra.length ? `${path} has ${extra.join(', ')}, which ${type} does not declare` : null;
}

function expectType(value, type, path) {
  assert.equal(problem(value, type, path), null);
}

function store() {
  globalThis.localStorage = new FakeStorage();
  globalThis.fetch = () => new Promise(() => {});
  Object.defineProperty(globalThis, 'navigator', { value: { language: 'en-US' }, configurable: true, writable: true });
  const s = core.createStore({ locale: 'en-US' });
  s.restoreState();
  // A flag and none (XDR), a fee, an own rate, an active calculation and a history entry.
  s.setCurrencies(['USD', 'EUR', 'GBP', 'XDR']);
  s.setAdjustment('EUR', { kind: 'fee', percent: 3 });
  s.setAdjustment('GBP', { kind: 'rate', per: 'EUR', value: 1.15, flipped: true });
  for (const key of ['1', '2', '+', '3']) s.press(key);
  s.recordHistory();
  return s;
}

// A day shown, an entry recorded at its rates and a chart with a fee's line, over the relay's files
// of the past days' cases.
async function expectPastDays() {
  const past = loadCases('past_days.json');
  globalThis.localStorage = new FakeStorage();
  globalThis.localStorage.setItem('cambrel', JSON.stringify(past.record));
  const relay = 'https://rates.cambrel.app/';
  globalThis.fetch = async (url) => {
    const file = past.files[String(url).replace(relay, '')];
    return file === undefined ? new Response('', { status: 404 }) : new Response(JSON.stringify(file), { status: 200 });
  };
  const realNow = Date.now;
  Date.now = () => past.now;
  try {
    const s = core.createStore({ locale: 'en-US' });
    s.restoreState();
    expectType(s.dayPicker(past.now), 'DayPicker', 'dayPicker()');
    assert.equal(await s.showDay('2026-03-13'), null);
    expectType(s.pastDayChip(), 'PastDayChip', 'pastDayChip()');
    for (const key of ['+', '1']) s.press(key);
    s.recordHistory();
    expectType(s.historyDay(s.getState().history[0].at, past.now), 'HistoryDay', 'historyDay()');
    await s.openChart('GBP', 'EUR', '1m');
    expectType(s.chart(), 'ChartModel', 'chart()');
    expectType(s.chartPoint(0), 'ChartPoint', 'chartPoint()');
  } finally {
    Date.now = realNow;
  }
}

test('every value the core hands the page is of its generated type, and every type is met', async () => {
  const s = store();
  const now = Date.now();
  expectType(s.mainScreen(now), 'MainScreenModel', 'mainScreen()');
  expectType(s.mainScreenTexts(), 'MainScreenTexts', 'mainScreenTexts()');
  expectType(s.keypadKeys(), 'KeypadKey[]', 'keypadKeys()');
  for (const query of ['', 'eur', 'no such currency']) expectType(s.pickerSections(query), 'PickerSection[]', `pickerSections(${query})`);
  expectType(s.settingsSheet(now), 'SettingsModel', 'settingsSheet()');
  expectType(s.historySheet(now), 'HistorySheetModel', 'historySheet()');
  expectType(s.getState(), 'AppState', 'getState()');
  for (const token of core.tokenize('(1+2)*3%')) expectType(token.type, 'TokenType', 'tokenize()');
  expectType(s.getState().rates, 'RatesDocument', 'getState().rates');
  expectType(s.getState().history, 'HistoryEntry[]', 'getState().history');
  expectType(core.builtInRates(), 'RatesDocument', 'builtInRates()');
  expectType(await s.copyValueOutcome('USD'), 'CopyOutcome', 'copyValueOutcome()');
  for (const code of ['EUR', 'GBP', 'USD']) {
    const form = s.openRateEditor(code);
    expectType(form.view(), 'RateEditorView', `${code} editor`);
    form.setMode('fee');
    form.setFeeText('x');
    expectType(form.view(), 'RateEditorView', `${code} editor, bad fee`);
    form.setFeeText('2');
    expectType(form.view(), 'RateEditorView', `${code} editor, fee`);
    form.setMode('rate');
    expectType(form.view(), 'RateEditorView', `${code} editor, own rate`);
    form.close();
  }
  await expectPastDays();
  const unmet = [...types.keys()].filter((name) => !met.has(name));
  assert.deepEqual(unmet, [], 'types no live value was checked against');
});

test('the check itself refuses a missing, an extra and a mistyped member', () => {
  const row = (changes) => ({ code: 'USD', name: 'US Dollar', flag: null, listed: true, disabled: false, ...changes });
  assert.equal(problem(row({}), 'PickerRow', 'row'), null);
  assert.match(problem(row({ flag: 3 }), 'PickerRow', 'row'), /row\.flag: 3 is not string/);
  const missing = row({});
  delete missing.disabled;
  assert.match(problem(missing, 'PickerRow', 'row'), /row\.disabled is missing/);
  assert.match(problem(row({ extra: 1 }), 'PickerRow', 'row'), /does not declare/);
  assert.match(problem({ title: 'x', rows: [row({ listed: 'yes' })] }, 'PickerSection', 's'), /s\.rows\[0\]\.listed/);
  assert.equal(problem({ base: 'USD', updatedAt: '', rates: { EUR: 1 } }, 'RatesDocument', 'd'), null, 'source may be left out');
  assert.match(problem({ base: 'USD', updatedAt: '', rates: { EUR: '1' } }, 'RatesDocument', 'd'), /d\.rates\.EUR/);
});
