// Start-up and idle memory of the real host against a bare GTK window whose WebKitWebView shows a
// trivial page from a custom scheme, alternating starts under one Xvfb display.
//
// "Visible" is seen from outside both programs: bench-pixel-watch reports when the equals key's colour
// is first on the X display (the bare page shows a block of that colour). Cambrel starts from a
// returning user's data folder (ten currencies, a full history), given to it once before the runs;
// that first start is closed as a user closes the window, so the host keeps the main screen as the
// page drew it and later starts show it inside the entry document. The probe in both pages reports
// the split: web process ready (the navigation's time origin), document, first contentful paint (the
// snapshot drawn), scripts, wasm, restore, render (the snapshot taken over), first frame, fonts. Memory is the PSS of each program and
// all its processes once idle, a page they share divided among them alone, as on a machine of its own.
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { startEnvironment, buildDir, sleep } from "../../tests/e2e/harness.mjs";
import { currencies, returningUserRecord } from "../returning_user.mjs";
import { pssAlone } from "../resident_pages.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 9);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 3000);
const goals = { visible: 1.1, memory: 1.1 };
const tool = (name) => join(buildDir, "bench/startup", name);

function descendants(root) {
  const parent = new Map();
  for (const p of readdirSync("/proc")) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      parent.set(Number(p), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) for (const [pid, ppid] of parent) if (ppid === all[i]) all.push(pid);
  return all;
}

// PSS in MiB by process kind (the program itself, the web process, the network process, the rest), a
// page shared among them divided among them alone; "kernel" is the kernel's own PSS of all of them,
// which other WebKit programs on the machine lower.
function pssByKind(pids, self) {
  const processes = [];
  let kernel = 0;
  for (const pid of pids) {
    try {
      const kib = Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]);
      const comm = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const kind = pid === self ? "program" : comm.startsWith("WebKitWebProces") ? "web" : comm.startsWith("WebKitNetworkP") ? "network" : "other";
      kernel += kib / 1024;
      processes.push({ pid, kind });
    } catch {}
  }
  return { program: 0, web: 0, network: 0, other: 0, ...pssAlone(processes), kernel };
}

function lines(child, onLine) {
  let text = "";
  child.stdout.on("data", (chunk) => {
    text += chunk;
    let at;
    while ((at = text.indexOf("\n")) >= 0) {
      onLine(text.slice(0, at));
      text = text.slice(at + 1);
    }
  });
}

