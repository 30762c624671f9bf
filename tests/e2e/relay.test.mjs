// The desktop program against a real rates relay: the update test build (make build-update-test) asks
// https://127.0.0.1:47444, where cambrel-relay serve runs over loopback upstreams with a certificate
// that build's web view accepts. After start the page takes the relay's table; once the relay is gone
// a forced refresh shows the offline marker and conversion goes on with the table it has.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { startEnvironment, repoRoot, waitFor } from "./harness.mjs";
import { By, openScreen, pressKeys, rows, seed, statusText } from "./page.mjs";
import { serveUpstreams } from "../support/relay_upstreams.mjs";
import { holdRelayPort } from "../support/port_lock.mjs";

const build = join(repoRoot, "build/update-test");
const relayBinary = resolve(repoRoot, process.env.CAMBREL_BUILD_DIR ?? "build/native", "relay/cambrel-relay");
const certDir = join(build, "rates-ca");  // the build's CAMBREL_TEST_TLS_CERTIFICATE is in here
const port = 47444;
const skip = existsSync(join(build, "host/cambrel-webdriver")) && existsSync(relayBinary) ? false : "make build-update-test has not run";
// The build that asks the loopback relay.
const openScreenOfBuild = (env) => openScreen(env, { binary: join(build, "host/cambrel-webdriver") });

let work;
let portLock;
let upstream;
let relay;
const relayLog = [];

function startRelay(config) {
  const child = spawn(relayBinary, ["serve", "--config", config, "--dir", join(work, "published"), "--listen", `127.0.0.1:${port}`,
    "--tls-cert", join(certDir, "server.pem"), "--tls-key", join(certDir, "server.key")], { stdio: ["ignore", "pipe", "inherit"] });
  createInterface({ input: child.stdout }).on("line", (line) => relayLog.push(line));
  return child;
}

before(async () => {
  if (skip) return;
  portLock = await holdRelayPort();
  work = await mkdtemp(join(tmpdir(), "cambrel-relay-e2e-"));
  execFileSync(join(repoRoot, "tests/support/make_test_ca.sh"), [certDir]);
  // EUR 0.8 and the source's name mark the relay's table apart from the built-in one (0.895588); one
  // source, so that no second one outvotes the 0.8.
  upstream = await serveUpstreams({ dir: work, certDir, eur: 0.8, source: "Loopback Rates", kinds: ["usd-json"] });
  relay = startRelay(upstream.config);
  await waitFor(() => relayLog.some((l) => l.includes("published latest.json")), { timeoutMs: 20000, what: `the relay's first round: ${relayLog.join("\n")}` });
});

after(async () => {
  relay?.kill();
  upstream?.server.kill();
  if (work) await rm(work, { recursive: true, force: true });
  portLock?.release();
});

const eurValue = async (driver) => (await rows(driver)).find((r) => r.code === "EUR")?.value;

test("the program takes the relay's table, and keeps converting offline once the relay is gone", { skip }, async () => {
  const env = await startEnvironment();
  try {
    const driver = await openScreenOfBuild(env);
    await seed(driver, { currencies: ["USD", "EUR"], active: "USD", expr: "" });
    await waitFor(async () => /^Rates updated just now/.test((await statusText(driver)) ?? ""), {
      timeoutMs: 20000, what: `the relay's table (status: ${await statusText(driver)})`,
    });
    assert.match(await statusText(driver), /Loopback Rates$/);
    await pressKeys(driver, ["1", "0", "0"]);
    await waitFor(async () => (await eurValue(driver)) === "80.00", { what: `100 USD at the relay's 0.8: ${JSON.stringify(await rows(driver))}` });

    relay.kill();
    await new Promise((resolve) => relay.once("exit", resolve));
    await driver.findElement(By.css('button[aria-label="Refresh rates"]')).click();
    await waitFor(async () => (await statusText(driver))?.startsWith("Offline \u00B7 rates from "), { timeoutMs: 20000, what: "the offline line" });
    assert.equal(await driver.executeScript(`return document.querySelector("[data-offline]") !== null`), true);
    await pressKeys(driver, ["0"]);
    await waitFor(async () => (await eurValue(driver)) === "800.00", { what: "1000 USD still at 0.8" });
  } finally {
    await env.stop();
  }
});
