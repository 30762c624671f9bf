// The shipped executable as a person meets it: one centred window titled "Cambrel" that keeps its
// minimum size, can be maximised, and ends the process with status 0 when closed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { sharedEnvironment, waitFor } from "./harness.mjs";

const env = sharedEnvironment();

async function frameOf(id) {
  // left, right, top, bottom borders the window manager adds around the window.
  const out = await env.xprop("-id", id, "_NET_FRAME_EXTENTS");
  const m = /= (\d+), (\d+), (\d+), (\d+)/.exec(out);
  return m ? m.slice(1).map(Number) : [0, 0, 0, 0];
}

test("the window opens centred at 420 × 780, keeps 360 × 620 at least, maximises, and closing exits 0", async () => {
  const app = env.launch(env.binary("cambrel"));
  const id = await env.waitForWindow(app.pid);
  assert.equal(await env.title(id), "Cambrel");

  const g = await env.geometry(id);
  assert.deepEqual([g.width, g.height], [420, 780]);
  // GTK centres the window from its own size; the window manager's frame may shift it by its borders.
  const [left, right, top, bottom] = await frameOf(id);
  const slack = Math.max(left, right, top, bottom) + 2;
  const screen = await env.screenSize();
  assert.ok(Math.abs(g.x + g.width / 2 - screen.width / 2) <= slack, `horizontally centred: ${JSON.stringify(g)}`);
  assert.ok(Math.abs(g.y + g.height / 2 - screen.height / 2) <= slack, `vertically centred: ${JSON.stringify(g)}`);

  await env.xdotool("windowsize", id, "100", "100");
  const small = await waitFor(async () => {
    const now = await env.geometry(id);
    return now.width !== 420 || now.height !== 780 ? now : undefined;
  }, { what: "the resize" });
  assert.deepEqual([small.width, small.height], [360, 620]);

  await env.xdotool("windowsize", id, "700", "850");
  await waitFor(async () => (await env.geometry(id)).width === 700, { what: "growing" });

  await env.wmctrl("-i", "-r", id, "-b", "add,maximized_vert,maximized_horz");
  const max = await waitFor(async () => {
    const now = await env.geometry(id);
    return now.width > 900 ? now : undefined;
  }, { what: "maximising" });
  assert.ok(max.height > 800);

  await env.close(id);
  assert.deepEqual(await app.exited, { code: 0, signal: null });
});

test("a second start is a second process with its own window", async () => {
  const first = env.launch(env.binary("cambrel"));
  const firstWindow = await env.waitForWindow(first.pid);
  const second = env.launch(env.binary("cambrel"));
  const secondWindow = await env.waitForWindow(second.pid);
  assert.notEqual(first.pid, second.pid);
  assert.notEqual(firstWindow, secondWindow);
  assert.equal(first.child.exitCode, null);

  await env.close(secondWindow);
  assert.equal((await second.exited).code, 0);
  assert.equal(first.child.exitCode, null, "closing one window leaves the other process running");
  await env.close(firstWindow);
  assert.equal((await first.exited).code, 0);
});

test("a would-be option opens no window: the terminal refuses it with status 2 and the usage", async () => {
  const app = env.launch(env.binary("cambrel"), ["--automation", "--display=:999"]);
  const { code } = await app.exited;
  assert.equal(code, 2);
  assert.match(app.output.text, /^cambrel: unknown option '--automation'\nUsage: cambrel/);
});

test("the terminal's answers need no display, even a broken one", async () => {
  // A data folder of its own: what the window runs above saved must not come into it.
  const extra = { DISPLAY: ":59999", LC_ALL: "C", XDG_DATA_HOME: join(env.dirs.root, "terminal") };
  const app = env.launch(env.binary("cambrel"), ["calc", "--from", "USD", "--to", "EUR", "100"], extra);
  const { code } = await app.exited;
  assert.equal(code, 0);
  assert.match(app.output.text, /^89\.56 EUR\nRates from /);
});

test("without a display the host stops with a fatal message and status 101", async () => {
  const app = env.launch(env.binary("cambrel"), [], { DISPLAY: ":59999" });
  const { code } = await app.exited;
  assert.equal(code, 101);
  assert.match(app.output.text, /error while building the application/);
});
