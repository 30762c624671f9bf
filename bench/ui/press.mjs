// Key press to next frame, measured in the page: from the keydown event's time stamp to the moment
// after the next frame that follows it (a message posted from that frame's animation callback runs
// once the frame is rendered). Keys come through WebDriver as real key events, so the whole path
// runs: web view input, the global key handler, the store in WebAssembly, the save, the redraw.
import { startEnvironment, waitFor } from "../../tests/e2e/harness.mjs";
import { seed, waitForScreen } from "../../tests/e2e/page.mjs";

const presses = Number(process.argv[2] ?? 200);
const goalMs = 16;
const currencies = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR", "SGD"];
// A calculation that grows and is cleared again, so every press changes all ten rows.
const cycle = ["1", "2", "3", "4", "+", "5", "6", ".", "7", "*", "8", "9", "-", "1", "0", "/", "4", "Backspace", "2", "Escape"];

const probe = `
  window.__frames = [];
  const channel = new MessageChannel();
  let pending = null;
  channel.port1.onmessage = () => { window.__frames.push(performance.now() - pending); pending = null; };
  addEventListener("keydown", (event) => {
    pending = event.timeStamp;
    requestAnimationFrame(() => channel.port2.postMessage(0));
  }, true);`;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

const env = await startEnvironment();
try {
  const driver = await env.session({ extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" } });
  await waitForScreen(driver);
  await seed(driver, { currencies, active: "USD", expr: "" });
  await driver.executeScript(probe);
  const { Key } = await import("selenium-webdriver");
  const named = { Backspace: Key.BACK_SPACE, Escape: Key.ESCAPE };
  for (let i = 0; i < presses; ++i) {
    const value = cycle[i % cycle.length];
    await driver.actions().sendKeys(named[value] ?? value).perform();
    await waitFor(() => driver.executeScript(`return window.__frames.length === ${i + 1}`), { intervalMs: 2, what: `frame ${i + 1}` });
  }
  const rows = await driver.executeScript(`return document.querySelectorAll("#root li[data-code]").length`);
  const times = (await driver.executeScript(`return window.__frames`)).sort((a, b) => a - b);
  const median = quantile(times, 0.5);
  const p95 = quantile(times, 0.95);
  console.log(`key press to next frame, ${presses} presses, ${rows} currencies`);
  console.log(`  median ${median.toFixed(2)} ms   p95 ${p95.toFixed(2)} ms   max ${times.at(-1).toFixed(2)} ms`);
  console.log(`  p95 / one frame (${goalMs} ms): ${(p95 / goalMs).toFixed(2)}`);
} finally {
  await env.stop();
}
