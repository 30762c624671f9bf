// PSS of the app's processes (the host, the web process, the network process) over 20 000 key
// presses, in rounds: right after each round, and after a full JavaScript collection (forced from
// outside the page by the benchmark host's web process extension) and a rest. Growth that goes after
// a collection was garbage; growth that stays, round after round, is a leak. The JavaScript heap's
// own size and object count after each collection are printed beside it.
//
// The presses are real key events on the X display, as a user's are; no WebDriver session runs, so
// no automation work in the host is counted. A round has been handled once the host's copy of the
// record holds the expression its last key made.
//
// Beside it, the same presses on a bare web view with a trivial page: what WebKit itself keeps per
// key press, which the app's own figures are read against.
//
//   node bench/memory/presses.mjs [presses, 20000] [rounds, 4] [rest seconds, 10]
import { createConnection } from "node:net";
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { startEnvironment, buildDir, sleep, waitFor } from "../../tests/e2e/harness.mjs";
import { pssAlone } from "../resident_pages.mjs";

const presses = Number(process.argv[2] ?? 20000);
const rounds = Number(process.argv[3] ?? 4);
const restSeconds = Number(process.argv[4] ?? 10);
const goal = 1.1;
const currencies = ["USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR", "SGD"];
// A calculation that grows and is cleared again, with "=" now and then so that history is recorded
// (X key names).
const cycle = ["1", "2", "3", "4", "plus", "5", "6", "period", "7", "asterisk", "8", "9", "minus", "1", "0", "slash", "4",
  "BackSpace", "2", "Return", "Escape"];

const env = await startEnvironment();
const collectSocket = join(env.dirs.runtime, "collect.sock");
const dataFolder = join(env.dirs.data, "app.cambrel.cambrel");
const copyFile = join(dataFolder, "state.json");

function appProcesses(hostPid) {
  return readdirSync("/proc").filter((p) => {
    if (!/^\d+$/.test(p)) return false;
    if (Number(p) === hostPid) return true;
    try {
      return /\/(WebKitNetworkProcess|WebKitWebProcess)$/.test(readlinkSync(`/proc/${p}/exe`)) &&
        readFileSync(`/proc/${p}/environ`, "utf8").includes(`XDG_DATA_HOME=${env.dirs.data}\0`);
    } catch {
      return false;
    }
  });
}

// MiB by process. "PSS" is the kernel's figure: a shared page divided among every process that maps
// it, so other WebKit programs on the machine lower it (the libraries) for as long as they run.
// "Alone" divides a shared page among the app's own processes only: the PSS the app has on a machine
// of its own, which is what the goal is measured on.
function memory(hostPid) {
  const out = { pss: 0, alone: { all: 0, host: 0, web: 0, network: 0 } };
  const processes = appProcesses(hostPid).map((pid) => {
    const exe = readlinkSync(`/proc/${pid}/exe`);
    const kind = exe.endsWith("WebKitWebProcess") ? "web" : exe.endsWith("WebKitNetworkProcess") ? "network" : "host";
    out.pss += Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]) / 1024;
    return { pid: Number(pid), kind };
  });
  for (const [kind, mib] of Object.entries(pssAlone(processes))) {
    out.alone[kind] += mib;
    out.alone.all += mib;
  }
  return out;
}

// A full, synchronous collection in the web process; answers with the JavaScript heap's statistics.
function collect() {
  return new Promise((resolve, reject) => {
    let text = "";
    const socket = createConnection(collectSocket);
    socket.setEncoding("utf8");
    socket.on("data", (chunk) => (text += chunk));
    socket.on("end", () => resolve(JSON.parse(text)));
    socket.on("error", reject);
  });
}

const savedRecord = () => (existsSync(copyFile) ? JSON.parse(readFileSync(copyFile, "utf8")).state : null);

async function press(keys) {
  for (let i = 0; i < keys.length; i += 105) await env.xdotool("key", "--delay", "2", ...keys.slice(i, i + 105));
}

// Ends a round with a key whose expression says the page has handled every key before it.
async function pressAndWait(keys) {
  await press([...keys, "7"]);
  await waitFor(() => savedRecord()?.expr === "7", { timeoutMs: 600000, intervalMs: 100, what: "the page to handle the keys" });
  await press(["Escape"]);
  return keys.length + 2;
}

const n = (x, width = 7) => x.toFixed(1).padStart(width);
const columns = (m) => `${n(m.all)}${n(m.host)}${n(m.web)}${n(m.network)}`;
const heapText = (c) =>
  c ? `  ${n(c.heap.heapSize / 1048576)}${n(c.heap.heapCapacity / 1048576, 9)}${String(c.heap.objectCount).padStart(8)}` : "";
const show = (label, m, c) => console.log(`  ${label.padEnd(22)}${columns(m.alone)}  ${n(m.pss, 9)}${heapText(c)}`);

