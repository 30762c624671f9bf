// Past days in the real app, measured in the page from the event that starts the work to the end of
// the frame that shows it (its animation callbacks, then a timer queued by them that runs once the
// frame's rendering is done):
//   past day, cold   a tap on the day picker's "Show" for a day never looked at: the index and the
//                    day's file from the loopback server, the store, the rows and the chip drawn;
//   past day, kept   the same for a day kept from an earlier look (no request);
//   live redraw      the baseline: a keypad tap on the live screen, the rows redrawn;
//   chart, 5 years   a tap on "5Y" until the line of 5 years of weekly rates is drawn, cold and kept;
//   pointer move     a pointer move over that chart until its cursor and readout are drawn, beside
//                    the 16 ms frame budget.
// Machine noise from other builds shows in the spread; the medians are the figures.
import { spawn, execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir, loadavg } from "node:os";
import { join } from "node:path";
import { repoRoot, startEnvironment, waitFor } from "../../tests/e2e/harness.mjs";
import { By, seed, waitForScreen } from "../../tests/e2e/page.mjs";
import { writePastRelayFolder } from "../../tests/support/past_relay_folder.mjs";

const runs = Number(process.argv[2] ?? 20);
const build = join(repoRoot, "build/update-test");
const certDir = join(build, "rates-ca");
const frameMs = 1000 / 60;

const hook = `
  window.__frameDone = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));
  // Seen ready in a frame's callbacks, the change is in that frame: its end is a timer away.
  // A change that never shows within 2 s is a lost sample (null), not a hang.
  window.__measure = (start, ready) => new Promise((resolve) => {
    setTimeout(() => resolve(null), 2000);
    const check = (inFrame) => {
      if (!ready()) requestAnimationFrame(() => check(true));
      else if (inFrame) setTimeout(() => resolve(performance.now() - start), 0);
      else window.__frameDone().then((end) => resolve(end - start));
    };
    check(false);
  });
`;

const measured = (xs) => xs.filter((x) => typeof x === "number");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];
const line = (name, all, beside, xs = measured(all)) =>
  console.log(`${name.padEnd(22)} median ${median(xs).toFixed(1).padStart(6)} ms   p95 ${p95(xs).toFixed(1).padStart(6)} ms   n=${String(xs.length).padStart(3)}${all.length > xs.length ? ` (${all.length - xs.length} lost)` : ""}${beside ? `   ${beside}` : ""}`);

// Sets the picker's day and taps Show; resolves with the time until the chip names the day.
const showDay = (driver, day, text) =>
  driver.executeAsyncScript(
    `const [day, text, done] = arguments;
     const field = document.querySelector("[data-day-picker] input[type=date]");
     field.value = day;
     field.dispatchEvent(new Event("input", { bubbles: true }));
     requestAnimationFrame(() => setTimeout(() => {
       const start = performance.now();
       document.querySelector("[data-day-picker] button[type=submit]").click();
       window.__measure(start, () => document.querySelector("[data-chip-text]")?.textContent === text).then(done);
     }, 0));`,
    day,
    text,
  );

async function openPicker(driver) {
  await driver.executeScript(`(document.querySelector("[data-past-day-chip] button") ?? document.querySelector('button[aria-label="Rates of another day"]')).click()`);
  await waitFor(() => driver.executeScript(`return document.querySelector("[data-day-picker]") !== null && document.getAnimations().length === 0`), { what: "the day picker" });
}

