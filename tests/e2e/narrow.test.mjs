// The smallest window, 360 × 620, with long figures: three rows above the open keypad, the arrows
// bringing the active row into view, the rate editor's own-rate row, the end of a long sum, the copy
// message of a 30-digit amount, the full amount as a row's tooltip and name, and a history entry
// whose long sum gives way to its amount. The tests run in order on one page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment, waitFor, sleep } from "./harness.mjs";
import { By, Key, expectedRows, loadCore, openScreen, rows, saved, seed, seeing, toastText } from "./page.mjs";

const eight = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "SEK"];
// A 30-digit product that the keypad can type (15 digits a number at most).
const big = "999999999999999*999999999999999";
const longSum = "1234567.89+2345678.9*3456789-4567890/5678901+6789012.5";

let driver, core, win;
const env = sharedEnvironment({}, async () => {
  core = await loadCore();
  driver = await openScreen(env);
  await size(360, 620);
  win = (await env.xdotool("search", "--onlyvisible", "--name", "^Cambrel$")).trim().split("\n")[0];
  await env.xdotool("windowactivate", "--sync", win);
});

// A save of the old page (its history pause) can land between the seeding and the reload: seed again.
async function start(state) {
  for (let attempt = 0; attempt < 4; ++attempt) {
    await seed(driver, state);
    if ((await saved(driver))?.expr === state.expr) return;
  }
  assert.fail("the page did not start from the seeded record");
}

async function size(width, height) {
  await driver.manage().window().setRect({ width, height });
  await waitFor(() => driver.executeScript(`return innerWidth === ${width} && innerHeight === ${height}`), { what: `${width} × ${height}` });
  await driver.executeAsyncScript(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));`);
}

const still = () => waitFor(() => driver.executeScript(`return document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity).length === 0`), { what: "a still page" });

// Which rows show whole in the list area, and how far it is scrolled.
const inView = () =>
  driver.executeScript(`
    const list = document.querySelector("main").getBoundingClientRect();
    const whole = [...document.querySelectorAll("main li[data-code]")].filter((li) => {
      const r = li.getBoundingClientRect();
      return r.top >= list.top - 0.5 && r.bottom <= list.bottom + 0.5;
    });
    return { codes: whole.map((li) => li.dataset.code), scrollTop: document.querySelector("main").scrollTop };`);

test("at 360 × 620 three rows show whole above the open keypad, also in a short card; taller windows keep the keys at 8.2 % of the height", async () => {
  await start({ currencies: eight.slice(0, 5), active: "USD", expr: "", keypadOpen: true });
  await still();
  const { codes } = await inView();
  assert.ok(codes.length >= 3, `rows in view: ${codes}`);
  const keyHeight = () => driver.executeScript(`return document.querySelector('[data-key="7"]').getBoundingClientRect().height`);
  assert.ok((await keyHeight()) >= 44, "keys of 2.75 rem at least");

  await size(360, 780);
  assert.ok(Math.abs((await keyHeight()) - 0.082 * 780) < 0.5, `key height ${await keyHeight()}`);
  // The card of a short wide window, 3 rem lower than the window.
  await size(1024, 700);
  await still();
  assert.ok((await inView()).codes.length >= 3, `rows in the card: ${(await inView()).codes}`);
  await size(360, 620);
});

test("the arrows bring the active row into view at the nearest edge, and do not scroll when it shows", async () => {
  await start({ currencies: eight, active: "USD", expr: "250", keypadOpen: true });
  for (const code of eight.slice(1)) {
    await env.xdotool("key", "Down");
    await waitFor(async () => (await saved(driver)).active === code, { what: `${code} active` });
    await sleep(50);
    const view = await inView();
    assert.ok(view.codes.includes(code), `${code} in view, not only ${view.codes}`);
  }
  const atEnd = await inView();
  assert.ok(atEnd.scrollTop > 0);
  assert.ok(atEnd.codes.length >= 2 && atEnd.codes.at(-1) === "SEK", `scrolled only as far as the last row's bottom edge: ${atEnd.codes}`);
  await env.xdotool("key", "Up");
  await waitFor(async () => (await saved(driver)).active === "AUD", { what: "AUD active" });
  await sleep(50);
  assert.equal((await inView()).scrollTop, atEnd.scrollTop, "no jump for a row in view");
});

