// The Intl locale service against the table the native ICU backend reads, under the table's time zone
// (set before the first date is formatted), with its days of 23 and 25 hours.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { loadCases } from './cases.mjs';

const cases = loadCases('locale.json');
process.env.TZ = cases.timeZone;
const { loadCore } = await import('../node.mjs');
const core = await loadCore();
const cldr = process.versions.cldr.split('.')[0];

function expectation(want) {
  if (want === null || typeof want !== 'object' || !('42' in want)) return want;
  assert.ok(cldr in want, `no expectation for CLDR ${cldr}`);
  return want[cldr];
}

test('dates and times in the user locale and zone', () => {
  for (const c of cases.formatDate) {
    core.setLocale(c.locale);
    const got = c.fields === 'time' ? core.localeFormatTime(c.ms) : core.localeFormatDate(c.ms, c.fields);
    assert.equal(got, expectation(c.want), JSON.stringify(c));
  }
});

test('local days of 23 and 25 hours', () => {
  core.setLocale('en');
  for (const c of cases.localDay) {
    const day = core.localeDay(c.ms);
    assert.deepEqual(day, c.want, JSON.stringify(c));
    if (c.hours !== undefined) {
      const next = core.localeDay(day.midnightMs + c.hours * 3600000);
      assert.equal(next.day, day.day + 1);
      assert.equal(next.midnightMs - day.midnightMs, c.hours * 3600000);
    }
  }
});

test('relative time is English with numeric "auto"', () => {
  core.setLocale('fr');
  for (const c of cases.relativeTime) assert.equal(core.localeRelativeTime(c.count, c.unit), c.want, JSON.stringify(c));
});

test('likely region and currency digits', () => {
  core.setLocale('de');
  for (const c of cases.likelyRegion) {
    const got = core.localeLikelyRegion(c.tag);
    if (c.fails) assert.ok(got.error !== undefined, JSON.stringify(c));
    else assert.deepEqual(got, { region: c.want }, JSON.stringify(c));
  }
  for (const c of cases.currencyDigits) assert.equal(core.localeCurrencyDigits(c.code), c.want, JSON.stringify(c));
});

test('exact decimals keep every digit', () => {
  core.setLocale('en');
  const digits = '9'.repeat(60);
  const grouped = digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  assert.equal(core.formatExpression(digits), grouped);
  assert.equal(core.formatAmount(`${digits}.12345678`, 'USD'), `${grouped}.12`);
});

// Every length of integer part up to 40 digits, both signs, every number of places up to `maxFraction`.
function generatedNumerals(maxFraction) {
  const out = [];
  for (let length = 1; length <= 40; ++length) {
    let integer = '';
    for (let i = 0; i < length; ++i) integer += String.fromCharCode(49 + ((i * 7 + length) % 9));
    for (let places = 0; places <= maxFraction; ++places) {
      let numeral = (length + places) % 2 === 0 ? `-${integer}` : integer;
      if (places > 0) numeral += `.${'0'.repeat(places - 1)}7`;
      out.push(numeral);
    }
  }
  return out;
}

test('written decimals are Intl\'s own', () => {
  const table = cases.writtenDecimals;
  try {
    for (const tag of table.locales) {
      core.setLocale(tag);
      for (const [min, max] of table.pairs) {
        const intl = new Intl.NumberFormat(tag, { minimumFractionDigits: min, maximumFractionDigits: max, roundingMode: 'halfExpand' });
        assert.ok(core.localeWritesDecimals(min, max), `${tag} ${min},${max}: the symbols do not reproduce Intl's text`);
        for (const numeral of [...generatedNumerals(max), ...table.numerals]) {
          assert.equal(core.localeFormatDecimal(numeral, min, max), intl.format(numeral), `${tag} ${min},${max} ${numeral}`);
        }
      }
    }
  } finally {
    core.setLocale('en');
  }
});

test('without a locale the module follows the process language (LANG)', () => {
  const script = `
    const { loadCore } = await import(${JSON.stringify(new URL('../node.mjs', import.meta.url).href)});
    const core = await loadCore();
    process.stdout.write(JSON.stringify([core.languageTag(), core.formatAmount('1234.5', 'EUR'), core.defaultCurrencies(core.builtInRates().rates)]));`;
  const env = { ...process.env, LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8' };
  const run = spawnSync(process.execPath, ['--disallow-code-generation-from-strings', '--input-type=module', '-e', script], { env, encoding: 'utf8', timeout: 30000 });
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(JSON.parse(run.stdout), ['de-DE', '1.234,50', ['EUR', 'USD', 'GBP', 'JPY']]);
});
