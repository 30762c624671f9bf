// Takes the README's screenshots of the sheets in the real app under Xvfb, each in light and dark:
// the currency picker, the settings and their licences page, the rate editor with a fee and with an
// own rate, the history, and a centred sheet on a wide window. Not a test; run it after changing
// the look:
//   node tests/e2e/sheet-screenshots.mjs [folder]      (default docs/screenshots)
import { waitFor } from "./harness.mjs";
import { By, seed, waitForScreen } from "./page.mjs";
import { click, takeScreenshots } from "./screenshot-kit.mjs";

// See sheets.test.mjs for the painting threads.
const english = { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8", WEBKIT_SKIA_GPU_PAINTING_THREADS: "0" };

function state() {
  const now = Date.now();
  const entry = (id, ago, active, expr, values) => ({ id, at: now - ago, active, expr, values });
  return {
    currencies: ["USD", "EUR", "GBP", "JPY"],
    active: "USD",
    expr: "1250*3+80",
    adjustments: { EUR: { kind: "fee", percent: 3 }, GBP: { kind: "rate", per: "EUR", value: 1.15 } },
    history: [
      entry("h5", 4 * 60000, "USD", "1250*3+80", { USD: "3830", EUR: "3330.48", GBP: "2896.07", JPY: "603203" }),
      entry("h4", 40 * 60000, "EUR", "89.9", { USD: "103.39", EUR: "89.9", GBP: "78.17", JPY: "16283" }),
      entry("h3", 26 * 3600000, "JPY", "12800+3400", { USD: "102.86", EUR: "89.45", GBP: "77.79", JPY: "16200" }),
      entry("h2", 27 * 3600000, "GBP", "45*4", { USD: "230.78", EUR: "200.68", GBP: "180", JPY: "36345" }),
      entry("h1", 5 * 86400000, "USD", "2400/12", { USD: "200", EUR: "173.92", GBP: "151.22", JPY: "31499" }),
    ],
  };
}

const closeSheet = (driver) => click(driver, '[role="dialog"] button[aria-label="Close"]');

async function shootAll(driver, scheme, shoot) {
  await waitForScreen(driver);
  await seed(driver, state());

  await click(driver, 'header button[aria-label="Add currency"]');
  await shoot(driver, `picker-${scheme}`);
  await closeSheet(driver);

  await click(driver, 'header button[aria-label="Settings"]');
  await shoot(driver, `settings-${scheme}`);
  await (await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space(.)="Open-source licences"]'))).click();
  await waitFor(() => driver.executeScript(`return document.querySelector('[role="dialog"] pre')?.textContent.startsWith("Cambrel")`), {
    what: "the licence text",
  });
  await shoot(driver, `licences-${scheme}`);
  await closeSheet(driver);

  await click(driver, 'header button[aria-label="Edit list"]');
  await click(driver, '#root li[data-code="EUR"] button[aria-label^="EUR rate"]');
  await shoot(driver, `rate-editor-fee-${scheme}`);
  await closeSheet(driver);
  await click(driver, '#root li[data-code="GBP"] button[aria-label^="GBP rate"]');
  await shoot(driver, `rate-editor-own-${scheme}`);
  await closeSheet(driver);
  await click(driver, 'header button[aria-label="Done editing"]');

  await click(driver, 'header button[aria-label="History"]');
  await shoot(driver, `history-${scheme}`);
  await closeSheet(driver);

  await driver.manage().window().setRect({ width: 1024, height: 900 });
  await click(driver, 'header button[aria-label="Add currency"]');
  await shoot(driver, `picker-wide-${scheme}`);
}

await takeScreenshots("docs/screenshots", async ({ env, shoot }) => {
  for (const [scheme, theme] of [["light", "Adwaita"], ["dark", "Adwaita:dark"]]) {
    const driver = await env.session({ extraEnv: { ...english, GTK_THEME: theme } });
    await shootAll(driver, scheme, shoot);
    await driver.stopDriver();
  }
});
