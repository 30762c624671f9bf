// The whole list at a past day's rates in the real window: the update test build (make
// build-update-test) asks https://127.0.0.1:47444, where a static server plays the relay's files,
// made from the past days' case table (tests/cases/past_days.json). The rows are checked against
// figures worked out here from the fixture, not by the core.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { existsSync, readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { startEnvironment, repoRoot, waitFor } from "./harness.mjs";
import { By, Key, openScreen, pressKeys, rows, seed } from "./page.mjs";
import { holdRelayPort } from "../support/port_lock.mjs";

const build = join(repoRoot, "build/update-test");
const certDir = join(build, "rates-ca");
const port = 47444;
const skip = existsSync(join(build, "host/cambrel-webdriver")) ? false : "make build-update-test has not run";
// The build that asks the loopback relay.
const openScreenOfBuild = (env) => openScreen(env, { binary: join(build, "host/cambrel-webdriver") });
const table = JSON.parse(readFileSync(join(repoRoot, "tests/cases/past_days.json"), "utf8"));
const live = { ...table.record.state.rates, updatedAt: new Date().toISOString() };

let work;
let portLock;
let relay = null;
const requests = [];

async function writeFolder(root) {
  const files = { ...table.files, "latest.json": live };
  for (const [path, body] of Object.entries(files)) {
    await mkdir(dirname(join(root, path)), { recursive: true });
    await writeFile(join(root, path), JSON.stringify(body));
  }
}

