// The window opened on an expression, as the desktop's search opens it (cambrel --open EXPRESSION
// --in CODE): the page starts with that expression in that currency, added to the list when it was not
// there, and the record it saves holds the same members as any other.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { startEnvironment, waitFor } from "./harness.mjs";
import { english, openScreen, rows, saved, waitForScreen } from "./page.mjs";

let env;
after(async () => {
  await env?.stop();
});

test("--open and --in start the window on that expression in that currency", async () => {
  env = await startEnvironment();
  const plain = await openScreen(env);
  await waitFor(async () => (await saved(plain)) !== null, { what: "the first record" });
  const members = Object.keys(await saved(plain)).sort();
  const listed = (await rows(plain)).map((row) => row.code);
  await plain.stopDriver();
  assert.ok(!listed.includes("CHF"), `the default list ${listed} should not hold CHF for this test`);

  const driver = await env.session({ args: ["--automation", "--open", "84.80+10%", "--in", "CHF"], extraEnv: english });
  await waitForScreen(driver);
  const shown = await rows(driver);
  assert.deepEqual(shown.map((row) => row.code), [...listed, "CHF"]);
  const active = shown.find((row) => row.active);
  assert.equal(active?.code, "CHF");
  assert.match(active?.expression ?? "", /^84\.80\s*\+\s*10%$/);
  const record = await waitFor(async () => ((await saved(driver))?.active === "CHF" ? saved(driver) : null), { what: "the saved record" });
  assert.equal(record.expr, "84.80+10%");
  assert.deepEqual(Object.keys(record).sort(), members);
});

test("the window refuses words it does not take, before any window exists", async () => {
  const { spawnSync } = await import("node:child_process");
  for (const args of [["--open"], ["--open", "1;alert(1)"], ["--in", "eur"], ["--frobnicate"]]) {
    const run = spawnSync(env.binary("cambrel"), args, { env: { ...env.env, DISPLAY: "" }, encoding: "utf8" });
    assert.equal(run.status, 2, `${args}: ${run.stderr}`);
    assert.match(run.stderr, /^cambrel: /);
  }
});
