// Takes screenshots of the details that matter at the edges of the layout, in the real app under
// Xvfb: focus after a click and after Tab, the keypad handle's outline, the rate editor's own-rate
// row, the copy message and the expression with long figures, the active row after the arrow keys,
// the rows above an open keypad and a history entry with a long sum, all at the smallest window.
// Not a test; run it after changing the look:
//   node tests/e2e/detail-screenshots.mjs [folder]      (default docs/screenshots/details)
import { sleep, waitFor } from "./harness.mjs";
import { By, Key, seed, waitForScreen } from "./page.mjs";
import { click, takeScreenshots } from "./screenshot-kit.mjs";

const english = { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8", GTK_THEME: "Adwaita" };
const big = "999999999999999*999999999999999";
const long = "1234567.89+2345678.9*3456789-4567890/5678901+6789012.5";
const many = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "SEK"];

async function size(driver, width, height) {
  await driver.manage().window().setRect({ width, height });
  await waitFor(() => driver.executeScript(`return innerWidth === ${width} && innerHeight === ${height}`), { what: `${width} × ${height}` });
}

await takeScreenshots("docs/screenshots/details", async ({ env, shoot, save }) => {
  const driver = await env.session({ extraEnv: english });
  await waitForScreen(driver);
  const now = Date.now();
  await seed(driver, {
    currencies: ["USD", "EUR", "GBP", "JPY"],
    active: "USD",
    expr: "",
    history: [
      { id: "h2", at: now - 60000, active: "USD", expr: long, values: { USD: "21487031.95", EUR: "18684375.61", GBP: "16158244.03" } },
      { id: "h1", at: now - 120000, active: "EUR", expr: "45*4", values: { EUR: "180", USD: "207" } },
    ],
  });
  await size(driver, 420, 780);

  // A click on a row, then typing: no keyboard outline on the row.
  await driver.actions().move({ origin: await driver.findElement(By.css('li[data-code="EUR"] button[aria-pressed]')) }).click().perform();
  await driver.actions().sendKeys("5").perform();
  await driver.actions().move({ x: 1, y: 1 }).perform();
  await shoot(driver, "click-then-type");

  // Tab onto the keypad's hide handle: its whole outline.
  await driver.executeScript(`document.querySelector('button[aria-label="Refresh rates"]').focus()`);
  await driver.actions().sendKeys(Key.TAB).perform();
  await shoot(driver, "handle-outline");
  await driver.executeScript(`document.activeElement.blur()`);

  await size(driver, 360, 620);
  await shoot(driver, "narrow-keypad-open");

  // The own-rate row of the rate editor.
  await click(driver, 'header button[aria-label="Edit list"]');
  await click(driver, 'li[data-code="EUR"] button[aria-label^="EUR rate"]');
  await click(driver, '[role="dialog"] button[data-mode="rate"]');
  await shoot(driver, "narrow-own-rate");
  await click(driver, '[role="dialog"] button[aria-label="Close"]');
  await click(driver, 'header button[aria-label="Done editing"]');

  // A long sum on the active row, then its 30-digit result copied.
  await click(driver, 'li[data-code="USD"] button[aria-pressed]');
  await driver.actions().sendKeys(Key.ESCAPE, ...long).perform();
  await driver.actions().move({ x: 1, y: 1 }).perform();
  await shoot(driver, "narrow-long-expression");
  await driver.actions().sendKeys(Key.ESCAPE, ...big, Key.ENTER).perform();
  await driver.actions().keyDown(Key.CONTROL).sendKeys("c").keyUp(Key.CONTROL).perform();
  await waitFor(() => driver.executeScript(`return document.querySelector("[data-toast]") !== null`), { what: "the copy message" });
  // Past its fade-in, well within its 1600 ms.
  await sleep(400);
  await save(driver, "narrow-copy-message");

  await click(driver, 'header button[aria-label="History"]');
  await shoot(driver, "narrow-history-long-sum");
  await click(driver, '[role="dialog"] button[aria-label="Close"]');

  // Eight currencies; the down arrow to the last one.
  await seed(driver, { currencies: many, active: "USD", expr: "250", keypadOpen: true });
  await driver.actions().sendKeys(...many.slice(1).map(() => Key.ARROW_DOWN)).perform();
  await shoot(driver, "narrow-arrow-to-last");
  await driver.stopDriver();
});
