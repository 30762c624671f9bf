// Helpers for tests of the real interface: waiting for the main screen, reading what its rows show
// and what the store saved, seeding a saved record, and the same core in Node to say what the page
// must show (the page only draws what the core computes).
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import webdriver from "selenium-webdriver";
import { repoRoot, waitFor } from "./harness.mjs";

export const { By, Key } = webdriver;

export const english = { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" };

// A session of `env` on its main screen, in English unless `extraEnv` says otherwise.
export async function openScreen(env, { extraEnv, ...options } = {}) {
  const driver = await env.session({ ...options, extraEnv: { ...english, ...extraEnv } });
  await waitForScreen(driver);
  return driver;
}

// The main screen is drawn (rows present) by the page itself, no longer the host's snapshot of it,
// and the typeface is in.
export async function waitForScreen(driver) {
  await waitFor(
    () =>
      driver.executeScript(
        `return document.querySelectorAll("#root li[data-code]").length > 0 && !document.querySelector("#root[data-snapshot]") && document.fonts.status === "loaded"`,
      ),
    { what: "the main screen" },
  );
}

// What every row shows, in list order.
export function rows(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll("#root li[data-code]")].map((li) => {
      const main = li.querySelector("button[aria-pressed]");
      return {
        code: li.dataset.code,
        value: li.querySelector("[data-value]")?.textContent ?? null,
        expression: li.querySelector("[dir=ltr]")?.textContent ?? null,
        active: main?.getAttribute("aria-pressed") === "true",
      };
    });`);
}

// The store's saved record (the "state" member), or null.
export async function saved(driver) {
  const text = await driver.executeScript(`return localStorage.getItem("cambrel")`);
  return text ? JSON.parse(text).state : null;
}

// Replaces the saved record and reloads, so the page starts from it as after a restart. The page
// is let finish its rates check first, whose end would save over the record.
export async function seed(driver, state) {
  const checked = `JSON.parse(localStorage.getItem("cambrel") ?? "null")?.state?.lastChecked > 0`;
  await waitFor(() => driver.executeScript(`return ${checked} && document.querySelector("[data-status] .animate-spin") === null`), {
    what: "the rates check to end",
  });
  // The mark tells the old document from the new one: until the reload has begun, the old one
  // still shows its rows and would pass for the seeded screen.
  await driver.executeScript(`window.seedMark = true; localStorage.setItem("cambrel", arguments[0]); location.reload();`, JSON.stringify({ state, version: 1 }));
  await waitFor(() => driver.executeScript(`return !window.seedMark && document.readyState === "complete"`), { what: "the reload" });
  await waitForScreen(driver);
  const codes = await driver.executeScript(`return [...document.querySelectorAll("#root li[data-code]")].map((li) => li.dataset.code)`);
  if (state.currencies && JSON.stringify(codes) !== JSON.stringify(state.currencies)) throw new Error(`the page did not start from the seeded record: ${codes}`);
}

export function statusText(driver) {
  return driver.executeScript(`return document.querySelector("[data-status] p")?.textContent ?? null`);
}

export function toastText(driver) {
  return driver.executeScript(`return document.querySelector("[data-toast]")?.textContent ?? null`);
}

export const key = (driver, value) => driver.findElement(By.css(`[data-key="${value}"]`));

export async function pressKeys(driver, values) {
  for (const value of values) await (await key(driver, value)).click();
}

// The core as the page loads it, in Node, with a storage stand-in, for the expected texts.
export async function loadCore() {
  const dir = process.env.CAMBREL_WASM_DIR ?? join(repoRoot, "build/wasm/web");
  globalThis.localStorage ??= {
    items: new Map(),
    getItem(k) {
      return this.items.get(k) ?? null;
    },
    setItem(k, v) {
      this.items.set(k, String(v));
    },
    removeItem(k) {
      this.items.delete(k);
    },
  };
  const { default: create } = await import(pathToFileURL(join(dir, "cambrel-core.mjs")).href);
  const { finishCore } = await import(pathToFileURL(join(repoRoot, "web/core.mjs")).href);
  return finishCore(await create({ wasmBinary: await readFile(join(dir, "cambrel-core.wasm")) }));
}

// What the rows must show for these currencies and keys, computed by the core with the page's locale.
export function expectedRows(core, locale, { currencies, active, keys }) {
  globalThis.localStorage.removeItem("cambrel");
  const store = core.createStore({ locale });
  store.setCurrencies(currencies.includes(store.getState().active) ? currencies : [...currencies, store.getState().active]);
  store.setActive(active);
  store.setCurrencies(currencies);
  for (const k of keys) store.press(k);
  return store.mainScreen().rows.map(({ look, amount }) => ({ code: look.code, value: amount.value, expression: look.active ? amount.expression : null, active: look.active }));
}

// Page-side helpers for what a person can actually see. `unseen(rect, from)` lists what cuts a
// rectangle: the window, or an ancestor of `from` that clips its overflow; empty when it all shows.
// `textCut(container, text)` is the same for the first occurrence of a text inside a container: it
// puts an empty marker before and after it (WebKit reports no true rectangle for the text of a
// line cut with an ellipsis) and takes them out again. `ringOf(element)` is the rectangle of the
// keyboard outline that the element or one of its descendants draws, or null when none is drawn.
export const seeing = `
  const unseen = (rect, from) => {
    const cuts = [];
    const outside = (b) => rect.left < b.left - 0.5 || rect.top < b.top - 0.5 || rect.right > b.right + 0.5 || rect.bottom > b.bottom + 0.5;
    if (outside({ left: 0, top: 0, right: innerWidth, bottom: innerHeight })) cuts.push("the window");
    for (let a = from.parentElement; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX === "visible" && s.overflowY === "visible") continue;
      if (outside(a.getBoundingClientRect())) cuts.push(a.tagName.toLowerCase() + (a.className ? "." + String(a.className).split(" ")[0] : ""));
    }
    return cuts;
  };
  const textCut = (container, text) => {
    const texts = () => {
      const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
      const nodes = [];
      let all = "";
      for (let n; (n = walker.nextNode()); ) { nodes.push([n, all.length]); all += n.data; }
      return { nodes, all };
    };
    const at = texts().all.indexOf(text);
    if (at < 0) return ["not found"];
    const cutAt = (offset, after) => {
      const [node, base] = texts().nodes.findLast(([n, b]) => (after ? b < offset : b <= offset));
      const marker = document.createElement("span");
      const range = document.createRange();
      range.setStart(node, offset - base);
      range.insertNode(marker);
      const r = marker.getBoundingClientRect();
      const cut = unseen({ left: r.left, right: r.left, top: r.top, bottom: r.bottom }, marker);
      const parent = marker.parentNode;
      marker.remove();
      parent.normalize();
      return cut;
    };
    return [...new Set([...cutAt(at, false), ...cutAt(at + text.length, true)])];
  };
  const ringOf = (element) => {
    for (const e of [element, ...element.querySelectorAll("*")]) {
      const s = getComputedStyle(e);
      if (s.outlineStyle === "none" || parseFloat(s.outlineWidth) === 0) continue;
      const r = e.getBoundingClientRect();
      const grow = parseFloat(s.outlineOffset) + parseFloat(s.outlineWidth);
      return { left: r.left - grow, top: r.top - grow, right: r.right + grow, bottom: r.bottom + grow, width: s.outlineWidth, style: s.outlineStyle, color: s.outlineColor, by: e };
    }
    return null;
  };`;
