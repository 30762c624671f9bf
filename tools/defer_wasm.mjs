// Moves the code that only some entry points reach out of a linked module into a second module that
// the page fetches when one of them is first used (binaryen's wasm-split does the moving).
//
// node defer_wasm.mjs LINKED PRIMARY DEFERRED ENTRY...
// LINKED is the linked module with its function names; each ENTRY is the start of the demangled
// name of a function that runs only once the deferred code has been asked for
// ("cambrel::PastDays::show("). What moves: the entries, what is local to them (their lambdas'
// std::function bodies, their local types' shared pointers), which can only run once they have, and
// whatever only those call. An entry may have been inlined into another, whose locals still carry
// its name. Everything the rest of the module can reach stays, so the primary module never calls the
// deferred code, except through the table slots of the entries and their locals, which hold
// placeholders until the deferred module is in.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [linked, primaryOut, deferredOut, ...entries] = process.argv.slice(2);
if (!deferredOut || entries.length === 0) {
  console.error('usage: node defer_wasm.mjs LINKED PRIMARY DEFERRED ENTRY...');
  process.exit(2);
}
const fail = (message) => {
  console.error(`defer_wasm: ${message}`);
  process.exit(1);
};

function sections(bytes) {
  let at = 8;
  const leb = () => {
    let value = 0;
    let shift = 0;
    for (;;) {
      const byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
      if (byte < 0x80) return value;
    }
  };
  const text = (length) => new TextDecoder().decode(bytes.subarray(at, (at += length)));
  const found = { importedFunctions: 0, exports: [], elements: [], names: new Map(), bodies: [] };
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 0 && text(leb()) === 'name') {
      while (at < end) {
        const sub = bytes[at++];
        const subEnd = leb() + at;
        if (sub === 1) {
          for (let n = leb(); n > 0; n--) {
            const index = leb();
            found.names.set(index, text(leb()));
          }
        }
        at = subEnd;
      }
    } else if (id === 2) {
      for (let n = leb(); n > 0; n--) {
        text(leb());
        text(leb());
        const kind = bytes[at++];
        if (kind === 0) {
          leb();
          found.importedFunctions++;
        } else if (kind === 1) {
          at++;
          if (leb() & 1) leb();
          leb();
        } else if (kind === 2) {
          if (leb() & 1) leb();
          leb();
        } else {
          at += 2;
        }
      }
    } else if (id === 7) {
      for (let n = leb(); n > 0; n--) {
        text(leb());
        const kind = bytes[at++];
        const index = leb();
        if (kind === 0) found.exports.push(index);
      }
    } else if (id === 9) {
      for (let n = leb(); n > 0; n--) {
        // emscripten writes one active segment for table 0 at a constant offset
        if (leb() !== 0 || bytes[at++] !== 0x41) fail('unexpected table segment');
        leb();
        if (bytes[at++] !== 0x0b) fail('unexpected table segment offset');
        for (let m = leb(); m > 0; m--) found.elements.push(leb());
      }
    } else if (id === 10) {
      for (let n = leb(); n > 0; n--) {
        const length = leb();
        found.bodies.push(length);
        at += length;
      }
    }
    at = end;
  }
  return found;
}

