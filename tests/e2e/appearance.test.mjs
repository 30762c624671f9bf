// The window follows the desktop's light or dark setting, and the page sees it as prefers-color-scheme;
// sizes are logical pixels, so a scaled display gets a proportionally larger window.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdir, rm, writeFile } from "node:fs/promises";
import { createInterface } from "node:readline";
import { join } from "node:path";
import { startEnvironment, buildDir } from "./harness.mjs";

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

// A session bus of the test's own that starts no services, with a stand-in for the settings portal.
async function startBus(root) {
  const config = join(root, "bus.conf");
  await writeFile(config, `<busconfig><type>session</type><listen>unix:dir=${root}</listen><auth>EXTERNAL</auth>
    <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>`);
  const bus = spawn("dbus-daemon", ["--nofork", "--print-address", `--config-file=${config}`], { stdio: ["ignore", "pipe", "ignore"] });
  const [address] = await once(createInterface({ input: bus.stdout }), "line");
  return { bus, address };
}

test("the page's colour scheme follows the desktop's preference in the settings portal", async () => {
  const env = await startEnvironment();
  envs.push(env);
  const { bus, address } = await startBus(env.dirs.runtime);
  const query = `return matchMedia("(prefers-color-scheme: dark)").matches`;
  try {
    // 1 prefers dark, 2 prefers light, 0 states no preference and leaves the one of the GTK settings.
    const settings = join(env.dirs.config, "gtk-3.0");
    for (const [scheme, settingsDark, dark] of [["1", false, true], ["2", true, false], ["0", true, true]]) {
      await rm(settings, { recursive: true, force: true });
      if (settingsDark) {
        await mkdir(settings, { recursive: true });
        await writeFile(join(settings, "settings.ini"), "[Settings]\ngtk-application-prefer-dark-theme=true\n");
      }
      const portal = spawn(join(buildDir, "host/cambrel-test-portal"), [scheme], {
        env: { ...env.env, DBUS_SESSION_BUS_ADDRESS: address },
        stdio: ["ignore", "pipe", "inherit"],
      });
      await once(portal.stdout, "data");
      const driver = await env.session({ extraEnv: { DBUS_SESSION_BUS_ADDRESS: address } });
      assert.equal(await driver.executeScript(query), dark, `portal ${scheme}, settings prefer dark ${settingsDark}`);
      await driver.stopDriver();
      portal.kill();
      await once(portal, "exit");
    }
  } finally {
    bus.kill();
    await rm(join(env.dirs.config, "gtk-3.0"), { recursive: true, force: true });
  }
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
