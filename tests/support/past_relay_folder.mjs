// A folder of the relay's files for the benchmark and the screenshots of past days: the days of the
// past days' case table (tests/cases/past_days.json), today's latest.json, and series long enough to
// draw: daily rates of last year and this one, weekly rates since 1999, all a steady walk.
//   await writePastRelayFolder(root)  -> the case table
import { mkdir, writeFile } from "node:fs/promises";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = join(dirname(fileURLToPath(import.meta.url)), "../..");
const dayMs = 86400000;
const walk = (start, count, seed) => {
  let value = start;
  return Array.from({ length: count }, (_, i) => {
    value *= 1 + Math.sin(i * 0.037 + seed) * 0.002 + Math.cos(i * 0.29 + seed) * 0.0015;
    return Number(value.toPrecision(6));
  });
};
const iso = (ms) => new Date(ms).toISOString().slice(0, 10);

export async function writePastRelayFolder(root) {
  const table = JSON.parse(readFileSync(join(repoRoot, "tests/cases/past_days.json"), "utf8"));
  const files = { ...table.files, "latest.json": { ...table.record.state.rates, updatedAt: new Date().toISOString() } };
  const now = Date.now();
  const thisYear = new Date(now).getUTCFullYear();
  for (const [code, start, seed] of [["EUR", 0.85, 0], ["JPY", 110, 1], ["GBP", 0.62, 2]]) {
    const first = Date.UTC(1999, 0, 8);
    files[`series/${code}/weekly.json`] = { code, base: "USD", first: iso(first), step: 7, rates: walk(start, Math.floor((now - first) / (7 * dayMs)) + 1, seed) };
    // One walk over both years, with no rates at weekends.
    const start2 = Date.UTC(thisYear - 1, 0, 1);
    const daily = walk(start, Math.floor((now - start2) / dayMs) + 1, seed + 5);
    for (const year of [thisYear - 1, thisYear]) {
      const from = Date.UTC(year, 0, 1);
      const to = year === thisYear ? now : Date.UTC(year, 11, 31);
      const offset = Math.round((from - start2) / dayMs);
      const rates = daily.slice(offset, offset + Math.floor((to - from) / dayMs) + 1).map((rate, i) =>
        [0, 6].includes(new Date(from + i * dayMs).getUTCDay()) ? null : rate,
      );
      files[`series/${code}/${year}.json`] = { code, base: "USD", year, first: iso(from), rates };
    }
  }
  for (const [path, body] of Object.entries(files)) {
    await mkdir(dirname(join(root, path)), { recursive: true });
    await writeFile(join(root, path), JSON.stringify(body));
  }
  return table;
}