try {
  // A returning user's record, which the page takes from the host's copy at its first start.
  mkdirSync(dataFolder, { recursive: true });
  writeFileSync(copyFile, JSON.stringify({ state: { currencies, active: "USD", expr: "" }, version: 1 }));
  const app = env.launch(join(buildDir, "bench/memory/cambrel-memory-bench-host"), [], {
    LANG: "en_US.UTF-8",
    LC_ALL: "en_US.UTF-8",
    CAMBREL_BENCH_COLLECT_SOCKET: collectSocket,
    // For investigations, e.g. '{"JSC_useJIT":"0"}'.
    ...JSON.parse(process.env.BENCH_MEMORY_ENV ?? "{}"),
  });
  const window = await env.waitForWindow(app.pid);
  await env.xdotool("windowactivate", "--sync", window);
  // The start-up rates check ends with a save; the page is at rest after it.
  await waitFor(() => savedRecord()?.lastChecked > 0, { timeoutMs: 30000, what: "the rates check to end" });
  if (JSON.stringify(savedRecord().currencies) !== JSON.stringify(currencies)) throw new Error("the page did not start from the record");
  // A hundred presses first, so that every path has run once and the start is the app at work.
  await pressAndWait([...cycle, ...cycle, ...cycle, ...cycle, ...cycle]);
  await sleep(restSeconds * 1000);
  const rested = memory(app.pid);
  const start = { c: await collect() };
  await sleep(restSeconds * 1000);
  start.m = memory(app.pid);

  const cyclesPerRound = Math.ceil(presses / rounds / cycle.length);
  const results = [];
  let count = 0;
  let seconds = 0;
  for (let round = 0; round < rounds; round++) {
    const started = Date.now();
    count += await pressAndWait(Array.from({ length: cyclesPerRound }, () => cycle).flat());
    seconds += (Date.now() - started) / 1000;
    const after = memory(app.pid);
    const c = await collect();
    await sleep(restSeconds * 1000);
    results.push({ count, after, m: memory(app.pid), c });
  }
  const history = savedRecord().history.length;

  // The same presses on a bare web view showing a trivial page (the start-up benchmark's yardstick),
  // after the app has gone: what WebKit's own processes keep per key event, with none of the app's code.
  app.child.kill("SIGTERM");
  await app.exited;
  await waitFor(() => appProcesses(app.pid).length === 0, { what: "the app's processes to end" });
  const bare = env.launch(join(buildDir, "bench/startup/bench-bare-webview"), ["0", "0", "0"]);
  const bareWindow = await env.waitForWindow(bare.pid);
  await env.xdotool("windowactivate", "--sync", bareWindow);
  await sleep(restSeconds * 1000);
  await press([...cycle, ...cycle, ...cycle, ...cycle, ...cycle]);
  await sleep(restSeconds * 1000);
  const bareBefore = memory(bare.pid);
  await press(Array.from({ length: cyclesPerRound * rounds }, () => cycle).flat());
  // Nothing on the page says when the keys are handled: the rest is long enough for the queue.
  await sleep(3 * restSeconds * 1000);
  const bareAfter = memory(bare.pid);

  const load = loadavg().map((x) => x.toFixed(2)).join(" ");
  console.log(`${count} key presses in ${seconds.toFixed(0)} s, ${currencies.length} currencies, ${history} history entries kept; load average ${load}`);
  console.log(`MiB; "collected" is after a full JavaScript collection and ${restSeconds} s at rest`);
  console.log(`  ${"".padEnd(22)}${"PSS alone: all   host    web network".padStart(28)}  kernel's PSS  js heap capacity objects`);
  show("before, at rest", rested);
  show("before, collected", start.m, start.c);
  for (const r of results) {
    show(`${r.count}, right after`, r.after);
    show(`${r.count}, collected`, r.m, r.c);
  }
  show("bare view, before", bareBefore);
  show(`bare view, ${count} later`, bareAfter);
  const last = results.at(-1).m;
  const perThousand = (a, b) => ((b - a) / count) * 1000;
  console.log(`  kept per 1000 presses, MiB: host ${perThousand(start.m.alone.host, last.alone.host).toFixed(2)}, ` +
    `bare web view's ${perThousand(bareBefore.alone.host, bareAfter.alone.host).toFixed(2)}; ` +
    `web process ${perThousand(start.m.alone.web, last.alone.web).toFixed(2)}, bare's ${perThousand(bareBefore.alone.web, bareAfter.alone.web).toFixed(2)}`);
  const verdict = (ratio) => `${ratio.toFixed(2)} (goal ≤ ${goal}) ${ratio <= goal ? "met" : "NOT MET"}`;
  console.log(`GOAL PSS after the run and a collection / before: ${verdict(last.alone.all / start.m.alone.all)}`);
} finally {
  await env.stop();
}
