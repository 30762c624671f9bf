// The window as a desktop application, with real input through the X server: its size follows the
// desktop's text scale, a double click on the header maximises while a drag moves, Ctrl+W and
// Ctrl+Q close it as its close button does, Ctrl+A selects nothing of the interface, a right click
// shows no browser menu, and Ctrl+V pastes an amount from the real X clipboard.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { sharedEnvironment, sleep, waitFor } from "./harness.mjs";
import { english, openScreen, saved, seed, toastText, waitForScreen } from "./page.mjs";
import { xInput } from "./x-input.mjs";

const env = sharedEnvironment({ screen: "2400x2100x24" });

const page = (driver) => driver.executeScript(`return [innerWidth, innerHeight]`);
const mainWindow = async () => (await env.xdotool("search", "--onlyvisible", "--name", "^Cambrel$")).trim().split("\n")[0];

test("at 125 % and 150 % text, and on a display scaled by 2, the page gets 420 × 780 and never less than 360 × 620", async () => {
  for (const scale of [{ GDK_DPI_SCALE: "1.25" }, { GDK_DPI_SCALE: "1.5" }, { GDK_SCALE: "2" }, { GDK_SCALE: "2", GDK_DPI_SCALE: "1.25" }]) {
    const driver = await env.session({ extraEnv: { ...english, ...scale } });
    try {
      await waitForScreen(driver);
      assert.deepEqual(await page(driver), [420, 780], `default at ${JSON.stringify(scale)}`);
      const id = await mainWindow();
      await env.xdotool("windowsize", id, "100", "100");
      const least = await waitFor(async () => {
        const now = await page(driver);
        return now[0] !== 420 ? now : undefined;
      }, { what: "the window to shrink" });
      assert.deepEqual(least, [360, 620], `smallest at ${JSON.stringify(scale)}`);
    } finally {
      await driver.stopDriver();
    }
  }
});

// The _NET_WM_STATE atoms of the window.
const maximised = async (id) => /MAXIMIZED_VERT/.test(await env.xprop("-id", id, "_NET_WM_STATE"));

test("a double click on the header maximises and restores; a drag on it moves the window", async () => {
  const driver = await openScreen(env);
  try {
    const x = await xInput(env, driver);
    // The header's own surface, between the name and the buttons.
    const gap = await driver.executeScript(`
      const name = document.querySelector("header [data-drag-region]").getBoundingClientRect();
      const buttons = document.querySelector("header > div:last-child").getBoundingClientRect();
      const header = document.querySelector("header").getBoundingClientRect();
      return { fx: ((name.right + buttons.left) / 2 - header.left) / header.width, fy: 0.5 };`);
    await x.click("header", { repeat: 2, ...gap });
    await waitFor(() => maximised(x.win), { what: "maximised by the double click" });
    await sleep(300);
    await x.click("header", { repeat: 2, ...gap });
    await waitFor(async () => !(await maximised(x.win)), { what: "restored by the second double click" });
    await sleep(300);

    const from = await env.geometry(x.win);
    await x.moveTo("header", gap.fx, gap.fy);
    await env.xdotool("mousedown", "1");
    for (let step = 1; step <= 8; ++step) await env.xdotool("mousemove_relative", "--sync", "10", "6");
    await env.xdotool("mouseup", "1");
    // Where it comes to rest.
    let last = from;
    const to = await waitFor(async () => {
      const now = await env.geometry(x.win);
      const still = now.x !== from.x && now.x === last.x && now.y === last.y;
      last = now;
      return still ? now : undefined;
    }, { what: "the window to move", intervalMs: 150 });
    assert.ok(Math.abs(to.x - from.x - 80) <= 12 && Math.abs(to.y - from.y - 48) <= 12, `moved by the drag: ${JSON.stringify([from, to])}`);
    assert.equal(await maximised(x.win), false);
  } finally {
    await driver.stopDriver();
  }
});

test("Ctrl+W and Ctrl+Q close the window with status 0, and what was typed is kept", async () => {
  for (const [keys, want, shortcut] of [[["4", "2"], "42", "ctrl+w"], [["Escape", "9"], "9", "ctrl+q"]]) {
    const app = env.launch(env.binary("cambrel"), [], english);
    const id = await env.waitForWindow(app.pid);
    await env.xdotool("windowactivate", "--sync", id);
    await sleep(1500);
    await env.xdotool("key", "--delay", "60", ...keys);
    await sleep(300);
    await env.xdotool("key", shortcut);
    assert.deepEqual(await app.exited, { code: 0, signal: null }, shortcut);
    const driver = await openScreen(env);
    try {
      assert.equal((await saved(driver)).expr, want, `${shortcut} kept ${want}`);
    } finally {
      await driver.stopDriver();
    }
  }
});

