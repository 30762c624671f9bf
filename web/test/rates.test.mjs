// The WebAssembly rates, catalogue, adjustments and formatting (Intl backend) against the shared case
// tables the native suite reads with ICU: both builds must give the same texts. Where a CLDR release
// changes a text, the table holds one per release ({"42": …, "48": …}) and says why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCases } from './cases.mjs';

// Ages are elapsed time: a zone with clock changes (the native suite runs in the same) must not matter.
process.env.TZ = 'America/New_York';
const { loadCore } = await import('../node.mjs');
const core = await loadCore();
const rates = loadCases('rates.json');
const catalogue = loadCases('catalogue.json');
const adjustments = loadCases('adjustments.json');
const formatting = loadCases('formatting.json');

const cldr = process.versions.cldr.split('.')[0];
const builtIn = core.builtInRates().rates;

function expectation(want) {
  if (want === null || typeof want !== 'object' || !('42' in want)) return want;
  assert.ok(cldr in want, `no expectation for CLDR ${cldr}`);
  return want[cldr];
}

function inLocale(tag, fn) {
  core.setLocale(tag);
  try {
    fn();
  } finally {
    core.setLocale('en');
  }
}

// Tables write the values JSON has no number for as texts.
const numberOf = (v) => (typeof v === 'number' ? v : Number(v));

