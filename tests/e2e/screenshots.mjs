// Takes the README's screenshots of the real app under Xvfb: the main screen in light and dark, in
// edit mode, as the card of a wide window, with a high-contrast theme in both schemes, and in Arabic. Not a test; run it after changing the look:
//   node tests/e2e/screenshots.mjs [folder]      (default docs/screenshots)
import { sleep, waitFor } from "./harness.mjs";
import { By, seed, waitForScreen } from "./page.mjs";
import { takeScreenshots } from "./screenshot-kit.mjs";

const english = { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" };
const state = {
  currencies: ["USD", "EUR", "GBP", "JPY", "CHF"],
  active: "EUR",
  expr: "1250*3+80",
  adjustments: { JPY: { kind: "fee", percent: 1.5 } },
};

async function settle(driver) {
  await waitFor(() => driver.executeScript(`return [...document.images].every((i) => i.complete)`), { what: "the images" });
  // Past the keypad's fold and the toast's fade.
  await sleep(600);
}

await takeScreenshots("docs/screenshots", async ({ env, save }) => {
  const shoot = async (driver, name) => {
    // No button under the pointer, so none shows its hover colour.
    await driver.actions().move({ x: 1, y: 1 }).perform();
    await settle(driver);
    await save(driver, name);
  };

  let driver = await env.session({ extraEnv: { ...english, GTK_THEME: "Adwaita" } });
  await waitForScreen(driver);
  await seed(driver, state);
  await shoot(driver, "main-light");
  await driver.findElement(By.css('button[aria-label="Edit list"]')).click();
  await shoot(driver, "edit-mode");
  await driver.findElement(By.css('button[aria-label="Done editing"]')).click();
  await driver.manage().window().setRect({ width: 1024, height: 900 });
  await shoot(driver, "wide-card");
  await driver.stopDriver();

  driver = await env.session({ extraEnv: { ...english, GTK_THEME: "Adwaita:dark" } });
  await waitForScreen(driver);
  await shoot(driver, "main-dark");
  await driver.stopDriver();

  for (const [theme, name] of [["HighContrast", "contrast-light"], ["HighContrast:dark", "contrast-dark"]]) {
    driver = await env.session({ extraEnv: { ...english, GTK_THEME: theme } });
    await waitForScreen(driver);
    await shoot(driver, name);
    await driver.stopDriver();
  }

  const arabic = { LANG: "ar_EG.UTF-8", LC_ALL: "ar_EG.UTF-8", GTK_THEME: "Adwaita", ...(await env.locales("ar_EG")) };
  driver = await env.session({ extraEnv: arabic });
  await waitForScreen(driver);
  await seed(driver, { ...state, currencies: ["EGP", "USD", "EUR", "SAR"], active: "EGP", expr: "1250*3-80" });
  await shoot(driver, "arabic");
});
