// The desktop's asks for more contrast and less motion, as the real web view sees them from the GTK
// settings: with a high-contrast theme every text on every screen reaches 4.5:1 against what lies
// behind it (3:1 for large text and icons) in both colour schemes, while the default palette stays;
// with animations off, sheets and fades appear at once and colours change at once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { sharedEnvironment, waitFor } from "./harness.mjs";
import { seed, waitForScreen } from "./page.mjs";

const env = sharedEnvironment();

async function withSettings(lines, extraEnv, body) {
  const folder = join(env.dirs.config, "gtk-3.0");
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, "settings.ini"), `[Settings]\n${lines.join("\n")}\n`);
  const driver = await env.session({ extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8", ...extraEnv } });
  try {
    await waitForScreen(driver);
    await body(driver);
  } finally {
    await driver.stopDriver();
    await rm(folder, { recursive: true, force: true });
  }
}

// Every visible text and icon of the page outside inert parts, with its contrast against the colours
// behind it and the ratio it needs. Colours go through a canvas, which turns any notation into sRGB.
const measure = (driver) =>
  driver.executeScript(`
    const ctx = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    const rgba = (c) => { ctx.clearRect(0, 0, 1, 1); ctx.fillStyle = "rgba(0,0,0,0)"; ctx.fillStyle = c; ctx.fillRect(0, 0, 1, 1); const d = ctx.getImageData(0, 0, 1, 1).data; return [d[0], d[1], d[2], d[3] / 255]; };
    const over = (top, below) => top.slice(0, 3).map((v, i) => v * top[3] + below[i] * (1 - top[3]));
    const behind = (e) => {
      const layers = [];
      for (let a = e; a; a = a.parentElement) {
        const c = rgba(getComputedStyle(a).backgroundColor);
        if (c[3] > 0) layers.push(c);
        if (c[3] >= 1) break;
      }
      let colour = layers.length && layers[layers.length - 1][3] >= 1 ? layers.pop().slice(0, 3) : rgba(getComputedStyle(document.body).backgroundColor).slice(0, 3);
      for (const layer of layers.reverse()) colour = over(layer, colour);
      return colour;
    };
    const luminance = (c) => { const [r, g, b] = c.map((v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }); return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
    const ratio = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === "visible" && !e.closest("[inert], :disabled, [aria-hidden=true]:not(svg)");
    const out = [];
    const check = (e, colour, need, what) => {
      const bg = behind(e);
      const c = rgba(colour);
      const r = ratio(over(c, bg), bg);
      out.push({ what, ratio: Math.round(r * 100) / 100, need });
    };
    for (const e of document.querySelectorAll("body *")) {
      if (!shown(e) || e.closest("svg")) continue;
      const s = getComputedStyle(e);
      const own = [...e.childNodes].some((n) => n.nodeType === 3 && n.data.trim() !== "");
      if (own) {
        const size = parseFloat(s.fontSize), bold = Number(s.fontWeight) >= 700;
        check(e, s.color, size >= 24 || (bold && size >= 18.66) ? 3 : 4.5, e.textContent.trim().slice(0, 30));
      }
      if (e instanceof HTMLInputElement && e.value === "" && e.placeholder) check(e, getComputedStyle(e, "::placeholder").color, 4.5, "placeholder " + e.placeholder);
    }
    for (const svg of document.querySelectorAll("svg")) {
      if (!shown(svg) || svg.closest("[inert], :disabled")) continue;
      check(svg, getComputedStyle(svg).color, 3, "icon " + (svg.getAttribute("class") ?? "").split(" ").slice(-1)[0] + " in " + (svg.closest("[aria-label]")?.getAttribute("aria-label") ?? svg.parentElement.tagName));
    }
    return out;`);

const weak = (found) => found.filter((f) => f.ratio < f.need).map((f) => `${f.what}: ${f.ratio} < ${f.need}`);

// The screens to look at, each left as it was found: the main screen (offline: no relay answers
// here), edit mode, and the four sheets, the history asking to confirm its clearing.
async function everyScreen(driver, look) {
  await seed(driver, {
    currencies: ["USD", "EUR", "GBP", "JPY"], active: "USD", expr: "12+3",
    adjustments: { EUR: { kind: "fee", percent: 3 } },
    history: [{ id: "h1", at: Date.now() - 60000, active: "USD", expr: "5+5", values: { USD: "10.00", EUR: "9.12" } }],
  });
  await waitFor(() => driver.executeScript(`return !!document.querySelector("[data-offline]")`), { what: "the offline marker" });
  const quiet = () => waitFor(() => driver.executeScript(`return document.getAnimations().every((a) => a.effect.getComputedTiming().iterations === Infinity)`), { what: "animations to end" });
  const click = (selector) => driver.executeScript(`document.querySelector(arguments[0]).click()`, selector);
  await look("main screen");
  await click('header button[aria-label="Edit list"]');
  await look("edit mode");
  await click('li[data-code="EUR"] button[aria-label^="EUR"]');
  await quiet();
  await look("rate editor");
  await click('[role=dialog] button[aria-label="Close"]');
  await click('header button[aria-label="Done editing"]');
  for (const [opener, name] of [["Add currency", "picker"], ["Settings", "settings"], ["History", "history"]]) {
    await click(`header button[aria-label="${opener}"]`);
    await quiet();
    if (name === "history") await click("[role=dialog] h2 + button");
    await look(name);
    await click('[role=dialog] button[aria-label="Close"]');
  }
}

test("with a high-contrast theme every text and icon reaches AA in both schemes; the default palette stays", async () => {
  for (const [theme, dark] of [["HighContrast", false], ["HighContrast:dark", true]]) {
    await withSettings([], { GTK_THEME: theme }, async (driver) => {
      assert.deepEqual(await driver.executeScript(`return [matchMedia("(prefers-contrast: more)").matches, matchMedia("(prefers-color-scheme: dark)").matches]`), [true, dark]);
      const problems = [];
      await everyScreen(driver, async (screen) => {
        for (const p of weak(await measure(driver))) problems.push(`${screen}: ${p}`);
      });
      assert.deepEqual(problems, [], `${theme}`);
    });
  }
  await withSettings([], { GTK_THEME: "Adwaita" }, async (driver) => {
    assert.equal(await driver.executeScript(`return matchMedia("(prefers-contrast: more)").matches`), false);
    const equals = await driver.executeScript(`
      const ctx = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
      ctx.fillStyle = getComputedStyle(document.querySelector('[data-key="="]')).backgroundColor; ctx.fillRect(0, 0, 1, 1);
      return [...ctx.getImageData(0, 0, 1, 1).data].slice(0, 3);`);
    assert.ok(equals.every((v, i) => Math.abs(v - [0, 188, 125][i]) <= 2), `the equals key is emerald-500 by default: ${equals}`);
  });
});

test("with the desktop's animations off, a sheet and its backdrop appear at once and colours change at once", async () => {
  const running = (driver) =>
    driver.executeScript(`return document.getAnimations().filter((a) => a.playState === "running" && a.effect.getComputedTiming().iterations !== Infinity).map((a) => a.animationName ?? a.transitionProperty ?? "?")`);
  const durations = (driver) =>
    driver.executeScript(`return ['header button[aria-label="Settings"]', "li[data-code] ", '[data-key="7"]'].map((s) => getComputedStyle(document.querySelector(s)).transitionDuration)`);
  await withSettings(["gtk-enable-animations=false"], {}, async (driver) => {
    assert.equal(await driver.executeScript(`return matchMedia("(prefers-reduced-motion: reduce)").matches`), true);
    assert.ok((await durations(driver)).every((d) => d.split(",").every((p) => parseFloat(p) === 0)), String(await durations(driver)));
    await driver.executeScript(`document.querySelector('header button[aria-label="Settings"]').click()`);
    assert.deepEqual(await running(driver), [], "nothing moves as the sheet opens");
  });
  await withSettings([], {}, async (driver) => {
    assert.equal(await driver.executeScript(`return matchMedia("(prefers-reduced-motion: reduce)").matches`), false);
    await driver.executeScript(`document.querySelector('header button[aria-label="Settings"]').click()`);
    assert.ok((await running(driver)).includes("sheet-in"), "by default the sheet slides in");
  });
});
