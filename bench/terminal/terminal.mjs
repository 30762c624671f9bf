// `cambrel calc 100` from a returning user's saved record (ten currencies, a full history) against
// `units -t '100 USD' EUR`, a terminal converter that shares none of the program's code. Runs alternate
// so that both see the same load. Wall time is from spawn to exit; peak memory is the child's maximum
// resident set as the kernel counts it (GNU time's %M).
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { currencies, returningUserRecord } from "../returning_user.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 41);
const goals = { wall: 2, peakMiB: 15 };
const buildDir = resolve(process.env.CAMBREL_BUILD_DIR ?? "build/native");
const program = join(buildDir, "host/cambrel");

const root = mkdtempSync(join(tmpdir(), "cambrel-bench-terminal-"));
const data = join(root, "data");
mkdirSync(join(data, "app.cambrel.cambrel"), { recursive: true });
writeFileSync(join(data, "app.cambrel.cambrel", "state.json"), await returningUserRecord());
// No display: the terminal's answer must not need one.
const env = { HOME: root, XDG_DATA_HOME: data, PATH: "/usr/bin:/bin", LANG: "en_US.UTF-8" };

const commands = {
  "cambrel calc 100": [program, "calc", "100"],
  "units -t '100 USD' EUR": ["units", "-t", "100 USD", "EUR"],
  "cambrel --version": [program, "--version"],
  "cambrel rates": [program, "rates"],
  // Opens the window's module (GTK, WebKitGTK, the interface) and stops at the word it refuses, before
  // any display is asked for: what a window's start pays now and the terminal's answers do not.
  "cambrel --in eur": [program, "--in", "eur"],
};
const refused = new Set(["cambrel --in eur"]);

function wallMs([file, ...args]) {
  const start = process.hrtime.bigint();
  const run = spawnSync(file, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const expected = refused.has([file, ...args].join(" ").replace(program, "cambrel")) ? 2 : 0;
  if (run.status !== expected) throw new Error(`${file} ${args.join(" ")}: status ${run.status}: ${run.stderr}`);
  return ms;
}

function peakKiB([file, ...args]) {
  const run = spawnSync("/usr/bin/time", ["-f", "%M", file, ...args], { env, stdio: ["ignore", "ignore", "pipe"] });
  const expected = refused.has([file, ...args].join(" ").replace(program, "cambrel")) ? 2 : 0;
  if (run.status !== expected) throw new Error(`${file}: status ${run.status}: ${run.stderr}`);
  return Number(String(run.stderr).trim().split("\n").pop());
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const wall = Object.fromEntries(Object.keys(commands).map((name) => [name, []]));
const peak = Object.fromEntries(Object.keys(commands).map((name) => [name, []]));
try {
  for (const command of Object.values(commands)) wallMs(command);  // warm the page cache for both
  for (let i = 0; i < runs; i++) {
    for (const [name, command] of Object.entries(commands)) {
      wall[name].push(wallMs(command));
      if (i < 9) peak[name].push(peakKiB(command));
    }
  }
} finally {
  rmSync(root, { recursive: true, force: true });
}

console.log(`terminal answer, median of ${runs} alternating runs (returning user: ${currencies.length} currencies, full history; no display)`);
for (const name of Object.keys(commands)) {
  console.log(`  ${name.padEnd(24)} ${median(wall[name]).toFixed(2).padStart(7)} ms   peak ${(median(peak[name]) / 1024).toFixed(1).padStart(5)} MiB`);
}
const ours = "cambrel calc 100";
const baseline = "units -t '100 USD' EUR";
const ratio = median(wall[ours]) / median(wall[baseline]);
const peakMiB = median(peak[ours]) / 1024;
console.log(`  peak memory cambrel/units: ${(median(peak[ours]) / median(peak[baseline])).toFixed(2)}`);
console.log(`GOAL cambrel calc 100 wall time, cambrel/units: ${ratio.toFixed(2)} (goal ≤ ${goals.wall}) ${ratio <= goals.wall ? "met" : "NOT MET"}`);
console.log(`GOAL cambrel calc 100 peak memory: ${peakMiB.toFixed(1)} MiB (goal ≤ ${goals.peakMiB} MiB) ${peakMiB <= goals.peakMiB ? "met" : "NOT MET"}`);