test("the rate editor's own-rate row fits: the field gives way, the flip button stays whole", async () => {
  await driver.findElement(By.css('header button[aria-label="Edit list"]')).click();
  await driver.findElement(By.css('li[data-code="EUR"] button[aria-label^="EUR rate"]')).click();
  await waitFor(() => driver.executeScript(`return document.querySelector('[role=dialog]') !== null`), { what: "the rate editor" });
  await driver.findElement(By.css('[role="dialog"] button[data-mode="rate"]')).click();
  await still();
  const fit = await driver.executeScript(`${seeing}
    const flip = document.querySelector('[role="dialog"] button[aria-label="Enter it the other way round"]');
    const field = document.querySelector('[role="dialog"] input[inputmode="decimal"]').closest("label");
    const r = flip.getBoundingClientRect();
    const scrollers = [...document.querySelectorAll('[role="dialog"] *')].filter((e) => e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== "visible");
    return { cut: unseen(r, flip), width: r.width, gap: r.left - field.getBoundingClientRect().right, sideways: scrollers.length };`);
  assert.deepEqual(fit.cut, [], "the flip button is inside the sheet and the window");
  assert.equal(fit.width, 40, "the flip button keeps its 2.5 rem");
  assert.ok(Math.abs(fit.gap - 8) < 0.5, "0.5 rem between field and button");
  assert.equal(fit.sideways, 0, "nothing in the sheet scrolls sideways");
  await driver.findElement(By.css('[role="dialog"] button[aria-label="Close"]')).click();
  await driver.findElement(By.css('header button[aria-label="Done editing"]')).click();
});

test("a long sum keeps its end, where the typing goes, in view", async () => {
  await start({ currencies: eight, active: "EUR", expr: "" });
  await driver.findElement(By.css('li[data-code="USD"] button[aria-pressed]')).click();
  await driver.actions().sendKeys(Key.ESCAPE, ...longSum).perform();
  const want = expectedRows(core, "en-US", { currencies: eight, active: "USD", keys: ["clear", ...longSum] });
  await waitFor(async () => (await rows(driver))[0].expression === want[0].expression, { what: "the sum on the active row" });
  const expression = want[0].expression;
  const ends = await driver.executeScript(`${seeing}
    const line = document.querySelector('li[data-code="USD"] [dir=ltr]');
    const clip = [line, line.parentElement].find((e) => getComputedStyle(e).overflowX !== "visible");
    return { last: textCut(line, arguments[0].slice(-3)), overflows: clip.scrollWidth > clip.clientWidth };`, expression);
  assert.equal(ends.overflows, true, "the sum is longer than its line");
  assert.deepEqual(ends.last, [], "its last characters show");
});

test("the copy message of a 30-digit amount stays inside the window, code and all", async () => {
  await start({ currencies: eight, active: "USD", expr: big });
  const want = expectedRows(core, "en-US", { currencies: eight, active: "USD", keys: [...big] });
  await waitFor(async () => (await rows(driver))[0].value === want[0].value, { what: "the product" });
  const usd = (await rows(driver))[0];
  await driver.actions().keyDown(Key.CONTROL).sendKeys("c").keyUp(Key.CONTROL).perform();
  await waitFor(async () => (await toastText(driver)) === `Copied ${usd.value} USD`, { what: "the copy message" });
  const fit = await driver.executeScript(`${seeing}
    const toast = document.querySelector("[data-toast]");
    return { toast: unseen(toast.getBoundingClientRect(), toast), code: textCut(toast, " USD") };`);
  assert.deepEqual(fit.toast, [], "the message inside the window");
  assert.deepEqual(fit.code, [], "the code shows");
});

test("a row's value carries its full amount as tooltip and accessible name", async () => {
  const want = expectedRows(core, "en-US", { currencies: eight, active: "USD", keys: [...big] });
  await waitFor(async () => (await rows(driver))[1].value === want[1].value, { what: "the rows of the product" });
  const values = await driver.executeScript(`
    return [...document.querySelectorAll("main li[data-code] [data-value]")].map((v) => ({ title: v.title, cut: v.scrollWidth > v.clientWidth }));`);
  // The tooltip holds the amount inside a left-to-right override and its end.
  assert.deepEqual(values.map((v) => v.title), want.map((r) => `\u202d${r.value}\u202c`));
  assert.equal(values[0].cut, true, "the amount is cut on screen");
  const name = await driver.findElement(By.css('li[data-code="EUR"] button[aria-pressed]')).getAccessibleName();
  assert.ok(name.includes(want[1].value), `accessible name "${name}" holds ${want[1].value}`);
});

test("a history entry with a long sum keeps its amount whole", async () => {
  const now = Date.now();
  await start({
    currencies: ["USD", "EUR", "GBP"],
    active: "USD",
    expr: "",
    history: [{ id: "h1", at: now - 60000, active: "USD", expr: longSum, values: { USD: "21487031.95", EUR: "18684375.61" } }],
  });
  await driver.findElement(By.css('header button[aria-label="History"]')).click();
  await waitFor(() => driver.executeScript(`return document.querySelector('[role=dialog] li[data-id]') !== null`), { what: "the history" });
  await still();
  const entry = await driver.executeScript(`${seeing}
    const item = document.querySelector('[role=dialog] li[data-id="h1"]');
    return { amount: textCut(item, "21,487,031.95 USD"), equals: textCut(item, " = ") };`);
  assert.deepEqual(entry.amount, [], "the amount shows whole");
  assert.deepEqual(entry.equals, [], "so does the equals sign before it");
  await driver.findElement(By.css('[role="dialog"] button[aria-label="Close"]')).click();
});