function startRelay() {
  const child = spawn("node", [join(repoRoot, "tests/support/static_relay.mjs"), certDir, join(work, "relay"), String(port)], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  createInterface({ input: child.stdout }).on("line", (line) => line.startsWith("GET ") && requests.push(line.slice(4)));
  return new Promise((resolve, reject) => {
    child.stdout.once("data", () => resolve(child));
    child.once("exit", () => reject(new Error("the relay's files are not served")));
  });
}

async function stopRelay() {
  if (!relay) return;
  const gone = new Promise((resolve) => relay.once("exit", resolve));
  relay.kill();
  await gone;
  relay = null;
}

before(async () => {
  if (skip) return;
  portLock = await holdRelayPort();
  work = await mkdtemp(join(tmpdir(), "cambrel-pastday-e2e-"));
  execFileSync(join(repoRoot, "tests/support/make_test_ca.sh"), [certDir]);
  await writeFolder(join(work, "relay"));
});

after(async () => {
  await stopRelay();
  if (work) await rm(work, { recursive: true, force: true });
  portLock?.release();
});

// 84.5 EUR in each row at a table, with the record's 2 % fee on GBP, worked out with plain doubles
// and Intl (no value here lies near a rounding edge).
const digits = { USD: 2, EUR: 2, JPY: 0, GBP: 2 };
function expected(rates) {
  const fee = { GBP: 1.02 };
  const out = {};
  for (const code of ["EUR", "USD", "JPY", "GBP"]) {
    if (!(code in rates)) {
      out[code] = "\u2014";
      continue;
    }
    const value = code === "EUR" ? 84.5 : ((84.5 / rates.EUR) * rates[code]) / (fee[code] ?? 1);
    out[code] = new Intl.NumberFormat("en-US", { minimumFractionDigits: digits[code], maximumFractionDigits: digits[code] }).format(value);
  }
  return out;
}
const dayTable = (day) => table.files[`history/${day}.json`].rates;
const shown = async (driver) => Object.fromEntries((await rows(driver)).map((row) => [row.code, row.value]));
const chipText = (driver) => driver.executeScript(`return document.querySelector("[data-chip-text]")?.textContent ?? null`);

// Clicks aim at where an element is; a sheet still rising would move it away from the pointer.
const settled = (driver) => waitFor(() => driver.executeScript(`return document.getAnimations().length === 0`), { what: "the sheet to settle" });

async function pickDay(driver, day) {
  const open = await driver.executeScript(`return document.querySelector("[data-past-day-chip] button") ?? document.querySelector('button[aria-label="Rates of another day"]')`);
  await open.click();
  const field = await driver.wait(async () => (await driver.findElements(By.css("[data-day-picker] input[type=date]")))[0], 5000);
  await settled(driver);
  await driver.executeScript(
    `const field = arguments[0]; field.value = arguments[1]; field.dispatchEvent(new Event("input", { bubbles: true }));`,
    field,
    day,
  );
  await driver.findElement(By.css("[data-day-picker] button[type=submit]")).click();
}

async function waitForChip(driver, text) {
  await waitFor(async () => (await chipText(driver)) === text, { what: `the chip "${text}" (shows ${await chipText(driver)})` });
}

test("a past day for the whole list: the day named, its weekend rule, back to today, its history entry across a restart, offline", { skip }, async () => {
  relay = await startRelay();
  const env = await startEnvironment();
  try {
    let driver = await openScreenOfBuild(env);
    const { currencies, adjustments } = table.record.state;
    await seed(driver, { currencies, active: "EUR", expr: "", adjustments });
    await pressKeys(driver, ["8", "4", ".", "5"]);
    await waitFor(async () => (await shown(driver)).USD === expected(live.rates).USD, { what: "the live table's rows" });
    // Nothing of the past is asked for until the user looks at it.
    assert.deepEqual(requests.filter((path) => path !== "/latest.json"), []);

    await pickDay(driver, "2026-03-13");
    await waitForChip(driver, "Rates of 13 Mar 2026 \u00B7 European Central Bank");
    assert.deepEqual(await shown(driver), expected(dayTable("2026-03-13")));
    assert.equal(await driver.executeScript(`return document.querySelector("[data-past-day]")?.dataset.pastDay`), "2026-03-13");
    assert.deepEqual(requests.filter((path) => path !== "/latest.json"), ["/history/index.json", "/history/2026-03-13.json"]);

    // A Sunday takes the Friday before; a day lacking GBP shows a dash there.
    await pickDay(driver, "2026-03-15");
    await waitForChip(driver, "Rates of Fri 13 Mar 2026, the last before Sun 15 Mar \u00B7 European Central Bank");
    await pickDay(driver, "2026-03-10");
    await waitForChip(driver, "Rates of 10 Mar 2026 \u00B7 European Central Bank");
    assert.deepEqual(await shown(driver), expected(dayTable("2026-03-10")));

    // Back to today at once.
    await driver.findElement(By.css(`button[aria-label="Back to today's rates"]`)).click();
    await waitFor(async () => (await chipText(driver)) === null, { what: "the chip to go" });
    assert.deepEqual(await shown(driver), expected(live.rates));

    // An entry recorded at a past day keeps its day across a restart.
    await pickDay(driver, "2026-03-13");
    await waitForChip(driver, "Rates of 13 Mar 2026 \u00B7 European Central Bank");
    await pressKeys(driver, ["+", "1", "="]);
    await waitFor(() => driver.executeScript(`return (localStorage.getItem("cambrel.historyDays") ?? "").includes("2026-03-13")`), {
      what: "the entry's day kept",
    });
    await driver.stopDriver();
    await stopRelay();
    driver = await openScreenOfBuild(env);
    assert.equal(await chipText(driver), null, "a new run starts at today's rates");
    await driver.findElement(By.css('button[aria-label="History"]')).click();
    const noteText = () => driver.executeScript(`return document.querySelector("[data-day-note]")?.textContent ?? null`);
    await waitFor(async () => (await noteText()) !== null, { what: "the history sheet" });
    assert.equal(await noteText(), "at rates of 13 Mar 2026");
    await settled(driver);
    await driver.findElement(By.css("li[data-rates-day] button")).click();
    const choice = await driver.wait(async () => (await driver.findElements(By.css("[data-restore-choice] button")))[0], 5000);
    assert.equal(await driver.executeScript(`return arguments[0].textContent`, choice), "At the rates of 13 Mar 2026");
    // Offline now: the day looked at before comes from what was kept.
    await choice.click();
    await waitForChip(driver, "Rates of 13 Mar 2026 \u00B7 European Central Bank");

    // Offline, a day never looked at cannot be loaded, and the list stays at the day it shows.
    await pickDay(driver, "2026-03-12");
    await waitFor(() => driver.executeScript(`return document.querySelector("[data-day-failure]")?.textContent ?? null`), { what: "the failure" });
    assert.equal(
      await driver.executeScript(`return document.querySelector("[data-day-failure]").textContent`),
      "The rates of that day cannot be loaded. Check the connection and try again.",
    );
    assert.equal(await chipText(driver), "Rates of 13 Mar 2026 \u00B7 European Central Bank");
  } finally {
    await env.stop();
  }
});

test("the rate editor's chart: values under the keyboard, and Enter shows the whole list at that day", { skip }, async () => {
  relay = await startRelay();
  const env = await startEnvironment();
  try {
    const driver = await openScreenOfBuild(env);
    await seed(driver, { currencies: ["EUR", "USD", "JPY"], active: "EUR", expr: "84.5" });
    requests.length = 0;
    await driver.findElement(By.css('button[aria-label="Edit list"]')).click();
    await driver.findElement(By.css('#root li[data-code="EUR"] button[aria-label="EUR rate: market rate"]')).click();
    const open = await driver.wait(async () => (await driver.findElements(By.xpath('//button[normalize-space()="EUR over time"]')))[0], 5000);
    await settled(driver);
    // Opening the editor asks for nothing; the chart asks once it is wanted.
    assert.deepEqual(requests, []);
    await open.click();
    const readout = () => driver.executeScript(`return document.querySelector("[data-chart-readout]")?.textContent ?? null`);
    await waitFor(async () => (await driver.findElements(By.css("[data-chart-plot][tabindex='0']"))).length > 0, {
      what: "the chart's line",
    });
    const plot = await driver.findElement(By.css("[data-chart-plot]"));
    assert.deepEqual(requests.sort(), ["/series/EUR/2026.json", "/series/EUR/2027.json"]);
    // A year ending today holds the fixture's March days: 1 EUR in USD is 1 / the day's EUR rate.
    const eur = Object.fromEntries(Object.entries(table.files).filter(([path]) => path.startsWith("history/2026")).map(([path, doc]) => [path.slice(8, 18), doc.rates.EUR]));
    const six = (x) => String(Number(x.toPrecision(6)));
    await plot.sendKeys(Key.END);
    await waitFor(async () => (await readout()) === `Mon 16 Mar 2026: 1 EUR = ${six(1 / eur["2026-03-16"])} USD`, { what: `the last day (${await readout()})` });
    await plot.sendKeys(Key.ARROW_LEFT);
    await waitFor(async () => (await readout()) === `Fri 13 Mar 2026: 1 EUR = ${six(1 / eur["2026-03-13"])} USD`, { what: `the day before (${await readout()})` });
    await plot.sendKeys(Key.HOME, Key.ARROW_RIGHT);
    await waitFor(async () => (await readout()) === `Tue 10 Mar 2026: 1 EUR = ${six(1 / eur["2026-03-10"])} USD`, { what: `the second day (${await readout()})` });
    const summary = await driver.executeScript(`return document.getElementById("rate-chart-summary").textContent`);
    assert.match(summary, new RegExp(`^Lowest ${six(1 / eur["2026-03-16"]).replace(".", "\\.")} on 16 Mar 2026, highest ${six(1 / eur["2026-03-10"]).replace(".", "\\.")} on 10 Mar 2026\\.`));
    assert.equal(await driver.executeScript(`return document.querySelector('[data-chart-line="market"] text').textContent`), `Market rate ${six(live.rates.USD / live.rates.EUR)}`);
    await plot.sendKeys(Key.ENTER);
    await waitForChip(driver, "Rates of 10 Mar 2026 \u00B7 European Central Bank");
  } finally {
    await env.stop();
    await stopRelay();
  }
});

test("offline with nothing kept: the picker says the day cannot be loaded, and nothing else changes", { skip }, async () => {
  const env = await startEnvironment();
  try {
    const driver = await openScreenOfBuild(env);
    const before = await shown(driver);
    await pickDay(driver, "2026-03-13");
    await waitFor(() => driver.executeScript(`return document.querySelector("[data-day-failure]")?.textContent ?? null`), { what: "the failure" });
    assert.equal(
      await driver.executeScript(`return document.querySelector("[data-day-failure]").textContent`),
      "The rates of that day cannot be loaded. Check the connection and try again.",
    );
    assert.equal(await chipText(driver), null);
    assert.deepEqual(await shown(driver), before);
    assert.equal(await driver.executeScript(`return localStorage.getItem("cambrel.pastDays")`), null);
  } finally {
    await env.stop();
  }
});
