// Self-update end to end: the real host, built against a loopback HTTPS server and a throw-away key
// (make build-update-test), finds a newer signed release at start, downloads and verifies it, and the
// page shows the banner; a tampered download shows none. Pressing the banner runs the installer, which
// fails here on the fake package, and the page says so.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtemp, writeFile, readFile, rm } from "node:fs/promises";
import { existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join } from "node:path";
import webdriver from "selenium-webdriver";
import { startEnvironment, repoRoot, waitFor, sleep } from "./harness.mjs";

const { By } = webdriver;
const build = join(repoRoot, "build/update-test");
const port = 47443;
const banner = "Version 0.3.0 is ready · Restart";
const skip = existsSync(join(build, "host/cambrel-webdriver")) ? false : "make build-update-test has not run";

let files;
let server;
const requests = [];

async function startServer() {
  execFileSync(join(repoRoot, "tests/support/make_test_ca.sh"), [join(build, "ca")]);
  const child = spawn("node", [join(repoRoot, "tests/support/https_server.mjs"), join(build, "ca"), files, String(port)], {
    env: { ...process.env, CAMBREL_SERVER_LOG: "1" },
    stdio: ["pipe", "pipe", "pipe"],
  });
  createInterface({ input: child.stderr }).on("line", (line) => requests.push(line));
  await new Promise((resolve, reject) => {
    child.stdout.once("data", resolve);
    child.once("exit", () => reject(new Error("the update server did not start")));
  });
  return child;
}

// Publishes a release of 0.3.0: the package, its signature by the build's key, and the manifest.
async function publish({ tamper }) {
  const name = "cambrel_0.3.0_amd64.deb";
  const deb = join(files, name);
  await writeFile(deb, "!<arch>\ndebian-binary   not a real package, version 0.3.0\n");
  execFileSync("minisign", ["-S", "-s", join(build, "keys/test.key"), "-m", deb, "-x", `${deb}.minisig`,
    "-t", `timestamp:1\tfile:${name}\tversion:0.3.0`], { stdio: "ignore" });
  if (tamper) await writeFile(deb, "!<arch>\ndebian-binary   not a real package, version 0.3.1\n");
  const signature = Buffer.from(await readFile(`${deb}.minisig`)).toString("base64");
  const url = `https://127.0.0.1:${port}/downloads/cambrel/${name}`;
  await writeFile(join(files, "latest.json"), JSON.stringify({
    version: "0.3.0",
    notes: "Test release",
    pub_date: "2026-12-01T10:00:00Z",
    platforms: { "linux-x86_64": { url: "https://127.0.0.1:1/wrong.deb", signature }, "linux-x86_64-deb": { url, signature } },
  }));
}

const bannerButtons = (driver) => driver.findElements(By.xpath(`//button[contains(., '${banner}')]`));

before(async () => {
  if (skip) return;
  files = await mkdtemp(join(tmpdir(), "cambrel-releases-"));
  server = await startServer();
});

after(async () => {
  server?.kill();
  if (files) await rm(files, { recursive: true, force: true });
});

test("a newer signed release shows the banner, and a failed install says so", { skip }, async () => {
  await publish({ tamper: false });
  const env = await startEnvironment();
  try {
    const driver = await env.session({ binary: join(build, "host/cambrel-webdriver") });
    const [button] = await waitFor(async () => {
      const found = await bannerButtons(driver);
      return found.length ? found : undefined;
    }, { timeoutMs: 30000, what: "the update banner" });
    assert.ok(requests.some((r) => r.startsWith("GET /downloads/cambrel/latest.json application/json Cambrel-updater/0.2.0")));
    assert.ok(requests.some((r) => r.startsWith("GET /downloads/cambrel/cambrel_0.3.0_amd64.deb application/octet-stream")));
    assert.ok(!requests.some((r) => r.includes("wrong.deb")), "the -deb entry wins over the plain one");
    await button.click();
    await waitFor(async () => (await driver.findElements(By.xpath("//*[contains(., 'Could not install the update')]"))).length > 0,
      { timeoutMs: 20000, what: "the install failure toast" });
    assert.equal((await bannerButtons(driver)).length, 1, "the banner stays for another try");
  } finally {
    await env.stop();
  }
});

test("a tampered download shows no banner", { skip }, async () => {
  await publish({ tamper: true });
  requests.length = 0;
  const env = await startEnvironment();
  try {
    const driver = await env.session({ binary: join(build, "host/cambrel-webdriver") });
    await waitFor(() => requests.some((r) => r.includes("cambrel_0.3.0_amd64.deb")), { timeoutMs: 30000, what: "the download" });
    await sleep(1500);
    assert.equal((await bannerButtons(driver)).length, 0);
  } finally {
    await env.stop();
  }
});

test("closing the window during a slow download ends the process with status 0", { skip }, async () => {
  // The release's download never finishes: the server sends a byte a second.
  await publish({ tamper: false });
  const manifest = JSON.parse(await readFile(join(files, "latest.json"), "utf8"));
  for (const entry of Object.values(manifest.platforms)) entry.url = `https://127.0.0.1:${port}/slow`;
  await writeFile(join(files, "latest.json"), JSON.stringify(manifest));
  requests.length = 0;
  const env = await startEnvironment();
  try {
    const app = env.launch(join(build, "host/cambrel-webdriver"));
    const id = await env.waitForWindow(app.pid);
    await waitFor(() => requests.some((r) => r.startsWith("GET /slow ")), { timeoutMs: 30000, what: "the slow download" });
    await sleep(500);
    await env.close(id);
    assert.deepEqual(await app.exited, { code: 0, signal: null });
  } finally {
    await env.stop();
  }
});