// Binaryen spells a name with characters outside the text format's identifiers as \hh escapes.
const idChar = /[0-9A-Za-z!#$%&'*+\-./:<=>?@^_`|~]/;
const binaryenName = (name) =>
  [...name].every((c) => idChar.test(c))
    ? name
    : [...name].map((c) => (idChar.test(c) ? c : [...Buffer.from(c)].map((b) => `\\${b.toString(16).padStart(2, '0')}`).join(''))).join('');

const module = sections(readFileSync(linked));
const nameOf = (index) => module.names.get(index);
const defined = [...module.names.entries()].filter(([index]) => index >= module.importedFunctions);
if (defined.length !== module.bodies.length) fail(`${linked} lacks function names (link with --profiling-funcs)`);
const counted = new Map();
for (const [, name] of defined) counted.set(name, (counted.get(name) ?? 0) + 1);
const sizeOf = new Map(defined.map(([index, name]) => [name, module.bodies[index - module.importedFunctions]]));

const calls = new Map();
const graph = execFileSync('wasm-opt', [linked, '--print-call-graph', '-o', '/dev/null'], { encoding: 'utf8', maxBuffer: 1 << 28 });
const unescaped = new Map(defined.map(([, name]) => [binaryenName(name), name]));
const imported = new Set([...module.names.entries()].filter(([index]) => index < module.importedFunctions).map(([, name]) => binaryenName(name)));
// A call missed would leave code in the deferred part that the rest calls: any name not understood stops.
for (const line of graph.split('\n')) {
  const edge = /^\s*"(.*)" -> "(.*)"; \/\/ call$/.exec(line);
  if (!edge) continue;
  const [from, to] = [unescaped.get(edge[1]), unescaped.get(edge[2])];
  if (from === undefined || to === undefined) {
    if (!imported.has(edge[2])) fail(`the call graph names a function the module does not: ${line.trim()}`);
    continue;
  }
  if (!calls.has(from)) calls.set(from, new Set());
  calls.get(from).add(to);
}

function reached(starts) {
  const seen = new Set();
  const stack = [...starts];
  while (stack.length > 0) {
    const name = stack.pop();
    if (seen.has(name)) continue;
    seen.add(name);
    for (const next of calls.get(name) ?? []) stack.push(next);
  }
  return seen;
}

// What the table holds can be called from anywhere once its address is known, so it all stays
// unless it belongs to the deferred part. That part grows with the locals of what it takes in.
const table = [...new Set(module.elements.filter((index) => index >= module.importedFunctions).map(nameOf))];
const alwaysReached = [...new Set(module.exports.filter((index) => index >= module.importedFunctions).map(nameOf)), '__wasm_call_ctors'];
let deferred = new Set();
let seeds = new Set(table.filter((name) => entries.some((entry) => name.includes(entry))));
const unmatched = entries.filter((entry) => ![...module.names.values()].some((name) => name.includes(entry)));
if (unmatched.length > 0) fail(`no function is or belongs to ${unmatched.join(', ')}`);
for (;;) {
  const kept = reached([...alwaysReached, ...table.filter((name) => !seeds.has(name))]);
  deferred = new Set([...reached(seeds)].filter((name) => !kept.has(name) && counted.get(name) === 1));
  const more = table.filter((name) => !seeds.has(name) && [...deferred].some((owner) => name.includes(`${owner}::`)));
  if (more.length === 0) {
    const reachable = [...kept].filter((name) => entries.some((entry) => name.startsWith(entry)));
    if (reachable.length > 0) fail(`the rest of the module calls ${reachable.join(', ')}`);
    break;
  }
  for (const name of more) seeds.add(name);
}

const work = mkdtempSync(join(tmpdir(), 'defer-wasm-'));
try {
  const list = join(work, 'functions');
  writeFileSync(list, [...deferred].map(binaryenName).join('\n') + '\n');
  const features = ['--enable-mutable-globals'];
  execFileSync('wasm-split', [linked, `--split-funcs=@${list}`, '-o1', primaryOut, '-o2', deferredOut, '--export-prefix=%', ...features], { stdio: ['ignore', 'ignore', 'inherit'] });
  // Without the deferred code the primary part has more left to fold. Data starts at 1024, so the
  // first kilobyte is free for folding constant offsets into addresses, as emcc's own pass assumes.
  execFileSync('wasm-opt', [primaryOut, '-O3', '--low-memory-unused', ...features, '-o', primaryOut], { stdio: ['ignore', 'ignore', 'inherit'] });
} finally {
  rmSync(work, { recursive: true, force: true });
}
const moved = sections(readFileSync(deferredOut)).bodies.length;
if (moved !== deferred.size) fail(`${moved} functions moved where ${deferred.size} should have`);
const bytes = [...deferred].reduce((sum, name) => sum + sizeOf.get(name), 0);
console.log(`defer_wasm: ${deferred.size} functions (${(bytes / 1000).toFixed(1)} KB of code) deferred from ${seeds.size} table entries`);
