// Start-up time (process start to the first painted frame of the entry document) and memory once idle
// (PSS of the process and all its WebKit processes) of the real host, against a bare GTK window with a
// WebKitWebView showing the same page from a plain custom scheme. Runs alternate under one Xvfb display.
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { startEnvironment, buildDir, sleep } from "../../tests/e2e/harness.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 9);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 3000);
const cache = readFileSync(join(buildDir, "CMakeCache.txt"), "utf8");
const pageFolder = /^CAMBREL_UI_DIST:[A-Z]+=(.*)$/m.exec(cache)[1];

const programs = {
  host: { binary: join(buildDir, "bench/startup/cambrel-bench-host"), args: [] },
  bare: { binary: join(buildDir, "bench/startup/bench-bare-webview"), args: [pageFolder] },
};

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

function pssKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      total += Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]);
    } catch {}
  }
  return total;
}

async function once(env, { binary, args }) {
  const start = performance.timeOrigin + performance.now();
  const child = spawn(binary, args, { env: env.env, stdio: ["ignore", "pipe", "ignore"] });
  const exited = new Promise((r) => child.once("exit", r));
  const paint = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`${binary}: no first paint`)), 30000);
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const m = /first-paint ([\d.]+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
  });
  await sleep(idleMs);
  const processes = descendants(child.pid);
  const pss = pssKiB(processes);
  child.kill("SIGTERM");
  await exited;
  return { startupMs: paint - start, pssMiB: pss / 1024, processes: processes.length };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const env = await startEnvironment();
try {
  const results = { host: [], bare: [] };
  // One discarded warm-up each: the first start of the machine fills the file cache.
  await once(env, programs.host);
  await once(env, programs.bare);
  for (let i = 0; i < runs; i++) {
    for (const name of i % 2 ? ["bare", "host"] : ["host", "bare"]) results[name].push(await once(env, programs[name]));
  }
  const summary = Object.fromEntries(
    Object.entries(results).map(([name, rs]) => [
      name,
      { startupMs: median(rs.map((r) => r.startupMs)), pssMiB: median(rs.map((r) => r.pssMiB)), processes: rs[0].processes },
    ]),
  );
  const row = (label, s) =>
    `${label.padEnd(34)} ${s.startupMs.toFixed(1).padStart(8)} ms ${s.pssMiB.toFixed(1).padStart(8)} MiB  (${s.processes} processes)`;
  console.log(`start-up to first paint and idle PSS, median of ${runs} runs each`);
  console.log(row("cambrel host", summary.host));
  console.log(row("bare GTK window + WebKitWebView", summary.bare));
  console.log(
    `ratio host/bare: start-up ${(summary.host.startupMs / summary.bare.startupMs).toFixed(3)}, ` +
      `memory ${(summary.host.pssMiB / summary.bare.pssMiB).toFixed(3)} (goal ≤ 1.10 each)`,
  );
} finally {
  await env.stop();
}
