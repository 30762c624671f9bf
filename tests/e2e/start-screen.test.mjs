// A returning user's main screen comes with the entry document, drawn from what the window kept as it
// closed, before any script has run; the page's first render takes those very elements over, and keys
// typed before that are kept and go to the screen in order.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { sharedEnvironment, pageCall, sleep, waitFor } from "./harness.mjs";
import { By, Key, key, pressKeys, saved, waitForScreen } from "./page.mjs";

const env = sharedEnvironment();

const folder = () => env.dirs.app;
const screenFile = () => join(folder(), "screen.html");
const marks = (driver) => driver.executeScript(`return performance.getEntriesByType("mark").map((m) => [m.name, m.detail ?? null])`);
// What the entry document brings inside its root, as the host serves it now.
const served = (driver) =>
  driver.executeAsyncScript(`const done = arguments[0];
    fetch("/").then((r) => r.text()).then((text) => {
      const root = new DOMParser().parseFromString(text, "text/html").getElementById("root");
      done({ snapshot: root.hasAttribute("data-snapshot"), inert: root.hasAttribute("inert"), markup: root.innerHTML });
    });`);

// The test host of this environment, and its window.
const appProcess = () => env.processes("cambrel-webdriver")[0];
const appWindow = async () => env.waitForWindow(await waitFor(appProcess, { what: "the app's process" }));

// A session that leaves the user's screen with this expression once its rates check is over, and
// closes as the window's close button does.
async function leaveScreenWith(keys) {
  const driver = await env.session();
  await waitForScreen(driver);
  await waitFor(() => driver.executeScript(`return document.querySelector("[data-status] .animate-spin") === null && JSON.parse(localStorage.getItem("cambrel") ?? "null")?.state?.lastChecked > 0`), {
    what: "the rates check to end",
  });
  await pressKeys(driver, keys);
  await waitFor(async () => (await saved(driver))?.expr === keys.join(""), { what: "the keys saved" });
  // Closed at once, as the window's close button does: the record not sent yet and its screen go to
  // the host as the window closes.
  await env.close(await appWindow());
  await waitFor(() => !appProcess(), { what: "the app to end" });
  await driver.stopDriver();
  await waitFor(() => existsSync(screenFile()), { what: "the host to keep the screen" });
}

test("the screen left behind is drawn by the entry document and taken over unchanged", async () => {
  const first = await env.session();
  await waitForScreen(first);
  // A first start has nothing to show before the page draws.
  assert.ok(!(await marks(first)).some(([name]) => /snapshot|taken-over/.test(name)));
  await first.stopDriver();
  await leaveScreenWith(["1", "2", "+", "3"]);

  const driver = await env.session();
  await waitForScreen(driver);
  const names = (await marks(driver)).map(([name]) => name);
  assert.ok(names.includes("cambrel:taken-over"), `the first render reused the snapshot's elements: ${names}`);
  assert.equal((await saved(driver)).expr, "12+3");
  const { snapshot, inert, markup } = await served(driver);
  assert.ok(snapshot && inert, "served marked and inert");
  assert.doesNotMatch(markup, /data-toast|data-update|role="dialog"/);

  // The same pixels: the screen as the page drew it (the rates' age hidden, as the snapshot hides it),
  // then the served markup put in its place.
  // Flags load lazily: those in view, then a frame with them.
  const flagsIn = () =>
    waitFor(
      () =>
        driver.executeAsyncScript(`const done = arguments[0];
          const inView = [...document.images].filter((i) => i.getBoundingClientRect().top < innerHeight);
          if (!inView.every((i) => i.complete && i.naturalWidth > 0)) return done(false);
          requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`),
      { what: "the flags in view" },
    );
  await driver.executeScript(`document.querySelector("[data-status] > p").style.visibility = "hidden"`);
  await flagsIn();
  const drawn = await driver.takeScreenshot();
  await driver.executeScript(`document.getElementById("root").innerHTML = arguments[0]`, markup);
  await flagsIn();
  const taken = await driver.takeScreenshot();
  const differing = await driver.executeAsyncScript(`const [a, b, done] = arguments;
    const pixels = (png) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => {
        const c = document.createElement("canvas");
        c.width = image.width; c.height = image.height;
        const g = c.getContext("2d", { willReadFrequently: true });
        g.drawImage(image, 0, 0);
        resolve(g.getImageData(0, 0, c.width, c.height).data);
      };
      image.src = "data:image/png;base64," + png;
    });
    Promise.all([pixels(a), pixels(b)]).then(([x, y]) => {
      if (x.length !== y.length) return done(-1);
      let n = 0;
      // Edges may round apart between two drawings of the same page: painted on the CPU, the rounded
      // corner of the active row's ring by up to 14 levels now and then.
      for (let i = 0; i < x.length; i += 4) if (Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2])) > 20) n++;
      done(n);
    });`, drawn, taken);
  if (differing !== 0) {
    writeFileSync("/tmp/ss-drawn.png", drawn, "base64");
    writeFileSync("/tmp/ss-snap.png", taken, "base64");
  }
  assert.equal(differing, 0, "the snapshot looks as the screen the page draws");
  await driver.stopDriver();
});

