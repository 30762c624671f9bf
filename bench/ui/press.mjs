// Key press to next frame, measured in the page: from the keydown event's time stamp to the moment
// after the next frame that follows it (a message posted from that frame's animation callback runs
// once the frame is rendered). Keys come through WebDriver as real key events, so the whole path
// runs: web view input, the global key handler, the store in WebAssembly, the save, the redraw.
import { startEnvironment, waitFor } from "../../tests/e2e/harness.mjs";
import { seed, waitForScreen } from "../../tests/e2e/page.mjs";

const presses = Number(process.argv[2] ?? 200);
const goalMs = 16;
const workGoalMs = 3;
const currencies = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR", "SGD"];
// A calculation that grows and is cleared again, so every press changes all ten rows.
const cycle = ["1", "2", "3", "4", "+", "5", "6", ".", "7", "*", "8", "9", "-", "1", "0", "/", "4", "Backspace", "2", "Escape"];

// Two figures per press, both from the keydown's time stamp: "page work", when a message posted from
// the key handler runs and has forced style and layout (after the handlers, the store update and
// save, the redraw, which Preact does in a microtask, and the style and layout the frame would
// otherwise do); "frame", when a message posted from the next animation frame runs (after that
// frame's paint). The rest of "frame" is waiting for the display's next tick.
const probe = `
  window.__presses = [];
  const afterScript = new MessageChannel();
  const afterFrame = new MessageChannel();
  let pending = null;
  afterScript.port1.onmessage = () => {
    document.body.getBoundingClientRect();
    pending.script = performance.now() - pending.at;
  };
  afterFrame.port1.onmessage = () => { pending.frame = performance.now() - pending.at; window.__presses.push(pending); };
  addEventListener("keydown", (event) => {
    pending = { at: event.timeStamp };
    afterScript.port2.postMessage(0);
    requestAnimationFrame(() => afterFrame.port2.postMessage(0));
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
    await waitFor(() => driver.executeScript(`return window.__presses.length === ${i + 1}`), { intervalMs: 2, what: `frame ${i + 1}` });
  }
  const rows = await driver.executeScript(`return document.querySelectorAll("#root li[data-code]").length`);
  const measured = await driver.executeScript(`return window.__presses`);
  const figures = (key) => {
    const sorted = measured.map((p) => p[key]).sort((a, b) => a - b);
    return { median: quantile(sorted, 0.5), p95: quantile(sorted, 0.95), max: sorted.at(-1) };
  };
  const frame = figures("frame");
  const script = figures("script");
  const ms = (x) => `${x.toFixed(1)} ms`;
  console.log(`key press to next frame, ${presses} presses, ${rows} currencies (page clock, 1 ms resolution)`);
  console.log(`  frame:     median ${ms(frame.median)}   p95 ${ms(frame.p95)}   max ${ms(frame.max)}`);
  console.log(`  page work: median ${ms(script.median)}   p95 ${ms(script.p95)}   max ${ms(script.max)}`);
  const met = (ok) => (ok ? "met" : "NOT MET");
  console.log(`GOAL page work per key press (handler, store, redraw, style, layout) p95: ${ms(script.p95)} (goal ≤ ${workGoalMs} ms) ${met(script.p95 <= workGoalMs)}`);
  console.log(`GOAL key to next frame p95 / one frame (${goalMs} ms): ${(frame.p95 / goalMs).toFixed(2)} (goal ≤ 1) ${met(frame.p95 <= goalMs)}`);
} finally {
  await env.stop();
}
