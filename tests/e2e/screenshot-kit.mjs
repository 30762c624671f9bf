// What the screenshot scripts share: the folder from the command line, one environment for the run,
// waiting for a still page, and writing a screenshot under its name.
//
//   await takeScreenshots("docs/screenshots", async ({ env, shoot, save }) => {
//     const driver = await env.session();
//     await shoot(driver, "main");          // once the page is still
//     await save(driver, "copy-message");   // as it is now
//   });
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { repoRoot, sleep, startEnvironment, waitFor } from "./harness.mjs";
import { By } from "./page.mjs";

// The images in view have loaded and nothing moves any more, but for what never stops (a spinner).
export async function settle(driver) {
  await waitFor(
    () =>
      driver.executeScript(`
        const inView = (i) => { const r = i.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight; };
        return [...document.images].filter(inView).every((i) => i.complete) && document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getTiming().iterations === Infinity);`),
    { what: "a still page" },
  );
  await sleep(300);
}

export const click = async (driver, selector) => (await driver.findElement(By.css(selector))).click();

export async function takeScreenshots(defaultFolder, body) {
  const folder = process.argv[2] ?? join(repoRoot, defaultFolder);
  await mkdir(folder, { recursive: true });
  const save = async (driver, name) => {
    await writeFile(join(folder, `${name}.png`), Buffer.from(await driver.takeScreenshot(), "base64"));
    console.log(`${name}.png`);
  };
  const shoot = async (driver, name) => {
    await settle(driver);
    await save(driver, name);
  };
  const env = await startEnvironment();
  try {
    await body({ env, shoot, save });
  } finally {
    await env.stop();
  }
}