// The desktop's clipboard as another program sees it.
const clipboard = async () => {
  const child = spawn("xclip", ["-o", "-selection", "clipboard"], { env: env.env });
  let out = "";
  child.stdout.on("data", (c) => (out += c));
  await once(child, "exit");
  return out;
};
// Another program puts a text on the clipboard and serves it until it loses it.
const copyElsewhere = async (text) => {
  const child = spawn("xclip", ["-i", "-selection", "clipboard"], { env: env.env, stdio: ["pipe", "ignore", "ignore"] });
  child.stdin.end(text);
  await once(child, "exit");
  await waitFor(async () => (await clipboard()) === text, { what: "the clipboard to hold the text" });
};
// Windows on the screen: a menu would add its own.
const windows = async () => (await env.xdotool("search", "--onlyvisible", "--name", ".*")).trim().split("\n").length;

// Four rows with USD active and `expr` typed, and input through the X server.
async function fourRowsFromX(driver, expr) {
  await seed(driver, { currencies: ["USD", "EUR", "GBP", "JPY"], active: "USD", expr });
  return xInput(env, driver);
}

test("Ctrl+A selects nothing of the interface, and a right click copies a row and opens no menu", async () => {
  const driver = await openScreen(env);
  try {
    const x = await fourRowsFromX(driver, "");
    await x.click('li[data-code="USD"] button[aria-pressed]');
    await x.keys("Escape", "5");
    await waitFor(async () => (await saved(driver)).expr === "5", { what: "5" });
    await x.keys("ctrl+a");
    assert.equal(await driver.executeScript(`return getSelection().toString()`), "");
    await x.keys("ctrl+c");
    await waitFor(async () => (await toastText(driver)) === "Copied 5.00 USD", { what: "the amount copied" });
    assert.equal(await clipboard(), "5");

    const shown = await windows();
    await x.click('li[data-code="EUR"] button[aria-pressed]', { button: 3 });
    await waitFor(async () => /^Copied \S+ EUR$/.test((await toastText(driver)) ?? ""), { what: "the right click's copy" });
    await sleep(400);
    assert.equal(await windows(), shown, "no menu over the row");
    assert.equal((await saved(driver)).active, "USD", "the right click makes no row active");
    for (const where of ["[data-status] p", "header", 'button[data-key="7"]']) {
      await x.click(where, { button: 3 });
      await sleep(400);
      assert.equal(await windows(), shown, `no menu over ${where}`);
    }
    assert.equal((await saved(driver)).expr, "5");
  } finally {
    await driver.stopDriver();
  }
});

test("Ctrl+V pastes an amount from the X clipboard into the calculation, in the currency it names", async () => {
  const driver = await openScreen(env);
  try {
    const x = await fourRowsFromX(driver, "7");
    await x.click('li[data-code="GBP"] button[aria-pressed]');
    assert.equal(await driver.executeScript(`return navigator.clipboard?.readText ? navigator.clipboard.readText().then(() => "read", () => "refused") : "none"`), "refused", "the page reads no clipboard itself");
    const cases = [
      { text: "€1.234,50", expr: "1234.50", active: "EUR" },
      { text: "12.000 JPY\n", expr: "12000", active: "JPY" },
      { text: "-5", expr: "-5", active: "JPY" },
      { text: "\u202e1,234.50\u0007", expr: "1234.50", active: "JPY" },
      { text: "hello", expr: "1234.50", active: "JPY", toast: "Nothing to paste: not an amount" },
      { text: "SEK 10", expr: "1234.50", active: "JPY", toast: "Add SEK to paste its amount" },
    ];
    for (const c of cases) {
      await copyElsewhere(c.text);
      await x.keys("ctrl+v");
      await waitFor(async () => {
        const s = await saved(driver);
        return s.expr === c.expr && s.active === c.active && (!c.toast || (await toastText(driver)) === c.toast);
      }, { what: `${JSON.stringify(c.text)} pasted`, timeoutMs: 5000 });
    }
    // In a text field the field's own paste has the text; the calculation stays as it was.
    await copyElsewhere("Yen");
    await x.click('header button[aria-label="Add currency"]');
    await waitFor(() => driver.executeScript(`return document.activeElement?.tagName === "INPUT"`), { what: "the picker's field" });
    await x.keys("ctrl+v");
    await waitFor(() => driver.executeScript(`return document.activeElement.value === "Yen"`), { what: "the field's paste" });
    assert.equal((await saved(driver)).expr, "1234.50");
  } finally {
    await driver.stopDriver();
  }
});
