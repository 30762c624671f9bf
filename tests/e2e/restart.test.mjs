// "plugin:process|restart" ends the running host and starts the same executable again.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { startEnvironment, pageCall, waitFor } from "./harness.mjs";

let env;
before(async () => {
  env = await startEnvironment();
});
after(async () => {
  await env?.stop();
});

// Host processes of this environment: the executable's name and this environment's data folder.
function hostProcesses(name) {
  return readdirSync("/proc")
    .filter((p) => /^\d+$/.test(p))
    .filter((p) => {
      try {
        return (
          readlinkSync(`/proc/${p}/exe`).endsWith(`/${name}`) &&
          readFileSync(`/proc/${p}/environ`, "utf8").includes(`XDG_DATA_HOME=${env.dirs.data}\0`) &&
          !readFileSync(`/proc/${p}/stat`, "utf8").includes(") Z ")
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

test("restart replaces the process with a new one of the same executable, with its window", async () => {
  const driver = await env.session();
  const [first] = hostProcesses("cambrel-webdriver");
  assert.ok(first);
  // The call never answers: the page goes away with its process.
  pageCall(driver, `hostBridge.invoke("plugin:process|restart")`).catch(() => {});
  const next = await waitFor(() => {
    const now = hostProcesses("cambrel-webdriver");
    return now.length === 1 && now[0] !== first ? now[0] : undefined;
  }, { what: "the restarted process" });
  const id = await env.waitForWindow(next);
  assert.equal(await env.title(id), "Cambrel");
  await env.close(id);
  await waitFor(() => hostProcesses("cambrel-webdriver").length === 0, { what: "the restarted process to close" });
});
