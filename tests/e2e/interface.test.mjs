// The real interface in the real web view: keypad and keyboard typing against what the core computes,
// the value's size as it grows, "=", switching rows, copying, the backspace long press, folding the
// keypad by swipe, reordering from the keyboard, the offline status line (there is no network here)
// and a restart. The tests of this file run in order on one page, each starting from what the
// previous one left.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment, waitFor, sleep } from "./harness.mjs";
import { By, Key, expectedRows, key, loadCore, openScreen, pressKeys, rows, saved, seed, statusText, toastText } from "./page.mjs";

const currencies = ["USD", "EUR", "GBP", "JPY"];

let driver, core;
const env = sharedEnvironment({}, async () => {
  core = await loadCore();
  driver = await openScreen(env);
  await seed(driver, { currencies, active: "USD", expr: "" });
});

const shows = async (want, what) => {
  await waitFor(async () => JSON.stringify(await rows(driver)) === JSON.stringify(want), { what, timeoutMs: 5000 }).catch(async () => {
    assert.deepEqual(await rows(driver), want, what);
  });
};

test("keypad and keyboard typing show the core's values in every row and the expression line", async () => {
  await pressKeys(driver, ["1", "2", "()", "5", "+", "7", ".", "5", "()", "*", "3"]);
  await shows(expectedRows(core, "en-US", { currencies, active: "USD", keys: ["1", "2", "()", "5", "+", "7", ".", "5", "()", "*", "3"] }), "keypad");
  const line = (await rows(driver))[0].expression;
  assert.match(line, /\u00D7/, "operators in display form");

  // Escape clears; "x", "," and Backspace map to keypad keys; Tab and letters type nothing.
  await driver.actions().sendKeys(Key.ESCAPE, "2", "5", "0", "0", "x", "4", ",", "5", "7", Key.BACK_SPACE, "-", "9", "a", Key.TAB).perform();
  const typed = ["clear", "2", "5", "0", "0", "*", "4", ".", "5", "7", "back", "-", "9"];
  await shows(expectedRows(core, "en-US", { currencies, active: "USD", keys: typed }), "keyboard");
  assert.equal((await rows(driver))[0].expression, "2,500 \u00D7 4.5 \u2212 9");
});

test("a longer value is drawn in a smaller size, step by step, as it is typed", async () => {
  // Digits typed after Escape, the active value's text, and its font size and line height in rem.
  const steps = [
    [1, "1.00", 1.75, 2.625],
    [9, "123,456,789.00", 1.5, 2],
    [12, "123,456,789,012.00", 1.25, 1.75],
    [13, "1,234,567,890,123.00", 1.125, 1.75],
    [1, "1.00", 1.75, 2.625],
  ];
  for (const [digits, text, size, lineHeight] of steps) {
    await driver.actions().sendKeys(Key.ESCAPE, ..."1234567890123".slice(0, digits)).perform();
    await waitFor(async () => (await rows(driver))[0].value === text, { what: text });
    const drawn = await driver.executeScript(`const value = document.querySelector('li[data-code="USD"] [data-value]');
      const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
      const style = getComputedStyle(value);
      return [parseFloat(style.fontSize) / rem, parseFloat(style.lineHeight) / rem];`);
    assert.deepEqual(drawn, [size, lineHeight], text);
  }
});

test('"=" records the calculation in history, then shows the rounded result', async () => {
  await driver.actions().sendKeys(Key.ESCAPE, "1", "0", "/", "3", Key.ENTER).perform();
  await waitFor(async () => (await saved(driver))?.expr === "3.33", { what: "the rounded result" });
  const state = await saved(driver);
  assert.equal(state.history[0].expr, "10/3");
  assert.equal(state.history[0].values.USD, "3.33");
  const [usd] = await rows(driver);
  assert.deepEqual([usd.value, usd.expression], ["3.33", ""]);
});

test("choosing a row makes it active with the amount carried over; arrows move the active row", async () => {
  const before = await rows(driver);
  await driver.findElement(By.css('li[data-code="EUR"] button[aria-pressed]')).click();
  await waitFor(async () => (await saved(driver)).active === "EUR", { what: "EUR active" });
  const after = await rows(driver);
  assert.equal(after[1].active, true);
  assert.equal(after[1].value, before[1].value, "EUR keeps the amount it showed");
  assert.equal((await saved(driver)).keypadOpen, true);

  await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_DOWN).perform();
  await waitFor(async () => (await saved(driver)).active === "JPY", { what: "JPY active" });
  await sleep(200);
  assert.equal((await saved(driver)).active, "JPY", "no wrap-around past the last row");
  await driver.actions().sendKeys(Key.ARROW_UP, Key.ARROW_UP).perform();
  await waitFor(async () => (await saved(driver)).active === "EUR", { what: "back to EUR" });
});

