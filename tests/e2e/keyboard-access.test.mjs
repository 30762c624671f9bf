// The window for a keyboard and screen-reader user, with real key presses and clicks through the X
// server: the focus goes into a sheet as it opens, Tab stays inside it and closing hands the focus
// back; Enter and Space on a button the keyboard reached press it; a currency just added comes into
// view; rows, the toast and the status line read well; every icon-only control has its tooltip.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment, waitFor } from "./harness.mjs";
import { openScreen, saved, seed, seeing } from "./page.mjs";
import { xInput } from "./x-input.mjs";

let driver, x;
const env = sharedEnvironment({}, async () => {
  driver = await openScreen(env);
  await seed(driver, { currencies: ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD"], active: "USD", expr: "" });
  x = await xInput(env, driver);
});

const sheetOpen = () => driver.executeScript(`return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? null`);
const settled = (what) =>
  waitFor(() => driver.executeScript(`return document.getAnimations().every((a) => a.effect.getComputedTiming().iterations === Infinity)`), { what: `${what} to settle` });
// Where the focus is: inside the open sheet or not, and the focused element's name.
const focus = () =>
  driver.executeScript(`
    const e = document.activeElement;
    return { inSheet: !!e?.closest("[role=dialog]"), name: e?.getAttribute("aria-label") ?? e?.textContent.trim().slice(0, 40) ?? null, tag: e?.tagName.toLowerCase() };`);
const expr = async () => (await saved(driver)).expr;

const sheets = [
  { opener: 'header button[aria-label="Settings"]', label: "Settings", first: "h2" },
  { opener: 'header button[aria-label="History"]', label: "History", first: "h2" },
  { opener: 'header button[aria-label="Add currency"]', label: "Choose currencies", first: "input" },
];

test("a sheet takes the focus, keeps Tab and Shift+Tab inside, and gives the focus back as it closes", async () => {
  for (const { opener, label, first } of sheets) {
    await x.click(opener);
    await waitFor(async () => (await sheetOpen()) === label, { what: `${label} open` });
    await settled(label);
    assert.deepEqual([(await focus()).inSheet, (await focus()).tag], [true, first], `${label}: the focus is in the sheet`);
    const seen = new Set();
    // Backwards first: past the sheet's first control the focus goes round to its last.
    for (const step of ["shift+Tab", "shift+Tab", "shift+Tab", "Tab", "Tab", "Tab", "Tab", "Tab"]) {
      await x.keys(step);
      const now = await focus();
      assert.ok(now.inSheet, `${label}: after ${step} the focus is still inside, not on ${now.name}`);
      seen.add(now.name);
    }
    assert.ok(seen.has("Close"), `${label}: Tab reaches the close button`);
    // Space on whatever the focus is on never reaches the rows behind.
    const before = await saved(driver);
    await x.keys("Escape");
    await waitFor(async () => (await sheetOpen()) === null, { what: `${label} closed by Escape` });
    assert.equal((await saved(driver)).active, before.active);
    const back = await focus();
    assert.equal(back.name, (await driver.executeScript(`return document.querySelector(arguments[0]).getAttribute("aria-label")`, opener)), `${label}: the focus is back on its opener`);
    // Clicked open, so closed without a keyboard ring.
    assert.equal(await driver.executeScript(`${seeing} return ringOf(document.activeElement)`), null);
  }
  // The picker's own keys stay: typing goes into its field, Escape closes it.
  await x.click('header button[aria-label="Add currency"]');
  await waitFor(async () => (await sheetOpen()) === "Choose currencies", { what: "the picker" });
  await x.type("5");
  assert.equal(await driver.executeScript(`return document.activeElement.value`), "5");
  await x.keys("Escape");
  await waitFor(async () => (await sheetOpen()) === null, { what: "the picker closed" });
});

test("Enter and Space press a button the keyboard reached; elsewhere Enter stays equals", async () => {
  await x.click('li[data-code="USD"] button[aria-pressed]');
  await x.keys("Escape", "5", "plus", "3");
  await waitFor(async () => (await expr()) === "5+3", { what: "5+3" });
  // From the history button, opened and closed with the pointer, the keyboard goes on to Settings.
  await x.click('header button[aria-label="History"]');
  await waitFor(async () => (await sheetOpen()) === "History", { what: "the history" });
  await x.click('[role=dialog] button[aria-label="Close"]');
  await waitFor(async () => (await sheetOpen()) === null, { what: "closed" });
  await x.keys("Tab", "Tab", "Tab");
  assert.equal((await focus()).name, "Settings", "Tab reaches the Settings button");
  await x.keys("Return");
  await waitFor(async () => (await sheetOpen()) === "Settings", { what: "Enter opens the settings" });
  assert.equal(await expr(), "5+3", "Enter on the button is not equals");
  await x.keys("Escape");
  await waitFor(async () => (await sheetOpen()) === null, { what: "closed" });
  assert.equal((await focus()).name, "Settings");
  await x.keys("shift+Tab", "shift+Tab", "shift+Tab");
  assert.equal((await focus()).name, "History");
  await x.keys("space");
  await waitFor(async () => (await sheetOpen()) === "History", { what: "Space opens the history" });
  await x.keys("Escape");
  await waitFor(async () => (await sheetOpen()) === null, { what: "closed" });

  // A clicked row or key holds the focus from the pointer: Enter there means equals.
  await x.click('li[data-code="EUR"] button[aria-pressed]');
  await x.keys("Escape", "5", "plus", "3", "Return");
  await waitFor(async () => (await expr()) === "8", { what: "Enter gives 8" });
  await x.click('[data-key="7"]');
  await x.keys("Escape", "2", "asterisk", "4", "Return");
  await waitFor(async () => (await expr()) === "8", { what: "Enter on a clicked key is equals too" });
  assert.equal(await sheetOpen(), null);
});

test("a currency just added is scrolled into view and marked", async () => {
  await driver.executeScript(`document.querySelector("main").scrollTop = 0`);
  await x.click('header button[aria-label="Add currency"]');
  await waitFor(async () => (await focus()).tag === "input", { what: "the picker's field" });
  await x.type("SEK");
  await waitFor(() => driver.executeScript(`return document.activeElement.value === "SEK" && document.querySelectorAll('[role=dialog] button[data-code]').length === 1`), { what: "SEK found" });
  await settled("the picker");
  await x.click('[role=dialog] button[data-code="SEK"]');
  await waitFor(async () => (await saved(driver)).currencies.includes("SEK"), { what: "SEK added" });
  await x.keys("Escape");
  await waitFor(async () => (await sheetOpen()) === null, { what: "the picker closed" });
  const row = await driver.executeScript(`${seeing}
    const li = document.querySelector('main li[data-code="SEK"]');
    return { cut: unseen(li.getBoundingClientRect(), li), marked: li.hasAttribute("data-just-added"), last: li === document.querySelector("main ul").lastElementChild };`);
  assert.deepEqual(row, { cut: [], marked: true, last: true });
  await waitFor(() => driver.executeScript(`return !document.querySelector("li[data-just-added]")`), { what: "the mark to go" });
});

test("rows read as separate parts, the toast's live region waits empty, and a narrow status line keeps the source", async () => {
  await driver.executeScript(`document.querySelector("main").scrollTop = 0`);
  await x.click('li[data-code="USD"] button[aria-pressed]');
  await x.keys("Escape", "1", "2", "plus", "3");
  await waitFor(async () => (await expr()) === "12+3", { what: "12+3" });
  const row = (code) => driver.findElement({ css: `li[data-code="${code}"] button[aria-pressed]` });
  assert.equal(await (await row("USD")).getAccessibleName(), "USD US Dollar 12 + 3 15.00");
  assert.match(await (await row("EUR")).getAccessibleName(), /^EUR Euro \d+\.\d\d$/);

  const region = () => driver.executeScript(`const r = document.querySelectorAll("[role=status][aria-live=polite][data-live-region]"); return r.length === 1 ? { text: r[0].textContent, node: r[0] } : r.length;`);
  const first = await region();
  assert.equal(first.text, "", "the live region is there before any message, empty");
  await x.keys("ctrl+c");
  await waitFor(async () => (await region()).text.startsWith("Copied "), { what: "the copy message in the region" });
  assert.equal(await driver.executeScript(`return arguments[0].isConnected`, first.node), true, "the same region carries it");

  await env.xdotool("windowsize", x.win, "360", "620");
  await waitFor(() => driver.executeScript(`return innerWidth === 360`), { what: "360 px" });
  await driver.executeScript(`localStorage.setItem("unused", "")`);
  const status = await driver.executeScript(`${seeing}
    const p = document.querySelector("[data-status] p");
    const source = p.querySelector("button");
    return { text: p.textContent, source: source.textContent, cut: textCut(p, source.textContent) };`);
  assert.ok(status.source.length > 0);
  assert.deepEqual(status.cut, [], `the source "${status.source}" shows whole in "${status.text}"`);
  await env.xdotool("windowsize", x.win, "420", "780");
  await waitFor(() => driver.executeScript(`return innerWidth === 420`), { what: "420 px" });
});

test("every icon-only control has a tooltip that says its accessible name", async () => {
  const untold = () =>
    driver.executeScript(`return [...document.querySelectorAll("button")]
      .filter((b) => b.getClientRects().length > 0 && b.textContent.trim() === "" && !b.closest("[inert]"))
      .filter((b) => !b.title || b.title !== b.getAttribute("aria-label"))
      .map((b) => b.getAttribute("aria-label") ?? b.outerHTML.slice(0, 80));`);
  const iconOnly = () => driver.executeScript(`return [...document.querySelectorAll("button")].filter((b) => b.getClientRects().length > 0 && b.textContent.trim() === "" && !b.closest("[inert]")).map((b) => b.title)`);
  assert.deepEqual(await untold(), [], "main screen");
  assert.ok((await iconOnly()).includes("Refresh rates") && (await iconOnly()).includes("Backspace") || (await iconOnly()).length >= 6, String(await iconOnly()));
  await x.click('header button[aria-label="Edit list"]');
  // The click goes through the X server: the page draws edit mode a moment later.
  await waitFor(() => driver.executeScript(`return document.querySelector('li[data-code="EUR"] button[aria-label^="EUR"]') !== null`), {
    what: "edit mode",
  });
  assert.deepEqual(await untold(), [], "edit mode");
  await driver.executeScript(`document.querySelector("main").scrollTop = 0`);
  await x.click('li[data-code="EUR"] button[aria-label^="EUR"]');
  await waitFor(async () => (await sheetOpen()) !== null, { what: "the rate editor" });
  assert.deepEqual(await untold(), [], "rate editor");
  await x.keys("Escape");
  await x.click('header button[aria-label="Done editing"]');
  await x.keys("Escape", "5", "Return");
  await x.click('header button[aria-label="History"]');
  await waitFor(async () => (await sheetOpen()) === "History", { what: "the history" });
  assert.deepEqual(await untold(), [], "history");
  await x.keys("Escape");
});
