// Key press to next frame in the real app (WebKitWebDriver under Xvfb, 10 currencies): keys come
// through WebDriver as key events of the web view's window, so the whole path in the two processes
// runs: the web view's input, the global key handler, the store in WebAssembly, the save, the
// redraw, style, layout and the frame's paint.
//
// Per press:
//   delivery   from the key event's time stamp until the page's first keydown listener runs. WebDriver
//              hands the key to GTK in the program's own process, which stamps it as it makes it:
//              there is no X server in the path, the stamp is the UI process's;
//   page work  from there until the page's listeners for the key (keydown and the keypress that
//              follows) have run, with style and layout forced after them: the handlers, the
//              store, the redraw (amounts written into the rows, or Preact rendering in the
//              microtasks after a listener), and the style and layout that the frame would otherwise
//              do. What else the web process does before the frame (other tasks, garbage collection)
//              is in the frame's figures;
//   frame      the frame that draws the change: its animation callbacks run (its start), and a timer
//              queued by them runs once its rendering (style, layout, paint and the hand-over to the
//              compositor) is done (its end).
// The frame's hook is a timer of the page itself: a MessageChannel would cross to another process and
// back, which would count as waiting for the frame.
//
// The goal is the page's: the change a key makes is in the first frame after the key reached the
// page, no frame missed. The web view draws on the display's tick, so the next frame starts within
// one frame period of the key's arrival, at a point of that period that no page controls. A press
// is drawn in the next frame when its frame starts within one period of the page getting the key
// and its rendering is over before the tick after the one it was drawn for. Latency to the frame's
// end, from the key event or from the page's receipt, holds the wait for the tick, anywhere from 0
// to a whole frame, and the rendering: above one frame at p95 even for the bare text line. It is
// printed beside.
//
// The goals are on typing. A second pass, half as long, moves the active row now and then and prints
// the same figures for the arrows' presses and for the three after each, which come while the
// rows' colours still change.
//
// Beside the app, in the same run and alternating with it, the same keys go to a bare text line
// laid over the page that the probe updates instead of the app (the app never sees those keys):
// what delivery, the display's tick and the paint cost without the page's own work.
import { loadavg } from "node:os";
import { sleep, startEnvironment } from "../../tests/e2e/harness.mjs";
import { seed, waitForScreen } from "../../tests/e2e/page.mjs";

const presses = Number(process.argv[2] ?? 200);
// One frame of the 60 Hz display the web view draws on.
const frameMs = 1000 / 60;
const workGoalMs = 3;
const block = 20;
const currencies = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR", "SGD"];
// A calculation that grows and is cleared again, so most presses change all ten rows.
const cycle = ["1", "2", "3", "4", "+", "5", "6", ".", "7", "*", "8", "9", "-", "1", "0", "/", "4", "Backspace", "2", "Escape"];
// The same with the active row moved by the arrows now and then: each move redraws two rows and
// animates their colours for 0.15 s, over the presses that follow it.
const movingCycle = ["ArrowDown", "1", "2", "3", "4", "ArrowDown", "5", "6", "+", "7", "ArrowUp", "8", "9", "Backspace", "0", "ArrowUp", "1", "2", "3", "Escape"];
const arrows = new Set(["ArrowDown", "ArrowUp"]);

const probe = `
  window.__presses = { app: [], bare: [] };
  window.__restart = () => { window.__presses = { app: [], bare: [] }; };
  window.__bare = false;
  const bare = document.createElement("div");
  bare.style.cssText = "position:fixed;left:8px;top:8px;z-index:9;font:16px sans-serif;pointer-events:none";
  const bareText = document.createTextNode("");
  bare.append(bareText);
  document.body.append(bare);
  let pending = null;
  let wake = null;
  window.__waitFor = (count, done) => {
    if (window.__presses.app.length + window.__presses.bare.length >= count) done();
    else wake = () => { wake = null; done(); };
  };
  const workDone = (p) => {
    document.body.getBoundingClientRect();
    p.workEnd = performance.now();
  };
  addEventListener("keydown", (event) => {
    const p = { at: event.timeStamp, start: performance.now() };
    pending = p;
    if (window.__bare) {
      event.stopImmediatePropagation();
      event.preventDefault();
      bareText.data = bareText.data.length > 30 ? event.key : bareText.data + event.key;
      p.scriptEnd = performance.now();
      workDone(p);
      p.laidOut = p.workEnd;
    }
    requestAnimationFrame(() => {
      p.frameStart = performance.now();
      setTimeout(() => {
        p.frameEnd = performance.now();
        window.__presses[window.__bare ? "bare" : "app"].push(p);
        wake?.();
      });
    });
  }, true);
  for (const type of ["keypress", "keyup"]) {
    addEventListener(type, (event) => { if (window.__bare) { event.stopImmediatePropagation(); event.preventDefault(); } }, true);
  }
  // Registered after the page's own listeners on the same target and phase, so they run after them
  // and after the redraw of their microtasks.
  addEventListener("keydown", () => {
    if (!pending) return;
    pending.scriptEnd = performance.now();
    workDone(pending);
    pending.laidOut = pending.workEnd;
  });
  addEventListener("keypress", () => {
    if (pending) workDone(pending);
  });
  let step = Infinity;
  for (let t0 = performance.now(), last = t0, now = t0; now - t0 < 20; now = performance.now()) {
    if (now !== last) { step = Math.min(step, now - last); last = now; }
  }
  return step;`;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