test("once the rows stop fading, only the active row has its shadow, however fast the arrows came", async () => {
  // Down and back before a fade ends: the rows' colours and shadows must still come to rest.
  await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_UP).perform();
  await waitFor(async () => (await saved(driver)).active === "GBP", { what: "GBP active" });
  await waitFor(() => driver.executeScript(`return document.getAnimations().filter((a) => a instanceof CSSTransition).length === 0`), { what: "the fades to end" });
  const shadows = await driver.executeScript(
    `return Object.fromEntries([...document.querySelectorAll("#root li[data-code]")].map((li) => [li.dataset.code, getComputedStyle(li).boxShadow]))`,
  );
  for (const [code, shadow] of Object.entries(shadows)) {
    const visible = (shadow.match(/rgba?\([^)]*\)/g) ?? []).filter((c) => !/, 0\)$/.test(c));
    assert.deepEqual(visible.length, code === "GBP" ? 2 : 0, `${code}: ${shadow}`);
  }
  await driver.actions().sendKeys(Key.ARROW_UP).perform();
  await waitFor(async () => (await saved(driver)).active === "EUR", { what: "back to EUR" });
});

test("Ctrl+C copies the active amount in stored form and says so; a selection is left to the browser", async () => {
  const eur = (await rows(driver))[1];
  await driver.actions().keyDown(Key.CONTROL).sendKeys("c").keyUp(Key.CONTROL).perform();
  await waitFor(async () => (await toastText(driver)) === `Copied ${eur.value} EUR`, { what: "the copy toast" });

  // The clipboard holds the plain stored text: paste it into a field of the page.
  await driver.executeScript(`const i = document.createElement("input"); i.id = "paste"; document.body.append(i); i.focus();`);
  await driver.actions().keyDown(Key.CONTROL).sendKeys("v").keyUp(Key.CONTROL).perform();
  const pasted = await waitFor(() => driver.executeScript(`return document.getElementById("paste").value`), { what: "the paste" });
  assert.equal(pasted, (await saved(driver)).expr || "0");
  await driver.executeScript(`document.getElementById("paste").remove()`);

  // The toast goes after 1600 ms.
  await waitFor(async () => (await toastText(driver)) === null, { what: "the toast to go", timeoutMs: 4000 });
  await driver.executeScript(`
    const r = document.createRange(); r.selectNodeContents(document.querySelector("header span"));
    getSelection().removeAllRanges(); getSelection().addRange(r);`);
  await driver.actions().keyDown(Key.CONTROL).sendKeys("c").keyUp(Key.CONTROL).perform();
  await sleep(400);
  assert.equal(await toastText(driver), null, "with a selection, no copy message");
  await driver.executeScript(`getSelection().removeAllRanges()`);
});

test("a long press on a row copies its value without choosing the row", async () => {
  const gbp = (await rows(driver)).find((r) => r.code === "GBP");
  const main = await driver.findElement(By.css('li[data-code="GBP"] button[aria-pressed]'));
  await driver.actions().move({ origin: main }).press().pause(800).release().perform();
  await waitFor(async () => (await toastText(driver)) === `Copied ${gbp.value} GBP`, { what: "the long-press copy" });
  await sleep(200);
  assert.equal((await saved(driver)).active, "EUR", "the release did not choose GBP");
});

test("holding backspace clears the expression without deleting once more on release", async () => {
  await pressKeys(driver, ["clear", "4", "5", "6"]);
  const back = await key(driver, "back");
  await driver.actions().move({ origin: back }).press().pause(250).release().perform();
  await waitFor(async () => (await saved(driver)).expr === "45", { what: "a short press deletes one" });
  await driver.actions().move({ origin: back }).press().pause(800).release().perform();
  await waitFor(async () => (await saved(driver)).expr === "", { what: "the long press clears" });
  await pressKeys(driver, ["7"]);
  assert.equal((await saved(driver)).expr, "7", "the release deleted nothing");
});

