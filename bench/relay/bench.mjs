// node bench/relay/bench.mjs <rounds> <requests>
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, mkdirSync } from 'node:fs';
import { createServer, Agent, request } from 'node:http';
import { createInterface } from 'node:readline';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { prepareUpstreams } from '../../tests/support/relay_upstreams.mjs';

const [rounds, requests] = process.argv.slice(2).map(Number);
const relay = 'build/native/relay/cambrel-relay';
const work = mkdtempSync(join(tmpdir(), 'cambrel-relay-bench-'));
const certDir = join(work, 'ca');
execFileSync('tests/support/make_test_ca.sh', [certDir]);
mkdirSync(join(work, 'upstream'));

const upstream = spawn('node', ['tests/support/https_server.mjs', certDir, join(work, 'upstream'), '0'], { stdio: ['pipe', 'pipe', 'inherit'] });
const upstreamPort = await new Promise((resolve) => upstream.stdout.once('data', (l) => resolve(Number(String(l).split(' ')[1]))));
const { config } = prepareUpstreams({ dir: work, certDir, port: upstreamPort });
const urls = JSON.parse(readFileSync(config, 'utf8')).sources.map((s) => s.url);

// Seconds and peak resident kilobytes of one run, as GNU time reports them.
function timed(command, args) {
  const run = spawnSync('/usr/bin/time', ['-f', '%e %M', command, ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
  if (run.status !== 0) throw new Error(`${command} failed: ${run.stderr}`);
  const out = run.stderr.toString();
  const [seconds, kb] = out.trim().split('\n').at(-1).split(' ').map(Number);
  return { seconds, kb };
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const round = [];
const transfer = [];
for (let i = 0; i < rounds; i++) {
  rmSync(join(work, 'published'), { recursive: true, force: true });
  round.push(timed(relay, ['fetch', '--config', config, '--out', join(work, 'published')]));
  transfer.push(timed('curl', ['-s', '--parallel', '--cacert', join(certDir, 'ca.pem'), ...urls.flatMap((u) => ['-o', '/dev/null', u])]));
}
const r = { s: median(round.map((x) => x.seconds)), kb: Math.max(...round.map((x) => x.kb)) };
const t = { s: median(transfer.map((x) => x.seconds)), kb: Math.max(...transfer.map((x) => x.kb)) };
console.log(`fetch round (${rounds} runs, median): ${(r.s * 1000).toFixed(0)} ms, peak ${(r.kb / 1024).toFixed(1)} MiB`);
console.log(`  baseline curl of the same three answers: ${(t.s * 1000).toFixed(0)} ms, peak ${(t.kb / 1024).toFixed(1)} MiB`);
console.log(`  ratio round / transfer: time ${(r.s / Math.max(t.s, 0.001)).toFixed(2)}, memory ${(r.kb / t.kb).toFixed(2)}`);

// serve: a keep-alive client with 8 requests in flight.
async function hammer(port, headers, count) {
  const agent = new Agent({ keepAlive: true, maxSockets: 8 });
  let next = 0;
  let statuses = {};
  const one = () => new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path: '/latest.json', agent, headers }, (res) => {
      statuses[res.statusCode] = (statuses[res.statusCode] ?? 0) + 1;
      res.resume();
      res.on('end', resolve);
    });
    req.on('error', reject);
    req.end();
  });
  const worker = async () => { while (next++ < count) await one(); };
  const start = process.hrtime.bigint();
  await Promise.all(Array.from({ length: 8 }, worker));
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  agent.destroy();
  return { perSecond: count / seconds, statuses };
}

const serve = spawn(relay, ['serve', '--config', config, '--dir', join(work, 'published'), '--listen', '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const lines = createInterface({ input: serve.stdout });
const servePort = await new Promise((resolve) => lines.on('line', (l) => { const m = l.match(/^listening on http:\/\/127\.0\.0\.1:(\d+)/); if (m) resolve(Number(m[1])); }));
await new Promise((resolve) => lines.on('line', (l) => { if (l.includes('published')) resolve(); }));
const first = await new Promise((resolve) => request({ host: '127.0.0.1', port: servePort, path: '/latest.json' }, (res) => { res.resume(); resolve(res.headers.etag); }).end());

const bytes = readFileSync(join(work, 'published', 'latest.json'));
const baseline = createServer((req, res) => res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': bytes.length }).end(bytes));
await new Promise((resolve) => baseline.listen(0, '127.0.0.1', resolve));

await hammer(servePort, {}, Math.min(500, requests));  // warm-up
const full = await hammer(servePort, {}, requests);
const revalidated = await hammer(servePort, { 'If-None-Match': first }, requests);
const plain = await hammer(baseline.address().port, {}, requests);
console.log(`serve GET /latest.json (${requests} requests, 8 in flight, ${bytes.length} bytes): ${full.perSecond.toFixed(0)} req/s ${JSON.stringify(full.statuses)}`);
console.log(`  with If-None-Match: ${revalidated.perSecond.toFixed(0)} req/s ${JSON.stringify(revalidated.statuses)}`);
console.log(`  baseline Node http server, same file: ${plain.perSecond.toFixed(0)} req/s`);
console.log(`  ratio relay / baseline: ${(full.perSecond / plain.perSecond).toFixed(2)}; 304 / 200: ${(revalidated.perSecond / full.perSecond).toFixed(2)}`);

baseline.close();
serve.kill();
upstream.kill();
rmSync(work, { recursive: true, force: true });