async function main() {
  const work = await mkdtemp(join(tmpdir(), "cambrel-pastday-bench-"));
  execFileSync(join(repoRoot, "tests/support/make_test_ca.sh"), [certDir]);
  const table = await writePastRelayFolder(work);
  const server = spawn("node", [join(repoRoot, "tests/support/static_relay.mjs"), certDir, work, "47444"], { stdio: ["pipe", "ignore", "inherit"] });
  const env = await startEnvironment();
  try {
    const driver = await env.session({ binary: join(build, "host/cambrel-webdriver"), extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" } });
    await waitForScreen(driver);
    await seed(driver, { currencies: ["EUR", "USD", "JPY", "GBP"], active: "EUR", expr: "84.5", keypadOpen: true });
    await driver.executeScript(hook);
    const chip = (day) => {
      const doc = table.files[`history/${day}.json`];
      const d = new Date(`${day}T00:00:00Z`);
      return `Rates of ${d.getUTCDate()} ${d.toLocaleString("en-GB", { month: "short", timeZone: "UTC" })} ${d.getUTCFullYear()} \u00B7 ${doc.source}`;
    };
    const days = Object.keys(table.files).filter((p) => p.startsWith("history/2")).map((p) => p.slice(8, 18));

    const cold = [];
    for (const day of days) {
      await openPicker(driver);
      cold.push(await showDay(driver, day, chip(day)));
    }
    const kept = [];
    for (let i = 0; i < runs; i++) {
      const day = days[i % days.length];
      await driver.executeScript(`document.querySelector('button[aria-label="Back to today\\'s rates"]').click()`);
      await openPicker(driver);
      kept.push(await showDay(driver, day, chip(day)));
    }
    await driver.executeScript(`document.querySelector('button[aria-label="Back to today\\'s rates"]').click()`);

    // The baseline: keypad taps on the live screen, each changing every row.
    const live = [];
    for (let i = 0; i < runs; i++) {
      // A digit, then the backspace that takes it away: every tap changes every row.
      const digit = i % 2 === 0 ? String((i % 9) + 1) : "back";
      live.push(
        await driver.executeAsyncScript(
          `const [digit, done] = arguments;
           requestAnimationFrame(() => setTimeout(() => {
             const before = document.querySelector('#root li[data-code="USD"] [data-value]').textContent;
             const start = performance.now();
             document.querySelector('[data-key="' + digit + '"]').click();
             window.__measure(start, () => document.querySelector('#root li[data-code="USD"] [data-value]').textContent !== before).then(done);
           }, 0));`,
          digit,
        ),
      );
    }

    // The chart: the rate editor of JPY against EUR, then 5 years, cold and kept.
    await driver.findElement(By.css('button[aria-label="Edit list"]')).click();
    await driver.findElement(By.css('#root li[data-code="JPY"] button[aria-label="JPY rate: market rate"]')).click();
    await waitFor(() => driver.executeScript(`return document.getAnimations().length === 0 && [...document.querySelectorAll("button")].some((b) => b.textContent === "JPY over time")`), { what: "the rate editor" });
    await driver.executeScript(`[...document.querySelectorAll("button")].find((b) => b.textContent === "JPY over time").click()`);
    await waitFor(() => driver.executeScript(`return document.querySelector("[data-rate-chart]") !== null`), { what: "the chart" });
    const tapRange = (name, points) =>
      driver.executeAsyncScript(
        `const [name, points, done] = arguments;
         requestAnimationFrame(() => setTimeout(() => {
           const start = performance.now();
           document.querySelector('[data-rate-chart] [role=radio][aria-label="' + name + '"]').click();
           window.__measure(start, () => {
             const path = document.querySelector("[data-chart-plot] path");
             return document.querySelector('[data-rate-chart] [role=radio][aria-label="' + name + '"]').getAttribute("aria-checked") === "true" && path && path.getAttribute("d").split("L").length >= points;
           }).then(done);
         }, 0));`,
        name,
        points,
      );
    const fiveYears = 5 * 52 - 2;
    await tapRange("1 month", 0);
    const chartCold = [await tapRange("5 years", fiveYears)];
    const chartKept = [];
    for (let i = 0; i < Math.max(5, runs / 2); i++) {
      await tapRange("1 month", 0);
      chartKept.push(await tapRange("5 years", fiveYears));
    }
    const points = await driver.executeScript(`return document.querySelector("[data-chart-plot] path").getAttribute("d").split("L").length`);
    const moves = await driver.executeAsyncScript(
      `const [count, done] = arguments;
       const svg = document.querySelector("[data-chart-plot]");
       const rect = svg.getBoundingClientRect();
       const times = [];
       let i = 0;
       const step = () => {
         if (i >= count) return done(times);
         const before = document.querySelector("[data-chart-readout]").textContent;
         const start = performance.now();
         svg.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: rect.left + 50 + ((i * 37) % (rect.width - 60)), clientY: rect.top + rect.height / 2 }));
         window.__measure(start, () => document.querySelector("[data-chart-readout]").textContent !== before).then((t) => { times.push(t); i++; setTimeout(step, 20); });
       };
       step();`,
      runs * 2,
    );

    console.log(`past days in the real window (load ${loadavg()[0].toFixed(1)}; other engineers' builds share the machine)`);
    line("live redraw (key)", live, "baseline");
    line("past day, cold", cold, `${(median(measured(cold)) / median(measured(live))).toFixed(1)}x the live redraw`);
    line("past day, kept", kept, `${(median(measured(kept)) / median(measured(live))).toFixed(1)}x the live redraw`);
    line(`chart 5y, cold (${points} pts)`, chartCold, `${(median(measured(chartCold)) / frameMs).toFixed(1)}x the 16 ms frame`);
    line("chart 5y, kept", chartKept, `${(median(measured(chartKept)) / frameMs).toFixed(1)}x the 16 ms frame`);
    line("chart pointer move", moves, `${(median(measured(moves)) / frameMs).toFixed(1)}x the 16 ms frame`);
  } finally {
    await env.stop();
    server.kill();
    await rm(work, { recursive: true, force: true });
  }
}

await main();