test("the keypad folds away with a swipe down on its handle and comes back with a swipe up on the bar", async () => {
  const handle = await driver.findElement(By.css('button[aria-label="Hide keypad"]'));
  await driver.actions().move({ origin: handle }).press().move({ origin: handle, y: -40 }).release().perform();
  await sleep(200);
  assert.equal((await saved(driver)).keypadOpen, true, "a swipe up on the handle does nothing");

  await driver.actions().move({ origin: handle }).press().move({ origin: handle, y: 40 }).release().perform();
  await waitFor(async () => (await saved(driver)).keypadOpen === false, { what: "the keypad closed" });
  await sleep(400);
  const reachable = await driver.executeScript(`return document.querySelector('[data-key="7"]').closest("[inert]") !== null`);
  assert.equal(reachable, true, "the folded keys are inert");

  // Typing still works with the keypad folded.
  await driver.actions().sendKeys("8").perform();
  await waitFor(async () => (await saved(driver)).expr === "78", { what: "typing while folded" });

  const bar = await driver.findElement(By.xpath('//button[normalize-space()="Show keypad"]'));
  await driver.actions().move({ origin: bar }).press().move({ origin: bar, y: -40 }).release().perform();
  await waitFor(async () => (await saved(driver)).keypadOpen === true, { what: "the keypad open again" });
});

test("in edit mode a row picked up from the keyboard moves, and the calculation ignores those keys", async () => {
  await driver.findElement(By.css('button[aria-label="Edit list"]')).click();
  const grip = await driver.findElement(By.css('button[aria-label="Reorder GBP"]'));
  assert.equal(await grip.getAttribute("aria-roledescription"), "sortable");
  const describedBy = await grip.getAttribute("aria-describedby");
  const description = await driver.executeScript(`return document.getElementById(arguments[0]).textContent.trim().split(/\\s*\\n\\s*/)`, describedBy);
  assert.deepEqual(description, [
    "To pick up a draggable item, press the space bar.",
    "While dragging, use the arrow keys to move the item.",
    "Press space again to drop the item in its new position, or press escape to cancel.",
  ]);
  const before = await saved(driver);
  await driver.executeScript(`arguments[0].focus()`, grip);
  // Every announcement of the live region, in order.
  await driver.executeScript(`
    window.__announced = [];
    const region = document.querySelector('[aria-live="assertive"]');
    new MutationObserver(() => __announced.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });`);
  const announced = () => driver.executeScript(`return __announced`);
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitFor(async () => (await announced()).includes("Picked up draggable item GBP."), { what: "the pick-up announcement" });
  await driver.actions().sendKeys(Key.ARROW_UP).perform();
  await waitFor(async () => (await announced()).includes("Draggable item GBP was moved over droppable area EUR."), { what: "over EUR" });
  await driver.actions().sendKeys(Key.ARROW_UP).perform();
  await waitFor(async () => (await announced()).includes("Draggable item GBP was moved over droppable area USD."), { what: "over USD" });
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitFor(async () => (await saved(driver)).currencies.join() === "GBP,USD,EUR,JPY", { what: "the new order" });
  assert.equal((await announced()).at(-1), "Draggable item GBP was dropped over droppable area USD");
  // Escape puts a row picked up again back where it was, and says so.
  await driver.executeScript(`arguments[0].focus()`, await driver.findElement(By.css('button[aria-label="Reorder GBP"]')));
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitFor(async () => (await announced()).at(-1) === "Picked up draggable item GBP.", { what: "the second pick-up" });
  await driver.actions().sendKeys(Key.ARROW_DOWN).perform();
  await waitFor(async () => (await announced()).at(-1) === "Draggable item GBP was moved over droppable area USD.", { what: "over USD" });
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => (await announced()).at(-1) === "Dragging was cancelled. Draggable item GBP was dropped.", { what: "the cancel announcement" });
  assert.equal((await saved(driver)).currencies.join(), "GBP,USD,EUR,JPY");
  await sleep(100);
  const after = await saved(driver);
  assert.deepEqual([after.active, after.expr], [before.active, before.expr], "Enter and the arrows did not reach the calculation");

  // In edit mode a click on a row opens its rate sheet and never changes the active currency.
  await driver.findElement(By.css('button[aria-label="JPY rate: market rate"]')).click();
  await waitFor(() => driver.executeScript(`return document.querySelector('[role=dialog]')?.getAttribute("aria-label")`), { what: "the rate sheet" });
  await driver.actions().sendKeys("5", Key.ESCAPE).perform();
  await waitFor(() => driver.executeScript(`return document.querySelector('[role=dialog]') === null`), { what: "Escape closes the sheet" });
  assert.equal((await saved(driver)).expr, before.expr, "keys typed in a sheet never reach the calculation");
  assert.equal((await saved(driver)).active, before.active);
  await driver.findElement(By.css('button[aria-label="Done editing"]')).click();
});

