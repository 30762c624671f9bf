// PSS as a program would have it on a machine of its own. The kernel's PSS divides a shared page among
// every process that maps it, so other WebKit programs running at the same time lower a program's
// figure (the libraries) for as long as they run. Here a page is divided among the given processes
// only. Reading page maps needs root: without it every frame number reads as 0.
import { closeSync, openSync, readFileSync, readSync } from "node:fs";

// The physical frames a process has resident, from its page map.
export function residentFrames(pid) {
  const ranges = [];
  let range;
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const m = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
    if (m) range = [parseInt(m[1], 16) / 4096, parseInt(m[2], 16) / 4096];
    else if (line.startsWith("Rss:") && !/^Rss:\s+0 kB/.test(line)) ranges.push(range);
  }
  const frames = [];
  const fd = openSync(`/proc/${pid}/pagemap`, "r");
  try {
    for (const [first, end] of ranges) {
      const entries = Buffer.alloc((end - first) * 8);
      readSync(fd, entries, 0, entries.length, first * 8);
      for (let i = 0; i < entries.length; i += 8) {
        const high = entries.readUInt32LE(i + 4);
        if (high & 0x80000000) frames.push((high & 0x7fffff) * 2 ** 32 + entries.readUInt32LE(i));
      }
    }
  } finally {
    closeSync(fd);
  }
  return frames;
}

// MiB for each of the given processes ({ pid, kind }), by kind, a page shared among them divided
// among them alone.
export function pssAlone(processes) {
  const framed = processes.map((p) => {
    try {
      return { ...p, frames: residentFrames(p.pid) };
    } catch {
      return { ...p, frames: [] }; // gone meanwhile
    }
  });
  const mappers = new Map();
  for (const { frames } of framed) for (const f of frames) mappers.set(f, (mappers.get(f) ?? 0) + 1);
  if (framed.some((p) => p.frames.length) && mappers.size <= 1) throw new Error("the page maps cannot be read: run the benchmark as root");
  const out = {};
  for (const { kind, frames } of framed) {
    let pages = 0;
    for (const f of frames) pages += 1 / mappers.get(f);
    out[kind] = (out[kind] ?? 0) + (pages * 4) / 1024;
  }
  return out;
}
