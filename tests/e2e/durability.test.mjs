// Nothing the user did is lost silently: the notice while changes cannot be written, and the host's
// copy of the record that brings a session back when the web view's storage database is damaged.
import { test } from "node:test";
import assert from "node:assert/strict";
import { closeSync, existsSync, lstatSync, mkdirSync, openSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, truncateSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";
import { sharedEnvironment, waitFor } from "./harness.mjs";
import { pressKeys, rows, statusText, waitForScreen } from "./page.mjs";

const notice = "Changes are not being saved";

const env = sharedEnvironment();

const folder = () => env.dirs.app;
const copyFile = () => join(folder(), "state.json");
const database = () => join(folder(), "localstorage", "cambrel_localhost_0.localstorage");
const noticeText = (driver) => driver.executeScript(`return document.querySelector("[data-unsaved]")?.textContent ?? null`);
const activeExpression = async (driver) => (await rows(driver)).find((r) => r.active)?.expression ?? null;

async function stop(driver) {
  await driver.stopDriver();
  await waitFor(() => env.processes("cambrel-webdriver", "WebKitNetworkProcess", "WebKitWebProcess").length === 0, { what: "the app's processes to end" });
}

async function start() {
  const driver = await env.session();
  await waitForScreen(driver);
  return driver;
}

// The page's storage and the host's copy both hold this expression.
async function savedEverywhere(driver, expr) {
  await waitFor(() => existsSync(copyFile()) && JSON.parse(readFileSync(copyFile(), "utf8")).state.expr === expr, {
    what: `the host's copy to hold ${expr}`,
  });
  const text = await driver.executeScript(`return localStorage.getItem("cambrel")`);
  // The copy holds exactly the text the page saves.
  assert.equal(readFileSync(copyFile(), "utf8"), text);
}

test("a data folder that cannot be written shows the notice until a write succeeds", async () => {
  rmSync(folder(), { recursive: true, force: true });
  // A file where the folder must be: no write under it can succeed, not even as root.
  writeFileSync(folder(), "in the way");
  const driver = await start();
  try {
    // The rates check ends first (offline here), so that the line stays as it is.
    await waitFor(() => driver.executeScript(`return document.querySelector("[data-status] .animate-spin") === null`), {
      what: "the rates check to end",
    });
    const before = await statusText(driver);
    await pressKeys(driver, ["1", "2"]);
    await waitFor(async () => (await noticeText(driver)) === notice, { what: "the notice" });
    // The rates line beside it says what it said.
    assert.equal(await statusText(driver), before);
    await pressKeys(driver, ["+"]);
    assert.equal(await noticeText(driver), notice);

    rmSync(folder());
    mkdirSync(folder());
    await pressKeys(driver, ["3"]);
    await waitFor(async () => (await noticeText(driver)) === null, { what: "the notice to go" });
    await savedEverywhere(driver, "12+3");
  } finally {
    if (!statSync(folder()).isDirectory()) rmSync(folder());
    await stop(driver);
  }
});

test("a damaged storage database is moved aside and the next start restores from the copy", async () => {
  // The web view leaves its journal beside the database, so the damage reaches both.
  const both = (harm) => (file) => {
    harm(file);
    if (existsSync(`${file}-wal`)) harm(`${file}-wal`);
  };
  const damages = {
    truncated: both((file) => truncateSync(file, 100)),
    "random bytes in the header": both((file) => scribble(file, 0, 100)),
    "random bytes in the pages": both((file) => scribble(file, 64, Math.min(4096, statSync(file).size - 64))),
  };
  let round = 0;
  for (const [name, damage] of Object.entries(damages)) {
    round += 1;
    const typed = `45+${round}`;
    const driver = await start();
    try {
      await pressKeys(driver, ["clear", "4", "5", "+", String(round)]);
      await savedEverywhere(driver, typed);
    } finally {
      // A graceful close, after which the web view has its database on disk.
      await stop(driver);
    }
    damage(database());

    const again = await start();
    try {
      assert.equal(await activeExpression(again), `45 + ${round}`, name);
      const aside = readdirSync(join(folder(), "localstorage")).filter((f) => f.endsWith(round === 1 ? ".damaged" : `.damaged-${round}`));
      assert.equal(aside.length, 1, `${name}: the damaged database is kept: ${readdirSync(join(folder(), "localstorage"))}`);
      // The restored record goes back into the page's storage with the next change.
      await pressKeys(again, ["+"]);
      await savedEverywhere(again, `${typed}+`);
    } finally {
      await stop(again);
    }
  }
});

test("a copy and a screen that fail to read, as on a failing disk, are none: the web view's record stands", async () => {
  const driver = await start();
  try {
    await pressKeys(driver, ["clear", "6", "+", "7"]);
    await savedEverywhere(driver, "6+7");
  } finally {
    await stop(driver);
  }
  // EIO and EINVAL on every read, as a dying disk or network home gives them.
  const broken = { "state.json": "/proc/self/mem", "screen.html": "/proc/self/pagemap" };
  for (const [name, target] of Object.entries(broken)) {
    rmSync(join(folder(), name), { force: true });
    symlinkSync(target, join(folder(), name));
  }
  const again = await start();
  try {
    assert.equal(await activeExpression(again), "6 + 7");
    for (const name of Object.keys(broken)) assert.ok(lstatSync(join(folder(), name)).isSymbolicLink(), `${name} is left in place`);
  } finally {
    await stop(again);
  }
});

// Deterministic junk over part of a file.
function scribble(file, at, count) {
  const bytes = Buffer.alloc(count);
  for (let i = 0; i < count; i += 1) bytes[i] = (i * 7919 + 13) & 0xff;
  const fd = openSync(file, "r+");
  writeSync(fd, bytes, 0, count, at);
  closeSync(fd);
}