// The amounts are written into rows that may have been drawn anew in between: after a reorder, a
// change of the active row and edit mode, each row must still show its own currency's amount.
test("every row keeps showing its own amount through typing, a new active row and edit mode", async () => {
  const rowsForSaved = async () => {
    localStorage.setItem("cambrel", await driver.executeScript(`return localStorage.getItem("cambrel")`));
    const store = core.createStore({ locale: "en-US" });
    store.restoreState();
    return store.mainScreen().rows.map(({ look, amount }) => ({ code: look.code, value: amount.value, expression: look.active ? amount.expression : null, active: look.active }));
  };
  const showsSaved = async (what) => {
    await waitFor(async () => JSON.stringify(await rows(driver)) === JSON.stringify(await rowsForSaved()), { what, timeoutMs: 5000 }).catch(async () => {
      assert.deepEqual(await rows(driver), await rowsForSaved(), what);
    });
  };
  await driver.actions().sendKeys(Key.ESCAPE, "4", "8", "+", "2").perform();
  await waitFor(async () => (await saved(driver)).expr === "48+2", { what: "the typed sum" });
  await showsSaved("typed in the reordered list");
  await driver.findElement(By.css('li[data-code="JPY"] button[aria-pressed]')).click();
  await waitFor(async () => (await saved(driver)).active === "JPY", { what: "JPY active" });
  await driver.actions().sendKeys("0").perform();
  await waitFor(async () => (await saved(driver)).expr.endsWith("0"), { what: "a digit in JPY" });
  await showsSaved("JPY made active, then typed in");
  await driver.findElement(By.css('button[aria-label="Edit list"]')).click();
  await driver.findElement(By.css('button[aria-label="Done editing"]')).click();
  await showsSaved("after edit mode");
  await driver.actions().sendKeys(Key.BACK_SPACE).perform();
  await showsSaved("a backspace after edit mode");
  await driver.findElement(By.css('li[data-code="EUR"] button[aria-pressed]')).click();
  await waitFor(async () => (await saved(driver)).active === "EUR", { what: "EUR active again" });
  await showsSaved("EUR made active again");
});

test("without a network the status line shows the offline form and the table in use", async () => {
  await waitFor(async () => (await statusText(driver))?.startsWith("Offline \u00B7 rates from "), { what: "the offline line" });
  assert.equal(await driver.executeScript(`return document.querySelector("[data-offline]") !== null`), true);
  assert.ok((await saved(driver)).lastChecked > 0);
});

// Last of the pointer tests: after a right click the driver's pointer no longer holds presses.
test("a right click on a row copies its value; the web view's menu stays shut", async () => {
  const eur = (await rows(driver)).find((r) => r.code === "EUR");
  const main = await driver.findElement(By.css('li[data-code="EUR"] button[aria-pressed]'));
  await waitFor(async () => (await toastText(driver)) === null, { what: "no toast", timeoutMs: 4000 });
  await driver.actions().contextClick(main).perform();
  await waitFor(async () => (await toastText(driver)) === `Copied ${eur.value} EUR`, { what: "the right-click copy" });
});

test("everything survives a restart of the app", async () => {
  const before = { state: await saved(driver), rows: await rows(driver) };
  await driver.stopDriver();
  driver = await openScreen(env);
  const after = await rows(driver);
  assert.deepEqual(after.map((r) => r.code), ["GBP", "USD", "EUR", "JPY"]);
  assert.deepEqual(after, before.rows);
  const state = await saved(driver);
  assert.deepEqual([state.expr, state.active], [before.state.expr, before.state.active]);
  assert.deepEqual(state.history, before.state.history);
  assert.ok(state.history.some((entry) => entry.expr === "10/3"));
  // The restored expression is fresh: the next digit starts a new one.
  await driver.actions().sendKeys("9").perform();
  await waitFor(async () => (await saved(driver)).expr === "9", { what: "a fresh start" });
});
