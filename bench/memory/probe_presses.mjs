// (Probe variant: rounds of presses with a rest after each, and the page figures: WebAssembly memory,
// DOM nodes, listeners added and removed, the saved record's length.)
// PSS of the app's processes (the host, the web process, the network process) over 20 000 key
// presses in the real web view: at rest before, right after, and after an idle spell in which the
// web view's collector runs. Growth that stays after the rest is a leak; growth that goes was garbage.
//
//   node bench/memory/presses.mjs [presses, 20000] [idle seconds, 30]
import { readFileSync, readdirSync, readlinkSync } from "node:fs";
import { startEnvironment, sleep } from "../../tests/e2e/harness.mjs";
import { seed, waitForScreen } from "../../tests/e2e/page.mjs";

const presses = Number(process.argv[2] ?? 20000);
const idleSeconds = Number(process.argv[3] ?? 30);
const goal = 1.1;
const currencies = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR", "SGD"];
// A calculation that grows and is cleared again, with "=" now and then so that history is recorded.
const cycle = ["1", "2", "3", "4", "+", "5", "6", ".", "7", "*", "8", "9", "-", "1", "0", "/", "4", "\uE003", "2", "\uE007", "\uE00C"];

const env = await startEnvironment();

function appProcesses() {
  return readdirSync("/proc").filter((p) => {
    if (!/^\d+$/.test(p)) return false;
    try {
      return /\/(cambrel-webdriver|WebKitNetworkProcess|WebKitWebProcess)$/.test(readlinkSync(`/proc/${p}/exe`)) &&
        readFileSync(`/proc/${p}/environ`, "utf8").includes(`XDG_DATA_HOME=${env.dirs.data}\0`);
    } catch {
      return false;
    }
  });
}

// MiB by process.
function memory() {
  const out = { total: 0, host: 0, web: 0, network: 0 };
  for (const pid of appProcesses()) {
    const exe = readlinkSync(`/proc/${pid}/exe`);
    const pss = Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]) / 1024;
    const kind = exe.endsWith("WebKitWebProcess") ? "web" : exe.endsWith("WebKitNetworkProcess") ? "network" : "host";
    out[kind] += pss;
    out.total += pss;
  }
  return out;
}

const mib = (x) => `${x.toFixed(1).padStart(6)} MiB`;
const show = (label, m) =>
  console.log(`  ${label.padEnd(28)} all ${mib(m.total)}   host ${mib(m.host)}   web ${mib(m.web)}   network ${mib(m.network)}`);

try {
  const driver = await env.session({ extraEnv: { LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8" } });
  await waitForScreen(driver);
  await seed(driver, { currencies, active: "USD", expr: "" });

  const install = `if (!window.__probe) {
    const p = window.__probe = { adds: 0, removes: 0, buffer: null };
    const sub = Uint8Array.prototype.subarray;
    Uint8Array.prototype.subarray = function (...a) { if (this.buffer.byteLength >= 16 << 20) p.buffer = this.buffer; return sub.apply(this, a); };
    const add = EventTarget.prototype.addEventListener, rem = EventTarget.prototype.removeEventListener;
    EventTarget.prototype.addEventListener = function (...a) { p.adds++; return add.apply(this, a); };
    EventTarget.prototype.removeEventListener = function (...a) { p.removes++; return rem.apply(this, a); };
  }`;
  const pageFigures = () => driver.executeScript(`const p = window.__probe; return { wasm: p.buffer ? p.buffer.byteLength / 1048576 : null, nodes: document.getElementsByTagName("*").length, all: document.createTreeWalker(document, NodeFilter.SHOW_ALL).nextNode ? (() => { let n = 0; const w = document.createTreeWalker(document, NodeFilter.SHOW_ALL); while (w.nextNode()) n++; return n; })() : 0, listeners: p.adds - p.removes, adds: p.adds, removes: p.removes, stored: localStorage.getItem("cambrel").length }`);
  
  await driver.executeScript(install);
  // A hundred presses first, so that every path has run once and the start is the app at work.
  await driver.actions().sendKeys(...cycle, ...cycle, ...cycle, ...cycle, ...cycle).perform();
  await sleep(idleSeconds * 1000);
  const before = memory();
  console.log("page before", JSON.stringify(await pageFigures()));
  const rounds = Number(process.argv[4] ?? 3);
  show("before", before);
  const webPid = appProcesses().find((pid) => readlinkSync(`/proc/${pid}/exe`).endsWith("WebKitWebProcess"));
  const regions = () => {
    const out = new Map();
    let name = "";
    for (const line of readFileSync(`/proc/${webPid}/smaps`, "utf8").split("\n")) {
      const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
      if (head) name = head[1] || "[anon]";
      const pss = /^Pss:\s+(\d+) kB/.exec(line);
      if (pss) out.set(name, (out.get(name) ?? 0) + Number(pss[1]));
    }
    return out;
  };
  const startRegions = regions();
  for (let r = 1; r <= rounds; r++) {
    const started = Date.now();
    const batch = 105;
    for (let done = 0; done < presses; done += batch) {
      const keys = Array.from({ length: Math.min(batch, presses - done) }, (_, i) => cycle[(done + i) % cycle.length]);
      await driver.actions().sendKeys(...keys).perform();
    }
    await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => setTimeout(done))");
    show(`round ${r} right after (${((Date.now() - started) / 1000).toFixed(0)} s)`, memory());
    await sleep(idleSeconds * 1000);
    show(`round ${r} rested`, memory());
    console.log("   page", JSON.stringify(await pageFigures()));
    const now = regions();
    console.log("   web growth by mapping (kB):", JSON.stringify([...now].map(([k, v]) => [k, v - (startRegions.get(k) ?? 0)]).filter(([, d]) => Math.abs(d) > 1024).sort((a, b) => b[1] - a[1])));
  }
  const history = await driver.executeScript(`return JSON.parse(localStorage.getItem("cambrel")).state.history.length`);

} finally {
  await env.stop();
}