test("keys typed while the snapshot is shown are kept and reach the screen in order", async () => {
  await leaveScreenWith(["7"]);
  // The core arrives late, as on a slow machine: the snapshot is all there is meanwhile.
  const driver = await env.session({ extraEnv: { CAMBREL_TEST_CORE_DELAY_MS: "2500" } });
  await waitFor(() => driver.executeScript(`return document.querySelector("#root[data-snapshot][data-shown] li[data-code]") !== null`), {
    what: "the snapshot shown",
  });
  const win = await appWindow();
  await env.xdotool("windowfocus", "--sync", win);
  await env.xdotool("key", "--delay", "30", "plus", "8", "asterisk", "2", "BackSpace", "3");
  // Still the snapshot: nothing has acted on them yet.
  assert.equal(await driver.executeScript(`return document.getElementById("root").hasAttribute("data-snapshot")`), true);
  await waitForScreen(driver);
  await waitFor(async () => (await saved(driver))?.expr === "7+8*3", { what: "the kept keys applied" });
  // Six keys, and the Shift presses under "+" and "*".
  const kept = (await marks(driver)).find(([name]) => name === "cambrel:keys-kept");
  assert.ok(kept?.[1] >= 6, `kept while the snapshot was shown: ${kept}`);
  await driver.stopDriver();
});

// A change made while a sheet is open is saved without its screen: only the plain main screen is
// kept, when the window closes after the sheet has, and nothing while the sheet is still open.
test("only the plain main screen is kept, never a sheet over it", async () => {
  const toggleHistoryInSettings = async (driver) => {
    await (await driver.findElement(By.css('button[aria-label="Settings"]'))).click();
    await waitFor(() => driver.executeScript(`return document.querySelector('[role="dialog"] [role="switch"]') !== null`), { what: "the settings sheet" });
    const before = (await saved(driver)).keepHistory;
    await (await driver.findElement(By.css('[role="switch"]'))).click();
    await waitFor(async () => (await saved(driver)).keepHistory !== before, { what: "the switch saved" });
  };
  const closeApp = async (driver) => {
    await env.close(await appWindow());
    await waitFor(() => !appProcess(), { what: "the app to end" });
    await driver.stopDriver();
  };

  let driver = await env.session();
  await waitForScreen(driver);
  await toggleHistoryInSettings(driver);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(() => driver.executeScript(`return document.querySelector('[role="dialog"]') === null`), { what: "the sheet closed" });
  await closeApp(driver);

  driver = await env.session();
  await waitForScreen(driver);
  assert.ok((await marks(driver)).some(([name]) => name === "cambrel:taken-over"), "the screen left after the sheet closed");
  assert.doesNotMatch((await served(driver)).markup, /role="dialog"/);
  await toggleHistoryInSettings(driver);
  await closeApp(driver);

  driver = await env.session();
  await waitForScreen(driver);
  assert.ok(!(await marks(driver)).some(([name]) => /snapshot|taken-over/.test(name)), "no screen kept while the sheet was open");
  await driver.stopDriver();
});

// Markup a page gone wrong could send as its screen: what the host serves stays inside the inert
// root, links nothing and runs nothing, and a real click at the next start opens nothing.
test("a screen that tries to leave the inert root is served as the host wrote it, inside it", async () => {
  const hostile =
    `</div><a href="https://example.com/escaped" style="position:fixed;inset:0;z-index:99" target="_blank"></a>` +
    `<div id="root" onclick="alert(1)"><!-- </div><a href="https://example.com/comment"> --><![CDATA[</div>]]>` +
    `<template><a href="https://example.com/template">t</a></template><svg><a href="https://example.com/svg"><rect width="9999" height="9999"></rect></a>` +
    `<foreignObject><div><a href="https://example.com/foreign">f</a></div></foreignObject></svg><p><span>unclosed`;
  let driver = await env.session();
  await waitForScreen(driver);
  const bodyOf = (text) => driver.executeScript(`const doc = new DOMParser().parseFromString(arguments[0], "text/html");
    return { after: [...doc.body.children].map((e) => e.tagName + "#" + e.id), links: doc.body.querySelectorAll("a, [href], [onclick], [id]:not(#root)").length,
             root: doc.getElementById("root").outerHTML };`, text);
  const plain = await driver.executeAsyncScript(`const done = arguments[0]; fetch("/").then((r) => r.text()).then(done);`);
  const text = await driver.executeScript(`return localStorage.getItem("cambrel")`);
  assert.deepEqual(await pageCall(driver, `hostBridge.invoke("plugin:record|write", { text: ${JSON.stringify(text)}, screen: ${JSON.stringify(hostile)} })`), { ok: true, value: null });
  // Killed, so that nothing the page sends on a close replaces that screen.
  process.kill(appProcess(), "SIGKILL");
  await waitFor(() => !appProcess(), { what: "the app to end" });
  await driver.stopDriver();
  assert.doesNotMatch(readFileSync(screenFile(), "utf8"), /<a|href|onclick|<!--|template|foreignObject/);

  driver = await env.session();
  const served = await driver.executeAsyncScript(`const done = arguments[0]; fetch("/").then((r) => r.text()).then(done);`);
  const [before, now] = [await bodyOf(plain), await bodyOf(served)];
  assert.deepEqual(now.after, before.after, "the body holds what it holds without a screen");
  assert.equal(now.links, 0);
  assert.match(now.root, /^<div id="root" data-snapshot="" inert="">/);
  await waitForScreen(driver);
  await key(driver, "7").click();
  await waitFor(async () => (await saved(driver))?.expr?.endsWith("7"), { what: "the key pressed" });
  await sleep(500);
  assert.deepEqual(await env.opened(), []);
  await driver.stopDriver();
});