test('builtInRates: 166 codes, USD first, then alphabetical', () => {
  const doc = core.builtInRates();
  const want = rates.builtInRates;
  assert.equal(core.builtInRates(), doc, 'one object for every caller');
  assert.ok(Object.isFrozen(doc) && Object.isFrozen(doc.rates));
  assert.equal(doc.base, 'USD');
  assert.equal(doc.updatedAt, want.updatedAt);
  assert.equal(doc.source, want.source);
  assert.match(doc.sourceUrl, /^https:\/\//);
  const codes = Object.keys(doc.rates);
  assert.equal(codes.length, want.count);
  assert.deepEqual([codes[0], codes[1], codes.at(-1)], [want.first, want.second, want.last]);
  assert.deepEqual(codes.slice(1), [...codes.slice(1)].sort());
  for (const [code, rate] of Object.entries(want.rates)) assert.equal(doc.rates[code], rate, code);
  assert.equal(core.isValidRates(doc), true);
});

test('isValidRates', () => {
  for (const c of rates.isValidRates) assert.equal(core.isValidRates(c.doc), c.want, JSON.stringify(c.doc));
  assert.equal(core.isValidRates(undefined), false);
  assert.equal(core.isValidRates({ base: 'USD', updatedAt: 'x', rates: { USD: 1, EUR: NaN } }), false);
  assert.equal(core.isValidRates({ base: 'USD', updatedAt: 'x', rates: { USD: 1, EUR: Infinity } }), false);
});

test('convert and toStoredAmount', () => {
  core.setLocale('en');
  for (const c of rates.convert) {
    const got = core.convert(c.amount, c.from, c.to, builtIn);
    assert.equal(got, c.want, JSON.stringify(c));
    if (got !== null) assert.equal(core.toStoredAmount(got, c.to), c.stored, JSON.stringify(c));
  }
  for (const c of rates.convertWithTable) assert.equal(core.convert(c.amount, c.from, c.to, c.rates), c.want, JSON.stringify(c));
  for (const c of rates.toStoredAmount) assert.equal(core.toStoredAmount(c.amount, c.code), c.want, JSON.stringify(c));
  assert.equal(core.convert('not a number', 'EUR', 'USD', builtIn), null);
});

test('fractionDigits', () => {
  for (const c of rates.fractionDigits) assert.equal(core.fractionDigits(c.code), c.want, c.code);
  const special = expectation(rates.fractionDigitsOfBuiltIn);
  for (const code of Object.keys(builtIn)) {
    const digits = ['0', '3', '4'].find((d) => special[d].includes(code)) ?? '2';
    assert.equal(core.fractionDigits(code), Number(digits), code);
  }
});

test('selectableCurrencies, popular section, names and flags', () => {
  const want = catalogue.selectableOfBuiltIn;
  const list = core.selectableCurrencies(builtIn);
  assert.equal(list.length, want.count);
  assert.equal(list[0].code, want.first);
  assert.equal(list.at(-1).code, want.last);
  for (const code of want.absent) assert.ok(!list.some((e) => e.code === code), code);
  for (const [code, name] of Object.entries(want.names)) assert.equal(list.find((e) => e.code === code)?.name, name, code);
  for (const c of catalogue.selectableOfTable) {
    assert.deepEqual(core.selectableCurrencies(c.rates), c.want.map(([code, name]) => ({ code, name })));
  }
  for (const c of catalogue.popular) {
    const codes = new Set(core.selectableCurrencies(c.rates ?? builtIn).map((e) => e.code));
    const popular = catalogue.popular[0].want.filter((code) => codes.has(code));
    assert.deepEqual(popular, c.want);
  }
  for (const c of catalogue.currencyName) assert.equal(core.currencyName(c.code), c.want, c.code);
  for (const c of catalogue.flagFor) assert.equal(core.flagFor(c.code), c.want, c.code);
});

test('selectable names agree with the native build for every code', () => {
  const names = loadCases('catalogue.json').selectableOfBuiltIn.names;
  for (const entry of core.selectableCurrencies(builtIn)) {
    assert.ok(entry.name.length > 0, entry.code);
    if (entry.code in names) assert.equal(entry.name, names[entry.code]);
  }
});

test('localCurrency and defaultCurrencies', () => {
  for (const c of catalogue.localCurrency) assert.equal(core.localCurrency(builtIn, c.tag), c.want, JSON.stringify(c));
  for (const c of catalogue.localCurrencyOfTable) assert.equal(core.localCurrency(c.rates, c.tag), c.want, JSON.stringify(c));
  for (const c of catalogue.defaultCurrencies) assert.deepEqual(core.defaultCurrencies(builtIn, c.tag), c.want, c.tag);
  inLocale('ja', () => assert.equal(core.defaultCurrencies(builtIn)[0], 'JPY'));
});

test('effectiveRates and adjustmentBadge', () => {
  for (const c of adjustments.effectiveRates) {
    const market = c.market ?? builtIn;
    const got = core.effectiveRates(market, c.adjustments);
    assert.deepEqual(Object.keys(got), Object.keys(market), c.name);
    if (c.sameAsMarket) assert.deepEqual(got, { ...market }, c.name);
    for (const [code, rate] of Object.entries(c.rates ?? {})) assert.equal(got[code], rate, `${c.name}: ${code}`);
    for (const k of c.convert ?? []) {
      const value = core.convert(k.amount, k.from, k.to, got);
      assert.equal(value, k.want, c.name);
      if (k.stored !== undefined) assert.equal(core.toStoredAmount(value, k.to), k.stored, c.name);
    }
  }
  assert.equal(builtIn.EUR, 0.895588, 'the market table is left alone');
  for (const c of adjustments.adjustmentBadge) assert.equal(core.adjustmentBadge(c.in), c.want, JSON.stringify(c.in));
  assert.equal(core.adjustmentBadge(undefined), null);
  assert.equal(core.adjustmentBadge({ kind: 'tip', percent: 3 }), null);
});

test('formatAmount, formatExpression, localeSeparators and formatRate in every locale of the tables', () => {
  for (const c of formatting.formatAmount) {
    inLocale(c.locale, () => assert.equal(core.formatAmount(c.amount, c.code), expectation(c.want), JSON.stringify(c)));
  }
  for (const c of formatting.formatConverted) {
    inLocale(c.locale, () => assert.equal(core.formatAmount(core.convert(c.amount, c.from, c.to, builtIn), c.to), c.want, JSON.stringify(c)));
  }
  for (const c of formatting.localeSeparators) {
    inLocale(c.locale, () => assert.equal(core.localeSeparators(), expectation(c.want), JSON.stringify(c)));
  }
  for (const c of formatting.formatExpression) {
    inLocale(c.locale, () => assert.equal(core.formatExpression(c.expr), expectation(c.want), JSON.stringify(c)));
  }
  for (const c of formatting.formatRate) {
    inLocale(c.locale, () => assert.equal(core.formatRate(c.x), expectation(c.want), JSON.stringify(c)));
  }
});

test('RowAmounts gives each row what convert and formatAmount give, and a dash where they give none', () => {
  const codes = ['USD', 'EUR', 'JPY', 'KWD', 'XYZ', 'INR'];
  const rows = new core.RowAmounts(codes, builtIn);
  try {
    for (const locale of ['en', 'de', 'hi-IN-u-nu-deva']) {
      inLocale(locale, () => {
        for (const [typed, active] of [['1234.5', 'USD'], ['0.75', 'EUR'], ['98765432.1', 'XYZ'], ['-3', 'KWD']]) {
          const want = codes.map((code) => {
            const value = code === active ? typed : core.convert(typed, active, code, builtIn);
            return value === null ? '\u2014' : core.formatAmount(value, code);
          });
          assert.deepEqual(rows.amounts(typed, active), want, `${locale} ${typed} ${active}`);
        }
        assert.deepEqual(rows.amounts('not a number', 'USD'), codes.map(() => '\u2014'));
      });
    }
  } finally {
    rows.delete();
  }
});

test('relativeAge is English and counts whole minutes, hours and days', () => {
  for (const c of formatting.relativeAge) assert.equal(core.relativeAge(c.at, c.nowMs), c.want, JSON.stringify(c));
  inLocale('de', () => assert.equal(core.relativeAge('2026-10-31T00:02:31.000Z', 1793404951000 + 5 * 60000), '5 minutes ago'));
});

test('parseTypedNumber, toSixSignificant', () => {
  for (const c of formatting.parseTypedNumber) assert.equal(core.parseTypedNumber(c.in), numberOf(c.want), JSON.stringify(c));
  for (const c of formatting.toSixSignificant) {
    const got = core.toSixSignificant(numberOf(c.in));
    assert.equal(got, c.want, JSON.stringify(c));
    if (got !== '') assert.equal(core.toSixSignificant(core.parseTypedNumber(got)), got);
  }
});
