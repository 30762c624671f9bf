// Amounts and calculations in Arabic-Indic and Persian digits keep the order they are written in,
// left to right, wherever they are drawn: the active row's calculation and its amount, the history,
// the toast, and the amount's tooltip.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment, waitFor } from "./harness.mjs";
import { By, seed, waitForScreen } from "./page.mjs";

const env = sharedEnvironment();

// Where each character of the element's text is drawn, left edge first, in the text's own order;
// spaces and invisible marks have no place of their own.
const places = (driver, selector) =>
  driver.executeScript(`
    const root = document.querySelector(arguments[0]);
    if (!root) return null;
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    const out = [];
    for (let n; (n = walker.nextNode()); ) {
      for (let i = 0; i < n.data.length; ++i) {
        if (/[\\s\\u061c\\u200e\\u200f\\u202a-\\u202e\\u2066-\\u2069]/.test(n.data[i])) continue;
        const range = document.createRange();
        range.setStart(n, i);
        range.setEnd(n, i + 1);
        const r = range.getBoundingClientRect();
        out.push({ c: n.data[i], x: Math.round(r.left) });
      }
    }
    return out;`, selector);

const inOrder = (found) => found.every((p, i) => i === 0 || p.x > found[i - 1].x);
const text = (found) => found.map((p) => p.c).join("");

for (const [locale, lang, code, zero, one, two, eight] of [
  ["ar_EG", "ar_EG.UTF-8", "EGP", "\u0660", "\u0661", "\u0662", "\u0668"],
  ["fa_IR", "fa_IR.UTF-8", "IRR", "\u06f0", "\u06f1", "\u06f2", "\u06f8"],
]) {
  test(`in ${locale} "100-20" and its amount are drawn left to right on the row, in the history, the toast and the tooltip`, async () => {
    const driver = await env.session({ extraEnv: { LANG: lang, LC_ALL: lang, ...(await env.locales(locale)) } });
    try {
      await waitForScreen(driver);
      await seed(driver, {
        currencies: ["USD", code], active: "USD", expr: "100-20",
        history: [{ id: "h1", at: Date.now() - 60000, active: "USD", expr: "100-20", values: { USD: "80.00" } }],
      });
      const expression = await places(driver, 'li[data-code="USD"] [data-expression]');
      assert.equal(text(expression), `${one}${zero}${zero}\u2212${two}${zero}`, "the row shows the locale's digits");
      assert.ok(inOrder(expression), `row calculation in order: ${JSON.stringify(expression)}`);
      const amount = await places(driver, 'li[data-code="USD"] [data-value]');
      assert.ok(text(amount).startsWith(`${eight}${zero}`) && inOrder(amount), `row amount in order: ${JSON.stringify(amount)}`);
      const title = await driver.executeScript(`return document.querySelector('li[data-code="USD"] [data-value]').title`);
      assert.match(title, /^\u202d.*\u202c$/, "the tooltip is held left to right");

      await driver.actions().contextClick(await driver.findElement(By.css('li[data-code="USD"] button[aria-pressed]'))).perform();
      await waitFor(() => driver.executeScript(`return document.querySelector("[data-toast]")?.textContent.startsWith("Copied ")`), { what: "the copy message" });
      const toast = await places(driver, "[data-toast]");
      assert.ok(inOrder(toast), `toast in order: ${JSON.stringify(toast)}`);

      await driver.executeScript(`document.querySelector('header button[aria-label="History"]').click()`);
      await waitFor(() => driver.executeScript(`return !!document.querySelector("[role=dialog] li[data-id] [data-amount]")`), { what: "the history entry" });
      const entry = await places(driver, "[role=dialog] li[data-id] [data-amount]");
      assert.ok(text(entry).startsWith(`${one}${zero}${zero}\u2212${two}${zero}=${eight}${zero}`), text(entry));
      assert.ok(inOrder(entry), `history entry in order: ${JSON.stringify(entry)}`);
    } finally {
      await driver.stopDriver();
    }
  });
}
