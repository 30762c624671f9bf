// The sheets in the real web view: adding and removing a currency by search, a fee and the way back
// to the market rate, an own rate entered the other way round, restoring and clearing the history,
// and the settings with their licences page, links and Escape paths. The tests run in order on one
// page; each seeds the saved record it starts from.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { sharedEnvironment, waitFor, sleep, buildDir } from "./harness.mjs";
import { By, Key, loadCore, openScreen, rows, saved, waitForScreen } from "./page.mjs";

// Skia's GPU painting threads crash now and then in Mesa's software rasteriser, which is all Xvfb
// has; painting on the compositing thread instead changes nothing the page can see.
const english = { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8", WEBKIT_SKIA_GPU_PAINTING_THREADS: "0" };
const cache = readFileSync(join(buildDir, "CMakeCache.txt"), "utf8");
const makerSite = /^CAMBREL_MAKER_SITE:[A-Z]+=(.*)$/m.exec(cache)[1].replace(/\/+$/, "");

let driver, core;
const env = sharedEnvironment({}, async () => {
  core = await loadCore();
  driver = await openScreen(env, { extraEnv: english });
});

const css = (selector) => driver.findElement(By.css(selector));
const click = async (selector) => (await css(selector)).click();
const dialog = () => driver.executeScript(`return document.querySelector('[role="dialog"]')?.getAttribute("aria-label") ?? null`);
// Clicks aim at where an element is; a panel still rising would move it away from the pointer.
const waitDialog = (label) =>
  waitFor(
    async () => (await dialog()) === label && (await driver.executeScript(`return document.getAnimations().length === 0`)),
    { what: `the dialog ${label}`, timeoutMs: 5000 },
  );
const waitClosed = () => waitFor(async () => (await dialog()) === null, { what: "the sheet to close", timeoutMs: 5000 });
const textOf = (selector) => driver.executeScript(`return document.querySelector(arguments[0])?.textContent ?? null`, selector);
const escape = () => driver.actions().sendKeys(Key.ESCAPE).perform();
const rowText = (code) => textOf(`#root li[data-code="${code}"]`);
const header = (label) => click(`header button[aria-label="${label}"]`);
// Selects what a field holds and types over it, as a user would.
async function retype(field, text) {
  await driver.executeScript(`arguments[0].select()`, field);
  await field.sendKeys(Key.BACK_SPACE);
  if (text) await field.sendKeys(text);
}

// Replaces the saved record and reloads through the driver, so that no script is running while the
// page goes. A save of the old page that lands after the record was written is met by writing it again.
async function seed(driver, state) {
  const record = JSON.stringify({ state, version: 1 });
  for (let attempt = 0; attempt < 4; ++attempt) {
    await driver.executeScript(`localStorage.setItem("cambrel", arguments[0])`, record);
    await driver.navigate().refresh();
    await waitForScreen(driver);
    const codes = await driver.executeScript(`return [...document.querySelectorAll("#root li[data-code]")].map((li) => li.dataset.code)`);
    if (JSON.stringify(codes) === JSON.stringify(state.currencies)) return;
  }
  assert.fail("the page did not start from the seeded record");
}

// The rows the core computes for this saved state, as the page must show them.
function expectedRows(state) {
  globalThis.localStorage.setItem("cambrel", JSON.stringify({ state, version: 1 }));
  const store = core.createStore({ locale: "en-US" });
  store.restoreState();
  return store.mainScreen().rows.map(({ look, amount }) => ({ code: look.code, value: amount.value, expression: look.active ? amount.expression : null, active: look.active }));
}

const showsRows = (want, what) =>
  waitFor(async () => JSON.stringify(await rows(driver)) === JSON.stringify(want), { what, timeoutMs: 5000 }).catch(async () => {
    assert.deepEqual(await rows(driver), want, what);
  });

// The picker's sections as drawn: heading, then the codes of the rows or the empty text.
const pickerSections = () =>
  driver.executeScript(`
    return [...document.querySelectorAll('[role="dialog"] section')].map((s) => ({
      title: s.querySelector("h3").textContent,
      codes: [...s.querySelectorAll("button[data-code]")].map((b) => b.dataset.code),
      empty: s.querySelector("p")?.textContent ?? null,
    }));`);

test("a currency is added and removed by search; the focus starts in the search field and Escape closes", async () => {
  await seed(driver, { currencies: ["USD", "EUR"], active: "USD", expr: "" });
  await header("Add currency");
  await waitDialog("Choose currencies");
  const focused = await driver.executeScript(`return document.activeElement?.placeholder ?? null`);
  assert.equal(focused, "Search currency or code");
  const first = await pickerSections();
  assert.deepEqual(first.map((s) => s.title), ["Popular", "All currencies"]);

  await driver.actions().sendKeys("  chf ").perform();
  await waitFor(async () => JSON.stringify(await pickerSections()) === JSON.stringify([{ title: "Results", codes: ["CHF"], empty: null }]), {
    what: "one result",
    timeoutMs: 5000,
  });
  await click('[role="dialog"] button[data-code="CHF"]');
  await waitFor(async () => JSON.stringify((await saved(driver)).currencies) === '["USD","EUR","CHF"]', { what: "CHF added at the end" });
  assert.equal(await css('[role="dialog"] button[data-code="CHF"]').then((b) => b.getAttribute("aria-pressed")), "true");
  assert.equal(await dialog(), "Choose currencies", "the picker stays open");

  await click('[role="dialog"] button[data-code="CHF"]');
  await waitFor(async () => JSON.stringify((await saved(driver)).currencies) === '["USD","EUR"]', { what: "CHF removed" });

  const field = await css('[role="dialog"] input');
  await retype(field, "zzz");
  await waitFor(async () => (await pickerSections())[0]?.empty === "No currency found", { what: "no result" });
  assert.equal((await pickerSections())[0].title, "Results");
  await escape();
  await waitClosed();
  assert.deepEqual((await rows(driver)).map((r) => r.code), ["USD", "EUR"]);
});

test("a 3 % fee on EUR shows its badge and changes the values; the market rate comes back", async () => {
  const start = { currencies: ["USD", "EUR", "GBP"], active: "USD", expr: "100" };
  await seed(driver, start);
  const market = expectedRows(start);
  await showsRows(market, "market values");

  await header("Edit list");
  await click('#root li[data-code="EUR"] button[aria-label="EUR rate: market rate"]');
  await waitDialog("EUR rate");
  assert.equal(await css('[role="radio"][data-mode="market"]').then((b) => b.getAttribute("aria-checked")), "true");
  assert.equal(await textOf('[role="dialog"] button[type="submit"]'), "Save");
  await click('[role="radio"][data-mode="fee"]');
  assert.equal(await css('input[aria-label="Fee in percent"]').then((i) => i.getAttribute("value")), "3");
  const quick = await driver.executeScript(
    `return [...document.querySelectorAll('[role="dialog"] button[aria-pressed]')].map((b) => [b.textContent, b.getAttribute("aria-pressed")])`,
  );
  assert.deepEqual(quick, [["1%", "false"], ["2%", "false"], ["3%", "true"], ["5%", "false"]]);
  assert.match(await textOf('[role="dialog"] form'), /EUR costs 3% more than the market rate\. 1 EUR = 1\.15008 USD\./);
  await click('[role="dialog"] button[type="submit"]');
  await waitClosed();
  assert.deepEqual((await saved(driver)).adjustments, { EUR: { kind: "fee", percent: 3 } });
  assert.match(await rowText("EUR"), /\+3% fee/, "edit mode shows the badge as the rate");

  await header("Done editing");
  const withFee = expectedRows({ ...start, adjustments: { EUR: { kind: "fee", percent: 3 } } });
  assert.notEqual(withFee[1].value, market[1].value);
  await showsRows(withFee, "values with the fee");
  assert.match(await rowText("EUR"), /\+3% fee/, "the badge stands in for the name");

  await header("Edit list");
  await click('#root li[data-code="EUR"] button[aria-label="EUR rate: +3% fee"]');
  await waitDialog("EUR rate");
  assert.equal(await css('[role="radio"][data-mode="fee"]').then((b) => b.getAttribute("aria-checked")), "true");
  await click('[role="radio"][data-mode="market"]');
  assert.equal(await textOf('[role="dialog"] button[type="submit"]'), "Use the market rate");
  await click('[role="dialog"] button[type="submit"]');
  await waitClosed();
  assert.deepEqual((await saved(driver)).adjustments, {});
  await header("Done editing");
  await showsRows(market, "market values again");
});

test("an own rate entered the other way round is saved with flipped", async () => {
  const start = { currencies: ["USD", "EUR", "GBP"], active: "EUR", expr: "100" };
  await seed(driver, start);
  await header("Edit list");
  await click('#root li[data-code="GBP"] button[aria-label="GBP rate: market rate"]');
  await waitDialog("GBP rate");
  await click('[role="radio"][data-mode="rate"]');
  await click('select[aria-label="Compare with"] option[value="EUR"]');
  await waitFor(() => css('input[aria-label="EUR for 1 GBP"]'), { what: "the rate against EUR", timeoutMs: 5000 });
  await click('button[aria-label="Enter it the other way round"]');
  const field = await waitFor(() => css('input[aria-label="GBP for 1 EUR"]'), { what: "the flipped field", timeoutMs: 5000 });
  assert.match(await textOf('[role="dialog"] form'), /1 EUR =/);
  await retype(field, "0,87");
  await field.sendKeys(Key.ENTER);
  await waitClosed();
  const adjustments = { GBP: { kind: "rate", per: "EUR", value: 0.87, flipped: true } };
  assert.deepEqual((await saved(driver)).adjustments, adjustments);
  await header("Done editing");
  const want = expectedRows({ ...start, adjustments });
  assert.equal(want[2].value, "87.00", "100 EUR at 1 EUR = 0.87 GBP");
  await showsRows(want, "the own rate in use");
  assert.match(await rowText("GBP"), /Your rate/);
});

test("a history entry whose currency was removed comes back with it, and the sheet closes", async () => {
  const now = Date.now();
  await seed(driver, {
    currencies: ["USD", "EUR"],
    active: "USD",
    expr: "",
    history: [
      { id: "b", at: now - 60000, active: "JPY", expr: "1500*2", values: { USD: "19.05", JPY: "3000" } },
      { id: "a", at: now - 120000, active: "USD", expr: "42", values: { USD: "42", EUR: "37.61" } },
    ],
  });
  await header("History");
  await waitDialog("History");
  const first = await textOf('[role="dialog"] li[data-id="b"]');
  assert.match(first, /^1,500 × 2 = 3,000 JPY/);
  assert.match(first, /19\.05 USD/);
  assert.equal(await textOf('[role="dialog"] h3'), "Today");
  await click('[role="dialog"] li[data-id="b"] button');
  await waitClosed();
  const state = await saved(driver);
  assert.deepEqual([state.currencies, state.active, state.expr], [["USD", "EUR", "JPY"], "JPY", "1500*2"]);
  const jpy = (await rows(driver)).find((r) => r.code === "JPY");
  assert.equal(jpy.active, true);
  assert.equal(jpy.value, "3,000");
});

test("deleting one entry keeps the rest; clearing asks first and forgets the question after 3 s", async () => {
  const now = Date.now();
  const history = [
    { id: "c", at: now - 60000, active: "USD", expr: "2+2", values: { USD: "4", EUR: "3.58" } },
    { id: "b", at: now - 90000, active: "USD", expr: "7", values: { USD: "7" } },
    { id: "a", at: now - 120000, active: "USD", expr: "9", values: { USD: "9" } },
  ];
  await seed(driver, { currencies: ["USD", "EUR"], active: "USD", expr: "", history });
  await header("History");
  await waitDialog("History");
  await click('[role="dialog"] li[data-id="b"] button[aria-label="Delete from history"]');
  await waitFor(async () => (await saved(driver)).history.length === 2, { what: "one entry deleted" });
  assert.equal(await dialog(), "History");

  const clearButton = '[role="dialog"] h2 + button';
  assert.equal(await textOf(clearButton), "Clear");
  await click(clearButton);
  assert.equal(await textOf(clearButton), "Clear all?");
  await sleep(3300);
  assert.equal(await textOf(clearButton), "Clear", "the question lapses");
  assert.equal((await saved(driver)).history.length, 2);

  await click(clearButton);
  await click(clearButton);
  await waitFor(async () => (await saved(driver)).history.length === 0, { what: "the history cleared" });
  assert.equal(
    await textOf('[role="dialog"] p'),
    "Your sums and conversions will show up here, so you can look back or use one again.",
  );
  assert.equal(await driver.executeScript(`return document.querySelector('[role="dialog"] h2 + button').getAttribute("aria-label")`), "Close", "no clear action on an empty history");
  await escape();
  await waitClosed();
});

test("settings: the history switch and its hint, links, the licences page and the Escape paths", async () => {
  await seed(driver, { currencies: ["USD", "EUR"], active: "USD", expr: "" });
  await header("Settings");
  await waitDialog("Settings");
  const switches = await driver.executeScript(
    `return [...document.querySelectorAll('[role="switch"]')].map((s) => [s.textContent, s.getAttribute("aria-checked")])`,
  );
  assert.deepEqual(switches, [["Keep calculation historySaved only on this device", "true"]], "no haptic switch without a touch screen");
  await click('[role="switch"]');
  await waitFor(async () => (await saved(driver)).keepHistory === false, { what: "history off" });
  assert.match(await textOf('[role="switch"]'), /Turning it on starts a new history$/);
  await click('[role="switch"]');
  await waitFor(async () => (await saved(driver)).keepHistory === true, { what: "history on" });
  assert.match(await textOf('[role="dialog"]'), /From [^,]+, updated .+\. Rates are for information only/);
  assert.match(await textOf('[role="dialog"]'), /Cambrel 0\.2\.0 · Made by Orlen · /);

  const button = (text) =>
    driver.findElement(By.xpath(`//*[@role="dialog"]//button[normalize-space(.)="${text}"]`));
  await (await button("Privacy policy")).click();
  await waitFor(async () => (await env.opened()).length === 1, { what: "the first link opened" });
  // The opener takes one address a second, so a second click within it opens nothing.
  await sleep(1100);
  await (await button("Contact and support")).click();
  await waitFor(async () => (await env.opened()).length === 2, { what: "two links opened" });
  assert.deepEqual(await env.opened(), [`${makerSite}/projects/cambrel/privacy`, `${makerSite}/contact`]);

  await (await button("Open-source licences")).click();
  await waitFor(async () => (await textOf('[role="dialog"] pre'))?.startsWith("Cambrel is built with these open-source packages."), {
    what: "the licence text",
  });
  assert.equal(await textOf('[role="dialog"] h2'), "Open-source licences");
  await escape();
  await waitFor(async () => (await textOf('[role="dialog"] h2')) === "Settings", { what: "back on the settings page" });
  await escape();
  await waitClosed();

  // Reopened, the sheet starts on its main page; a click on the backdrop closes it.
  await header("Settings");
  await waitDialog("Settings");
  await driver.actions().move({ x: 10, y: 10 }).click().perform();
  await waitClosed();
});

// The filter each part of the main screen is drawn with, the sheet's own panel last.
const filters = () =>
  driver.executeScript(`
    const screen = document.querySelector("#root > div");
    const parts = [...screen.children].filter((c) => c.getAttribute("role") !== "dialog").map((c) => getComputedStyle(c).filter);
    const panel = document.querySelector('[role="dialog"] > div:last-child');
    return panel ? [...parts, getComputedStyle(panel).filter] : parts;`);

// The web view paints without compositing layers, where a backdrop-filter would draw nothing.
test("what lies behind an open sheet is blurred by 2px, the sheet itself is not", async () => {
  await seed(driver, { currencies: ["USD", "EUR", "GBP"], active: "USD", expr: "" });
  assert.ok((await filters()).every((f) => f === "none"));
  await header("Settings");
  await waitDialog("Settings");
  const open = await filters();
  assert.ok(open.length > 3, "the header, the list, the status line and the keypad");
  assert.deepEqual(open, [...open.slice(0, -1).map(() => "blur(2px)"), "none"]);
  await escape();
  await waitClosed();
  assert.ok((await filters()).every((f) => f === "none"));
});
