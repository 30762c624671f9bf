// "plugin:process|restart" ends the running host and starts the same executable again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment, pageCall, waitFor } from "./harness.mjs";

const env = sharedEnvironment();

test("restart replaces the process with a new one of the same executable, with its window", async () => {
  const driver = await env.session();
  const [first] = env.processes("cambrel-webdriver");
  assert.ok(first);
  // The call never answers: the page goes away with its process.
  pageCall(driver, `hostBridge.invoke("plugin:process|restart")`).catch(() => {});
  const next = await waitFor(() => {
    const now = env.processes("cambrel-webdriver");
    return now.length === 1 && now[0] !== first ? now[0] : undefined;
  }, { what: "the restarted process" });
  const id = await env.waitForWindow(next);
  assert.equal(await env.title(id), "Cambrel");
  await env.close(id);
  await waitFor(() => env.processes("cambrel-webdriver").length === 0, { what: "the restarted process to close" });
});
