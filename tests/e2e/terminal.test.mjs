// The window and the terminal on one saved record: after typing in the window with a fee and an own
// rate set, `cambrel calc` on the same expression prints exactly the amounts the rows show, in the
// same order, and leaves the data folder as it found it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { sleep, sharedEnvironment, waitFor } from "./harness.mjs";
import { english, openScreen, pressKeys, rows, seed } from "./page.mjs";

let driver;
const env = sharedEnvironment({}, async () => {
  driver = await openScreen(env);
});

// The host's copy of the saved record, in the data folder the identifier names.
function copyPath() {
  const folder = readdirSync(env.dirs.data).find((d) => d.endsWith(".cambrel"));
  return folder ? join(env.dirs.data, folder, "state.json") : null;
}

// The copy parsed, or null while there is none.
function savedCopy() {
  try {
    return JSON.parse(readFileSync(copyPath(), "utf8"));
  } catch {
    return null;
  }
}

function terminal(args) {
  return new Promise((resolve) => {
    // No display at all: the terminal must not need one.
    const childEnv = { ...env.env, ...english };
    delete childEnv.DISPLAY;
    execFile(env.binary("cambrel"), args, { env: childEnv }, (error, stdout, stderr) =>
      resolve({ code: error ? error.code : 0, stdout, stderr }),
    );
  });
}

test("cambrel calc prints what the window shows, from the record the window saved", async () => {
  const adjustments = { EUR: { kind: "fee", percent: 3 }, GBP: { kind: "rate", per: "EUR", value: 1.15 } };
  await seed(driver, { currencies: ["EUR", "USD", "GBP", "JPY"], active: "EUR", expr: "", adjustments });
  await pressKeys(driver, ["1", "2", "0", "+", "1", "5", "%"]);
  await waitFor(() => savedCopy()?.state?.expr === "120+15%", { what: "the host's copy of the typed record" });
  const shown = await rows(driver);
  // The window goes first, so that only the terminal could touch the copy from here on.
  await driver.stopDriver();
  await sleep(500);
  const copied = { text: readFileSync(copyPath(), "utf8"), time: statSync(copyPath()).mtimeMs };
  const { code, stdout, stderr } = await terminal(["calc", "120", "+", "15%"]);
  assert.equal(code, 0, stderr);
  const lines = stdout.trimEnd().split("\n");
  const printed = lines.slice(0, shown.length).map((line) => line.trim().split(" "));
  assert.deepEqual(printed, shown.map((row) => [row.value, row.code]));
  assert.equal(lines[shown.length], "Adjusted: EUR +3% fee \u00B7 GBP Your rate");
  assert.match(lines[shown.length + 1], /^Rates from .+ \u00B7 /);

  // The terminal read the copy and wrote nothing to it.
  assert.deepEqual({ text: readFileSync(copyPath(), "utf8"), time: statSync(copyPath()).mtimeMs }, copied);
});