const env = await startEnvironment();
try {
  const driver = await env.session({ extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" } });
  await waitForScreen(driver);
  await seed(driver, { currencies, active: "USD", expr: "" });
  const clockStep = await driver.executeScript(probe);
  // The display's period as the web view draws on it: a second of frames in a row.
  const period = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const times = [];
    const frame = (t) => (times.push(t) < 61 ? requestAnimationFrame(frame) : done((times[60] - times[0]) / 60));
    requestAnimationFrame(frame);`);
  const { Key } = await import("selenium-webdriver");
  const named = { Backspace: Key.BACK_SPACE, Escape: Key.ESCAPE, ArrowDown: Key.ARROW_DOWN, ArrowUp: Key.ARROW_UP };

  // App and bare blocks alternate, so that both see the same load on a shared machine; the app's
  // presses keep their key.
  const run = async (keys, count) => {
    await driver.executeScript(`window.__restart()`);
    let sent = 0;
    for (let app = 0, bare = 0; app < count || bare < count; ) {
      const asBare = app >= count || (bare < count && Math.floor((app + bare) / block) % 2 === 1);
      await driver.executeScript(`window.__bare = ${asBare}`);
      const value = keys[(asBare ? bare : app) % keys.length];
      // A pause of a random part of a frame first, so that keys reach both pages at every point of the
      // display's period alike, not at one set by how long the last press took.
      await sleep(Math.random() * frameMs);
      await driver.actions().sendKeys(named[value] ?? value).perform();
      sent += 1;
      await driver.executeAsyncScript(`window.__waitFor(${sent}, arguments[arguments.length - 1])`);
      if (asBare) bare += 1;
      else app += 1;
    }
    const measured = await driver.executeScript(`return window.__presses`);
    measured.app.forEach((p, i) => (p.key = keys[i % keys.length]));
    return measured;
  };

  const load = loadavg()[0];
  const measured = await run(cycle, presses);
  const rows = await driver.executeScript(`return document.querySelectorAll("#root li[data-code]").length`);
  const moving = await run(movingCycle, Math.max(movingCycle.length, Math.round(presses / 2)));
  const loadAfter = loadavg()[0];
  if (process.env.PRESS_DUMP) (await import("node:fs")).writeFileSync(process.env.PRESS_DUMP, JSON.stringify({ typing: measured, moving }));

  // Differences of clock readings to the microsecond, so that a step of 0.9999999999999432 ms reads 1.
  const figures = (list, f) => {
    const sorted = list.map((p) => Math.round(f(p) * 1000) / 1000).sort((a, b) => a - b);
    const mean = sorted.reduce((sum, x) => sum + x, 0) / sorted.length;
    return { mean, median: quantile(sorted, 0.5), p95: quantile(sorted, 0.95), max: sorted.at(-1) };
  };
  const steps = {
    delivery: (p) => p.start - p.at,
    "page work": (p) => p.workEnd - p.start,
    "  script": (p) => p.scriptEnd - p.start,
    "  layout": (p) => p.laidOut - p.scriptEnd,
    "wait": (p) => p.frameStart - p.workEnd,
    "rendering": (p) => p.frameEnd - p.frameStart,
    "to the frame's start, from the page's receipt": (p) => p.frameStart - p.start,
    "to the frame's end, from the page's receipt": (p) => p.frameEnd - p.start,
    "to the frame's end, from the key event": (p) => p.frameEnd - p.at,
  };
  // In the next frame: the frame starts within one period of the page's receipt, and its rendering is
  // over within one period of the tick it was drawn for, before the tick after that. That tick is the
  // frame's start when the frame waited for it; when the frame started as the page's work ended, the
  // tick came during the work, at the receipt at the earliest, which is taken. In frames, the later
  // of the two; the press is in the next frame when it is at most 1.
  const frames = (p) => {
    const tick = p.frameStart - p.workEnd >= clockStep ? p.frameStart : p.start;
    return Math.round(Math.max(p.frameStart - p.start, p.frameEnd - tick) * 1000) / 1000 / frameMs;
  };
  const nextFrame = (list) => {
    const sorted = list.map(frames).sort((a, b) => a - b);
    return { share: sorted.filter((x) => x <= 1).length / sorted.length, p95: quantile(sorted, 0.95) };
  };

  const ms = (x) => `${x.toFixed(1)} ms`.padStart(8);
  const pct = (x) => `${(x * 100).toFixed(1)} %`;
  console.log(`key press to next frame, ${presses} presses, ${rows} currencies, load average ${load.toFixed(2)} before, ${loadAfter.toFixed(2)} after`);
  console.log(`  page clock steps of ${clockStep.toFixed(3)} ms: a single figure is within one step, means are not biased by it`);
  console.log(`  one frame: ${frameMs.toFixed(2)} ms (60 Hz); the web view's frames, 60 in a row: ${period.toFixed(2)} ms apart`);
  const table = {};
  for (const [name, f] of Object.entries(steps)) {
    table[name] = figures(measured.app, f);
    const base = ["  script", "  layout"].includes(name) ? null : figures(measured.bare, f);
    const x = table[name];
    if (name.startsWith("to the")) console.log(`  ${name}:`);
    console.log(
      `  ${(name.startsWith("to the") ? "" : name).padEnd(11)} mean ${ms(x.mean)}  median ${ms(x.median)}  p95 ${ms(x.p95)}  max ${ms(x.max)}` +
        (base ? `   bare text line: mean ${ms(base.mean)}  p95 ${ms(base.p95)}` : ""),
    );
  }

  // Moving the active row: the arrows' presses, and the next three presses, which come while the
  // rows' colours still change.
  const afterArrow = moving.app.filter((p, i) => !arrows.has(p.key) && moving.app.slice(Math.max(0, i - 3), i).some((q) => arrows.has(q.key)));
  const arrowPresses = moving.app.filter((p) => arrows.has(p.key));
  const describe = (list) => {
    const next = nextFrame(list);
    const work = figures(list, steps["page work"]);
    return `${pct(next.share)} in the next frame, page work mean ${ms(work.mean)} p95 ${ms(work.p95)}, rendering mean ${ms(figures(list, steps.rendering).mean)}`;
  };
  console.log(`  moving the active row now and then, ${moving.app.length} presses:`);
  console.log(`    all presses         ${describe(moving.app)}`);
  console.log(`    the arrows'         ${describe(arrowPresses)}`);
  console.log(`    the 3 after them    ${describe(afterArrow)}`);
  console.log(`    bare text line      ${describe(moving.bare)}`);

  const app = nextFrame(measured.app);
  const bare = nextFrame(measured.bare);
  const work = table["page work"];
  const fromEvent = table["to the frame's end, from the key event"];
  const bareFromEvent = figures(measured.bare, steps["to the frame's end, from the key event"]);
  const met = (ok) => (ok ? "met" : "NOT MET");
  console.log(`GOAL page work per key press (handler, store, redraw, style, layout) p95: ${work.p95.toFixed(1)} ms (goal ≤ ${workGoalMs} ms) ${met(work.p95 <= workGoalMs)}`);
  console.log(
    `GOAL key press drawn in the next frame after the page got it: p95 ${app.p95.toFixed(2)} frames (goal ≤ 1) ${met(app.p95 <= 1)}, ` +
      `${pct(app.share)} of presses in the next frame; the bare text line's: ${bare.p95.toFixed(2)} frames, ${pct(bare.share)}`,
  );
  // The arrows' presses, set beside the typing figures of the goals above (the goals are on typing).
  const arrowNext = nextFrame(arrowPresses);
  const arrowWork = figures(arrowPresses, steps["page work"]);
  const arrowBare = nextFrame(moving.bare);
  console.log(
    `  arrows, ${arrowPresses.length} presses that move the active row: page work p95 ${arrowWork.p95.toFixed(1)} ms (typing's ${work.p95.toFixed(1)} ms); ` +
      `drawn in the next frame: p95 ${arrowNext.p95.toFixed(2)} frames, ${pct(arrowNext.share)} of presses (typing's ${app.p95.toFixed(2)}, ${pct(app.share)}; ` +
      `the bare text line's in that pass ${arrowBare.p95.toFixed(2)}, ${pct(arrowBare.share)})`,
  );
  console.log(
    `  key event to the frame's end, p95 / one frame (${frameMs.toFixed(1)} ms): ${(fromEvent.p95 / frameMs).toFixed(2)}; ` +
      `the bare text line's: ${(bareFromEvent.p95 / frameMs).toFixed(2)} (the wait for the display's tick is in both)`,
  );
} finally {
  await env.stop();
}
