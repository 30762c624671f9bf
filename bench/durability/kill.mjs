// Kills every process of the app (host, web process, network process) with SIGKILL right after the
// last of a burst of key presses, starts it again and compares the expression it comes back with to
// the one typed. Rounds alternate between the normal start (the host's copy beside the web view's
// storage) and a start with the copy removed after the kill, which shows what the storage alone keeps.
//
//   node bench/durability/kill.mjs [kills per mode, 25] [ms between presses, 40] [ms before the kill, 0]
import { readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { join } from "node:path";
import { startEnvironment, waitFor } from "../../tests/e2e/harness.mjs";
import { rows, waitForScreen } from "../../tests/e2e/page.mjs";

const kills = Number(process.argv[2] ?? 25);
const gapMs = Number(process.argv[3] ?? 40);
const killAfterMs = Number(process.argv[4] ?? 0);
const burst = 6;

const env = await startEnvironment();
const folder = join(env.dirs.data, "app.cambrel.cambrel");

function appProcesses() {
  return readdirSync("/proc").filter((p) => {
    if (!/^\d+$/.test(p)) return false;
    try {
      return /\/(cambrel-webdriver|WebKitNetworkProcess|WebKitWebProcess|WebKitWebDriver)$/.test(readlinkSync(`/proc/${p}/exe`)) &&
        readFileSync(`/proc/${p}/environ`, "utf8").includes(`XDG_DATA_HOME=${env.dirs.data}\0`);
    } catch {
      return false;
    }
  }).map(Number);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The active row's calculation as typed ("1 + 2 + 34" is "1+2+34"); a plain number shows only as the
// row's amount, whose whole part is what was typed.
async function shownExpr(driver) {
  const active = (await rows(driver)).find((r) => r.active);
  if (!active) return null;
  if (active.expression) return active.expression.replace(/\s/g, "");
  const whole = active.value.split(".")[0].replace(/,/g, "");
  return whole === "0" ? "" : whole;
}

const results = { copy: [], storage: [] };
let driver = await env.session({ extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" } });
await waitForScreen(driver);
try {
  for (let round = 0; round < 2 * kills; ++round) {
    const mode = round % 2 === 0 ? "copy" : "storage";
    // A new calculation each round: Escape clears, then a sum whose digits differ from the last round's.
    const digit = (i) => String(((round + i) % 9) + 1);
    const digits = [digit(0), "+", digit(1), "+", digit(2), digit(3)].slice(0, burst);
    await driver.actions().sendKeys("\uE00C").perform();
    await sleep(700);
    for (const [i, d] of digits.entries()) {
      if (i > 0 && gapMs) await sleep(gapMs);
      await driver.actions().sendKeys(d).perform();
    }
    if (killAfterMs) await sleep(killAfterMs);
    for (const pid of appProcesses()) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    await waitFor(() => appProcesses().length === 0, { what: "every process to die" });
    if (mode === "storage") rmSync(join(folder, "state.json"), { force: true });
    try {
      await driver.stopDriver();
    } catch {}
    driver = await env.session({ extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" } });
    await waitForScreen(driver);
    const got = await shownExpr(driver);
    const typed = digits.join("");
    const kept = typeof got === "string" && typed.startsWith(got) ? got.length : 0;
    results[mode].push(typed.length - kept);
  }
} finally {
  await env.stop();
}

console.log(`kill -9 of every process ${killAfterMs} ms after the last of ${burst} presses ${gapMs} ms apart, ${kills} kills each`);
for (const [mode, lost] of Object.entries(results)) {
  const lastLost = lost.filter((n) => n >= 1).length;
  const twoOrMore = lost.filter((n) => n >= 2).length;
  const mean = lost.reduce((a, b) => a + b, 0) / lost.length;
  const label = mode === "copy" ? "host's copy + storage" : "storage alone (baseline)";
  console.log(`  ${label.padEnd(26)} lost the last change ${lastLost}/${lost.length}, two or more keys ${twoOrMore}/${lost.length}, mean keys lost ${mean.toFixed(2)}`);
}
const copyLast = results.copy.filter((n) => n >= 1).length;
const storageLast = results.storage.filter((n) => n >= 1).length;
console.log(`  kills losing the last change, copy / storage alone: ${storageLast ? (copyLast / storageLast).toFixed(2) : "n/a"}`);
