// Takes the README's screenshots of past days in the real app under Xvfb: the list at a past day's
// rates with its chip, and the rate editor's chart, in light and dark. The update test build (make
// build-update-test) asks a loopback server of the relay's files on its fixed port. Not a test:
//   flock /tmp/cambrel-e2e.lock node tests/e2e/pastday-screenshots.mjs [folder]   (default docs/screenshots)
import { spawn, execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot, waitFor } from "./harness.mjs";
import { By, Key, seed, waitForScreen } from "./page.mjs";
import { settle, takeScreenshots } from "./screenshot-kit.mjs";
import { writePastRelayFolder } from "../support/past_relay_folder.mjs";

const build = join(repoRoot, "build/update-test");
const certDir = join(build, "rates-ca");
const english = { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" };
const work = await mkdtemp(join(tmpdir(), "cambrel-pastday-shots-"));
execFileSync(join(repoRoot, "tests/support/make_test_ca.sh"), [certDir]);
await writePastRelayFolder(work);
const server = spawn("node", [join(repoRoot, "tests/support/static_relay.mjs"), certDir, work, "47444"], { stdio: ["pipe", "ignore", "inherit"] });

const state = {
  currencies: ["EUR", "USD", "JPY", "GBP"],
  active: "EUR",
  expr: "84.5",
  adjustments: { GBP: { kind: "fee", percent: 2 } },
};

async function pickDay(driver, day) {
  await driver.findElement(By.css('button[aria-label="Rates of another day"]')).click();
  const field = await driver.wait(async () => (await driver.findElements(By.css("[data-day-picker] input[type=date]")))[0], 5000);
  await settle(driver);
  await driver.executeScript(`arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event("input", { bubbles: true }));`, field, day);
  await driver.findElement(By.css("[data-day-picker] button[type=submit]")).click();
  await waitFor(() => driver.executeScript(`return document.querySelector("[data-chip-text]") !== null && document.querySelector("[role=dialog]") === null`), { what: "the chip" });
}

try {
  await takeScreenshots("docs/screenshots", async ({ env, shoot }) => {
    for (const scheme of ["light", "dark"]) {
      const driver = await env.session({
        binary: join(build, "host/cambrel-webdriver"),
        extraEnv: { ...english, GTK_THEME: scheme === "dark" ? "Adwaita:dark" : "Adwaita" },
      });
      await waitForScreen(driver);
      await seed(driver, state);
      await pickDay(driver, "2026-03-15");
      await driver.actions().move({ x: 1, y: 1 }).perform();
      await shoot(driver, `past-day-${scheme}`);

      await driver.findElement(By.css('button[aria-label="Back to today\'s rates"]')).click();
      await driver.findElement(By.css('button[aria-label="Edit list"]')).click();
      await driver.findElement(By.css('#root li[data-code="EUR"] button[aria-label="EUR rate: market rate"]')).click();
      const open = await driver.wait(async () => (await driver.findElements(By.xpath('//button[normalize-space()="EUR over time"]')))[0], 5000);
      await settle(driver);
      await open.click();
      const plot = await driver.wait(async () => (await driver.findElements(By.css("[data-chart-plot][tabindex='0']")))[0], 10000);
      await plot.sendKeys(Key.END, Key.PAGE_DOWN, Key.PAGE_DOWN);
      await driver.executeScript(`document.querySelector("[data-rate-chart]").scrollIntoView({ block: "end" })`);
      await shoot(driver, `rate-chart-${scheme}`);
      await driver.stopDriver();
    }
  });
} finally {
  server.kill();
  await rm(work, { recursive: true, force: true });
}
