// The keyboard outline as a person meets it, with real mouse clicks and key presses through the X
// server: none after a click followed by typing (on a row, a keypad key, the settings button after
// its sheet closed with Escape), the whole 2 px emerald ring once Tab moves the focus, and the keypad
// handle's ring in full although the handle spans the window inside the keypad's folding box.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment, waitFor } from "./harness.mjs";
import { openScreen, saved, seed, seeing } from "./page.mjs";

let driver, win;
const env = sharedEnvironment({}, async () => {
  driver = await openScreen(env);
  await seed(driver, { currencies: ["USD", "EUR", "GBP", "JPY"], active: "USD", expr: "" });
  win = (await env.xdotool("search", "--onlyvisible", "--name", "^Cambrel$")).trim().split("\n")[0];
  await env.xdotool("windowactivate", "--sync", win);
});

// A left click through the X server at the middle of the element the selector names.
async function clickOn(selector) {
  const { x, y } = await driver.executeScript(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    selector,
  );
  const origin = await env.geometry(win);
  await env.xdotool("mousemove", "--sync", String(origin.x + x), String(origin.y + y));
  await env.xdotool("click", "1");
}
const keys = (...names) => env.xdotool("key", "--delay", "30", ...names);

// What the focused element shows: its selector-like name and the ring it draws.
const focusRing = () =>
  driver.executeScript(`${seeing}
    const e = document.activeElement;
    const ring = ringOf(e);
    return {
      name: e.getAttribute("aria-label") ?? e.dataset.key ?? e.tagName.toLowerCase(),
      ring: ring && { style: ring.style, width: ring.width, color: ring.color, cut: unseen(ring, ring.by) },
    };`);

// Computed colours come in the engine's own notation (lab(), oklch()); a canvas gives sRGB bytes.
const srgb = (color) =>
  driver.executeScript(`
    const ctx = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    ctx.fillStyle = arguments[0]; ctx.fillRect(0, 0, 1, 1);
    return [...ctx.getImageData(0, 0, 1, 1).data].slice(0, 3);`, color);
// Typing `key` makes the calculation `expr` and leaves the focus on `name`, with no outline.
async function typeWithoutOutline(key, expr, name, what) {
  await keys(key);
  await waitFor(async () => (await saved(driver)).expr === expr, { what: expr });
  const focus = await focusRing();
  assert.equal(focus.name, name);
  assert.equal(focus.ring, null, what);
}
const emerald = async (color) => (await srgb(color)).every((c, i) => Math.abs(c - [0, 188, 125][i]) <= 2);

test("a click then typing leaves no outline; Tab brings the whole emerald ring", async () => {
  await clickOn('li[data-code="EUR"] button[aria-pressed]');
  await keys("5");
  await waitFor(async () => (await saved(driver))?.expr === "5" && (await saved(driver)).active === "EUR", { what: "EUR active with 5" });
  let focus = await focusRing();
  assert.equal(focus.name, "button", "the clicked row holds the focus");
  assert.equal(focus.ring, null, "no outline on the clicked row after typing");

  await clickOn('[data-key="7"]');
  await typeWithoutOutline("8", "578", "7", "no outline on the clicked key after typing");

  await clickOn('header button[aria-label="Settings"]');
  await waitFor(() => driver.executeScript(`return document.querySelector('[role=dialog]') !== null && document.getAnimations().length === 0`), { what: "the settings" });
  await keys("Escape");
  await waitFor(() => driver.executeScript(`return document.querySelector('[role=dialog]') === null`), { what: "Escape to close" });
  await typeWithoutOutline("9", "5789", "Settings", "no outline on the settings button after its sheet closed");

  // From the keyboard the next button shows the ring, all of it.
  await keys("Tab");
  focus = await focusRing();
  assert.notEqual(focus.name, "Settings");
  assert.ok(focus.ring, `${focus.name} shows an outline`);
  assert.deepEqual([focus.ring.style, focus.ring.width, focus.ring.cut], ["solid", "2px", []]);
  assert.ok(await emerald(focus.ring.color), `emerald-500, not ${focus.ring.color}`);

  // A click takes the ring away again, and typing does not bring it back.
  await clickOn('li[data-code="GBP"] button[aria-pressed]');
  await keys("1");
  await waitFor(async () => (await saved(driver)).active === "GBP", { what: "GBP active" });
  assert.equal((await focusRing()).ring, null);
});

test("the keypad handle reached with Tab shows its whole ring", async () => {
  await clickOn('li[data-code="USD"] button[aria-pressed]');
  let focus;
  for (let step = 0; step < 30; ++step) {
    await keys("Tab");
    focus = await focusRing();
    if (focus.name === "Hide keypad") break;
  }
  assert.equal(focus.name, "Hide keypad", "Tab reaches the handle");
  assert.ok(focus.ring, "the handle shows an outline");
  assert.deepEqual([focus.ring.style, focus.ring.width], ["solid", "2px"]);
  assert.deepEqual(focus.ring.cut, [], "nothing clips the handle's outline");

  // Space still folds the keypad once.
  await keys("space");
  await waitFor(async () => (await saved(driver)).keypadOpen === false, { what: "the keypad folded" });
});