function waitForLine(child, prefix, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${what} within 30 s`)), 30000);
    lines(child, (line) => {
      if (!line.startsWith(prefix)) return;
      clearTimeout(timer);
      resolve(line.slice(prefix.length));
    });
    child.once("exit", (code) => reject(new Error(`${what}: the program exited (${code})`)));
  });
}

async function once(env, { binary, args, extraEnv = {} }, colour, { close = false } = {}) {
  let watcher = null;
  let seen = null;
  if (colour) {
    watcher = spawn(tool("bench-pixel-watch"), colour.map(String), { env: env.env, stdio: ["ignore", "pipe", "inherit"] });
    seen = waitForLine(watcher, "seen ", "equals key on screen");
    await waitForLine(watcher, "ready", "pixel watcher");
  }
  const start = performance.timeOrigin + performance.now();
  const child = spawn(binary, args, { env: { ...env.env, ...extraEnv }, stdio: ["ignore", "pipe", "ignore"] });
  const exited = new Promise((r) => child.once("exit", r));
  const probe = JSON.parse(await waitForLine(child, "probe ", `${binary}: probe report`));
  const visibleAt = seen ? Number(await seen) : null;
  await sleep(idleMs);
  const memory = pssByKind(descendants(child.pid), child.pid);
  if (close) await env.close(await env.waitForWindow(child.pid));
  else child.kill("SIGTERM");
  await exited;
  watcher?.kill();
  const since = (ms) => (ms === null ? null : probe.origin + ms - start);
  return {
    probe,
    visible: visibleAt === null ? null : visibleAt - start,
    split: {
      "web process ready": probe.origin - start,
      document: since(probe.document),
      "first contentful paint": since(probe.painted),
      "script parsed and run": since(probe.script),
      "wasm compiled and instantiated": since(probe.core),
      "store created": since(probe.store),
      restored: since(probe.restored),
      rendered: since(probe.rendered),
      "snapshot taken over": since(probe.takenOver),
      "style and layout": since(probe.laidOut),
      "first frame": since(probe.frame),
      fonts: since(probe.fonts),
    },
    memory,
  };
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null && Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return null;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
// The value a share q of the way through the sorted values, between neighbours.
const quantile = (xs, q) => {
  const s = xs.filter((x) => x !== null && Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return null;
  const at = (s.length - 1) * q;
  const low = Math.floor(at);
  return s[low] + (s[Math.ceil(at)] - s[low]) * (at - low);
};
const total = (m) => m.program + m.web + m.network + m.other;
const kinds = ["program", "web", "network", "other"];
const ms = (x) => (x === null ? "      -" : `${x.toFixed(1).padStart(7)} ms`);
const mib = (x) => `${x.toFixed(1).padStart(6)} MiB`;

const record = await returningUserRecord({ typing: ["1", "2", "5", "0"] });
const env = await startEnvironment();
try {
  const host = {
    binary: tool("cambrel-bench-host"),
    args: [],
    extraEnv: { CAMBREL_BENCH_SETUP_SCRIPT: `if (localStorage.getItem("cambrel") === null) localStorage.setItem("cambrel", ${JSON.stringify(record)});` },
  };
  // The first start writes the returning user's record and fills the file cache; it also tells the
  // colour the equals key is drawn in. Later starts must find the record, and the screen the window
  // handed the host as it closed.
  const first = await once(env, host, null, { close: true });
  delete host.extraEnv.CAMBREL_BENCH_SETUP_SCRIPT;
  const colour = first.probe.colour;
  if (!colour) throw new Error("the host's page has no equals key");
  const bare = { binary: tool("bench-bare-webview"), args: colour.map(String) };
  await once(env, bare, colour);

  // On a shared machine the figures move with the load: it goes beside them, before and after the runs.
  const loadBefore = loadavg()[0];
  const results = { host: [], bare: [] };
  const programs = { host, bare };
  for (let i = 0; i < runs; i++) {
    for (const name of i % 2 ? ["bare", "host"] : ["host", "bare"]) {
      const r = await once(env, programs[name], colour);
      if (name === "host" && r.probe.rows !== currencies.length) throw new Error(`the host drew ${r.probe.rows} rows, not the returning user's ${currencies.length}`);
      results[name].push(r);
    }
  }
  const summary = (rs) => ({
    visible: median(rs.map((r) => r.visible)),
    split: Object.fromEntries(Object.keys(rs[0].split).map((k) => [k, median(rs.map((r) => r.split[k]))])),
    memory: Object.fromEntries(kinds.map((k) => [k, median(rs.map((r) => r.memory[k]))])),
    pss: median(rs.map((r) => total(r.memory))),
    kernel: median(rs.map((r) => r.memory.kernel)),
  });
  const h = summary(results.host);
  const b = summary(results.bare);

  const loadAfter = loadavg()[0];
  console.log(`start-up from exec, median of ${runs} alternating starts each (returning user: ${currencies.length} currencies, full history)`);
  console.log(`load average ${loadBefore.toFixed(2)} before the runs, ${loadAfter.toFixed(2)} after`);
  console.log(`${"".padEnd(34)} ${"cambrel".padStart(10)} ${"bare".padStart(10)}`);
  for (const k of Object.keys(h.split)) console.log(`  ${k.padEnd(32)} ${ms(h.split[k])} ${ms(b.split[k])}`);
  console.log(`  ${"main screen visible (X display)".padEnd(32)} ${ms(h.visible)} ${ms(b.visible)}`);
  const snapshots = results.host.map((r) => r.probe.snapshot);
  console.log(`  the main screen's snapshot: taken over in ${snapshots.filter((x) => x === "taken over").length} of ${runs} starts, replaced in ${snapshots.filter((x) => x === "replaced").length}, none in ${snapshots.filter((x) => x === "none").length}`);
  console.log(`idle PSS ${idleMs / 1000} s after the probe, median, shared pages divided among the program's own processes`);
  for (const k of kinds) console.log(`  ${k.padEnd(32)} ${mib(h.memory[k])} ${mib(b.memory[k])}`);
  console.log(`  ${"all processes".padEnd(32)} ${mib(h.pss)} ${mib(b.pss)}`);
  console.log(`  ${"all processes, kernel's PSS".padEnd(32)} ${mib(h.kernel)} ${mib(b.kernel)}`);
  console.log(`  Cambrel's own share (cambrel - bare): ${mib(h.pss - b.pss)} (program ${mib(h.memory.program - b.memory.program)}, web process ${mib(h.memory.web - b.memory.web)})`);
  // Each start of the host is paired with the bare start beside it: the spread of their ratios is the
  // run-to-run noise the shared machine adds to the medians below.
  const pairRatios = (of) => results.host.map((r, i) => of(r) / of(results.bare[i]));
  const middleHalf = (xs) => `${quantile(xs, 0.25).toFixed(2)}–${quantile(xs, 0.75).toFixed(2)}`;
  console.log(`noise: the middle half of the ${runs} pairs' ratios, visible ${middleHalf(pairRatios((r) => r.visible))}, idle PSS ${middleHalf(pairRatios((r) => total(r.memory)))}`);
  const visibleRatio = h.visible / b.visible;
  const memoryRatio = h.pss / b.pss;
  console.log(`GOAL main screen visible from exec, cambrel/bare: ${visibleRatio.toFixed(2)} (goal ≤ ${goals.visible}) ${visibleRatio <= goals.visible ? "met" : "NOT MET"}`);
  console.log(`GOAL idle PSS of all processes, cambrel/bare: ${memoryRatio.toFixed(2)} (goal ≤ ${goals.memory}) ${memoryRatio <= goals.memory ? "met" : "NOT MET"}`);
} finally {
  await env.stop();
}
