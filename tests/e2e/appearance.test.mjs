// The window follows the desktop's light or dark setting, and the page sees it as prefers-color-scheme;
// sizes are logical pixels, so a scaled display gets a proportionally larger window.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { startEnvironment } from "./harness.mjs";

const envs = [];
after(async () => {
  for (const e of envs) await e.stop();
});

test("the page's colour scheme follows the desktop theme", async () => {
  const env = await startEnvironment();
  envs.push(env);
  const query = `return matchMedia("(prefers-color-scheme: dark)").matches`;
  const light = await env.session({ extraEnv: { GTK_THEME: "Adwaita" } });
  assert.equal(await light.executeScript(query), false);
  await light.stopDriver();
  const dark = await env.session({ extraEnv: { GTK_THEME: "Adwaita:dark" } });
  assert.equal(await dark.executeScript(query), true);
  await dark.stopDriver();
});

test("on a display scaled by 2 the window is 840 × 1560 device pixels", async () => {
  const env = await startEnvironment({ screen: "2400x2000x24" });
  envs.push(env);
  const app = env.launch(env.binary("cambrel"), [], { GDK_SCALE: "2" });
  const id = await env.waitForWindow(app.pid);
  const g = await env.geometry(id);
  assert.deepEqual([g.width, g.height], [840, 1560]);
  await env.close(id);
  assert.equal((await app.exited).code, 0);
});
