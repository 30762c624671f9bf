// The look as the web view renders it: the full-window column up to 767 px and the centred card from
// 768 px, in the light scheme and in the dark one that follows the desktop theme.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { startEnvironment, waitFor } from "./harness.mjs";
import { waitForScreen } from "./page.mjs";

const palette = {
  white: [255, 255, 255],
  black: [0, 0, 0],
  "zinc-50": [250, 250, 250],
  "zinc-100": [244, 244, 245],
  "zinc-200": [228, 228, 231],
  "zinc-800": [39, 39, 42],
  "zinc-900": [24, 24, 27],
  "zinc-950": [9, 9, 11],
  "emerald-500": [0, 188, 125],
};

// Computed colours come in whatever notation the engine keeps (lab(), oklch(), rgb()); a canvas
// turns them into sRGB bytes.
const measure = (driver) =>
  driver.executeScript(`
    const canvas = document.createElement("canvas");
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    const srgb = (color) => { ctx.clearRect(0, 0, 1, 1); ctx.fillStyle = color; ctx.fillRect(0, 0, 1, 1); return [...ctx.getImageData(0, 0, 1, 1).data].slice(0, 3); };
    const column = document.querySelector("#root > div");
    const box = column.getBoundingClientRect();
    const style = getComputedStyle(column);
    const equals = document.querySelector('[data-key="="]');
    return {
      width: innerWidth,
      page: srgb(getComputedStyle(document.body).backgroundColor),
      text: srgb(getComputedStyle(document.body).color),
      column: srgb(style.backgroundColor),
      radius: style.borderTopLeftRadius,
      box: { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) },
      equals: srgb(getComputedStyle(equals).backgroundColor),
      activeRow: srgb(getComputedStyle(document.querySelector("li[data-code]:has(button[aria-pressed=true])")).backgroundColor),
    };`);

function assertColour(got, name, what) {
  const want = palette[name];
  assert.ok(got.every((c, i) => Math.abs(c - want[i]) <= 2), `${what}: rgb(${got}) is not ${name}`);
}

async function resize(driver, width, height = 800) {
  await driver.manage().window().setRect({ width, height });
  await waitFor(() => driver.executeScript(`return innerWidth === ${width}`), { what: `a ${width} px window` });
  // A frame for the new layout.
  await driver.executeAsyncScript(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));`);
}

const envs = [];
after(async () => {
  for (const e of envs) await e.stop();
});

for (const scheme of ["light", "dark"]) {
  test(`${scheme}: full window up to 767 px, a centred card from 768 px`, async () => {
    const env = await startEnvironment();
    envs.push(env);
    const driver = await env.session({ extraEnv: { GTK_THEME: scheme === "dark" ? "Adwaita:dark" : "Adwaita" } });
    await waitForScreen(driver);
    const dark = scheme === "dark";
    assert.equal(await driver.executeScript(`return matchMedia("(prefers-color-scheme: dark)").matches`), dark);

    await resize(driver, 767);
    const narrow = await measure(driver);
    assert.equal(narrow.radius, "0px");
    assert.deepEqual([narrow.box.left, narrow.box.top, narrow.box.width, narrow.box.height], [0, 0, 767, 800]);
    assertColour(narrow.page, dark ? "zinc-950" : "zinc-100", "page");
    assertColour(narrow.column, dark ? "zinc-950" : "zinc-100", "column");
    assertColour(narrow.text, dark ? "zinc-50" : "zinc-900", "body text");
    assertColour(narrow.equals, "emerald-500", "equals key");
    assertColour(narrow.activeRow, dark ? "zinc-800" : "white", "active row");

    await resize(driver, 768);
    const wide = await measure(driver);
    assert.equal(wide.radius, "32px");
    // 420 px wide, min(880 px, window − 3 rem) high, centred in the window.
    assert.deepEqual(wide.box, { left: 174, top: 24, width: 420, height: 752 });
    assertColour(wide.page, dark ? "black" : "zinc-200", "page around the card");
    assertColour(wide.column, dark ? "zinc-950" : "zinc-100", "card");
  });
}
