// node bench/relay/serve.mjs: cambrel-relay serve beside nginx serving the same latest.json with the
// same ETag, no-cache and CORS headers, both unprivileged on loopback, measured with wrk asking
// GET /latest.json with the program's Origin. Prints figures and ratios; bounded, stops by itself.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { request } from 'node:http';
import { createInterface } from 'node:readline';
import { serveUpstreams } from '../../tests/support/relay_upstreams.mjs';

const seconds = Number(process.env.RELAY_BENCH_SECONDS ?? 10);
const idleSeconds = Number(process.env.RELAY_BENCH_IDLE_SECONDS ?? 60);
const idleCount = Number(process.env.RELAY_BENCH_IDLE ?? 2000);
const closeCount = Number(process.env.RELAY_BENCH_CLOSES ?? 100000);
const cores = availableParallelism();
const relay = 'build/native/relay/cambrel-relay';
const origin = 'cambrel://localhost';

const work = mkdtempSync(join(tmpdir(), 'cambrel-relay-serve-bench-'));
chmodSync(work, 0o755);
// Both servers run as nobody when the bench runs as root.
const unprivileged = process.getuid() === 0 ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', '--'] : [];
const wrapped = (argv) => (unprivileged.length ? [unprivileged[0], [...unprivileged.slice(1), ...argv]] : [argv[0], argv.slice(1)]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The table: one fetch round over loopback upstreams; serve's own rounds then ask an address that
// refuses at once and keep it.
const certDir = join(work, 'ca');
execFileSync('tests/support/make_test_ca.sh', [certDir]);
const { server: upstream, config } = await serveUpstreams({ dir: work, certDir });
const published = join(work, 'published');
execFileSync(relay, ['fetch', '--config', config, '--out', published], { stdio: 'ignore' });
upstream.kill();
const quiet = join(work, 'quiet.json');
writeFileSync(quiet, JSON.stringify({ sources: [{ name: 'none', kind: 'json', url: 'https://127.0.0.1:1/x', timeoutMs: 200 }], allowOrigins: [origin], intervalMinutes: 600 }));
chmodSync(published, 0o777);
chmodSync(quiet, 0o644);

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

async function waitForPort(port) {
  for (let i = 0; i < 100; i++) {
    const ok = await new Promise((resolve) => {
      const s = connect(port, '127.0.0.1', () => { s.destroy(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (ok) return;
    await sleep(50);
  }
  throw new Error(`nothing listens on ${port}`);
}

function headersOf(port) {
  return new Promise((resolve, reject) => {
    request({ host: '127.0.0.1', port, path: '/latest.json', headers: { Origin: origin } }, (res) => { res.resume(); resolve(res.headers); })
      .on('error', reject).end();
  });
}

async function startRelay(extra) {
  const [command, args] = wrapped([relay, 'serve', '--config', quiet, '--dir', published, '--listen', '127.0.0.1:0',
    '--max-connections', '16000', ...extra]);
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'ignore'] });
  const lines = createInterface({ input: child.stdout });
  const port = await new Promise((resolve) => lines.on('line', (l) => { const m = l.match(/^listening on http:\/\/127\.0\.0\.1:(\d+)/); if (m) resolve(Number(m[1])); }));
  await waitForPort(port);
  return { pids: () => [child.pid], port, stop: () => new Promise((resolve) => { child.once('exit', resolve); child.kill(); }) };
}

let etag = null;
async function startNginx(workers) {
  const dir = join(work, `nginx-${workers}`);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(join(dir, 'www'), { recursive: true });
  cpSync(join(published, 'latest.json'), join(dir, 'www', 'latest.json'));
  const port = await freePort();
  const conf = `worker_processes ${workers};
worker_rlimit_nofile 20000;
daemon off;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log warn;
events { worker_connections 16000; }
http {
  access_log off;
  client_body_temp_path ${dir}/body; proxy_temp_path ${dir}/proxy; fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi; scgi_temp_path ${dir}/scgi;
  keepalive_requests 1000000;
  keepalive_timeout 5s;
  client_header_timeout 5s;
  map $http_origin $cors_origin { "${origin}" "${origin}"; default ""; }
  map $http_origin $cors_methods { "${origin}" "GET, HEAD"; default ""; }
  map $http_origin $cors_age { "${origin}" "86400"; default ""; }
  server {
    listen 127.0.0.1:${port} backlog=1024;
    root ${dir}/www;
    etag off;
    location = /latest.json {
      default_type application/json;
      add_header ETag '${etag}';
      add_header Cache-Control no-cache;
      add_header Vary Origin;
      add_header Access-Control-Allow-Origin $cors_origin;
      add_header Access-Control-Allow-Methods $cors_methods;
      add_header Access-Control-Max-Age $cors_age;
    }
  }
}
`;
  writeFileSync(join(dir, 'nginx.conf'), conf);
  execFileSync('chmod', ['-R', 'a+rwX', dir]);
  const [command, args] = wrapped(['nginx', '-p', dir, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log')]);
  const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  await waitForPort(port);
  // The master and its workers.
  const pids = () => [child.pid, ...readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try { return readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1] === String(child.pid); } catch { return false; }
  }).map(Number)];
  return { pids, port, stop: () => new Promise((resolve) => { child.once('exit', resolve); child.kill('SIGQUIT'); }) };
}

const residentKb = (pids) => pids.reduce((sum, pid) => {
  try { return sum + Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]); } catch { return sum; }
}, 0);

function run(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { out += d; });
    child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`${command} failed: ${out}`))));
  });
}

const toMs = (value, unit) => Number(value) * { us: 0.001, ms: 1, s: 1000 }[unit];
async function wrk(port, { connections, threads = 4, duration = seconds, close = false, script = null }) {
  const args = ['-t', String(threads), '-c', String(connections), '-d', `${duration}s`, '--latency', '--timeout', '5s',
    '-H', `Origin: ${origin}`];
  if (close) args.push('-H', 'Connection: close');
  if (script) args.push('-s', script);
  args.push(`http://127.0.0.1:${port}/latest.json`);
  const out = await run('wrk', args);
  const p99 = out.match(/99%\s+([\d.]+)(us|ms|s)\b/);
  const errors = out.match(/Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)/);
  return {
    perSecond: Number(out.match(/Requests\/sec:\s+([\d.]+)/)[1]),
    requests: Number(out.match(/(\d+) requests in/)[1]),
    p99: p99 ? toMs(p99[1], p99[2]) : NaN,
    // A read error is the server closing a Connection: close answer as asked, not a failure.
    failed: Number(out.match(/Non-2xx or 3xx responses: (\d+)/)?.[1] ?? 0) + (errors ? Number(errors[1]) + Number(errors[4]) : 0),
  };
}

const fmt = (x) => Math.round(x).toLocaleString('en-US');
const ms = (x) => `${x.toFixed(2)} ms`;
const ratio = (a, b) => (a / b).toFixed(2);

// 2,000 connections that connect and say nothing, each opened again as soon as it is closed, from
// forty loopback addresses (as many attackers would be), for the given time.
function idleFlood(port, count) {
  let running = true;
  let open = 0;
  let reopened = 0;
  const sockets = new Set();
  const one = (i) => {
    if (!running) return;
    const s = connect({ host: '127.0.0.1', port, localAddress: `127.0.0.${2 + (i % 40)}` });
    sockets.add(s);
    let connected = false;
    s.on('connect', () => { connected = true; open++; });
    s.on('data', () => {});
    s.on('error', () => {});
    s.on('close', () => {
      sockets.delete(s);
      if (connected) open--;
      if (running) { reopened++; setTimeout(() => one(i), 20); }
    });
  };
  for (let i = 0; i < count; i++) one(i);
  return { open: () => open, reopened: () => reopened, stop: () => { running = false; for (const s of sockets) s.destroy(); } };
}

const stopAfter = join(work, 'stop-after.lua');
writeFileSync(stopAfter, `local n = 0
local limit = tonumber(os.getenv("CAMBREL_WRK_LIMIT"))
response = function(status, headers, body)
  n = n + 1
  if n >= limit then wrk.thread:stop() end
end
`);

console.log(`loopback, ${cores} processors, wrk beside both servers; the machine is shared, so figures move between runs`);
{
  const probe = await startRelay(['--threads', '1']);
  const headers = await headersOf(probe.port);
  etag = headers.etag;
  await probe.stop();
  const n = await startNginx(1);
  const nh = await headersOf(n.port);
  await n.stop();
  const same = ['etag', 'cache-control', 'vary', 'access-control-allow-origin', 'access-control-allow-methods', 'content-type', 'content-length']
    .every((h) => headers[h] === nh[h]);
  console.log(`headers: ETag ${etag}, Cache-Control ${headers['cache-control']}, CORS ${headers['access-control-allow-origin']}; nginx sends the same: ${same}`);
}

async function pair(label, startA, startB, measure) {
  const a = await startA();
  await measure(a, true);  // warm-up
  const ra = await measure(a);
  await a.stop();
  const b = await startB();
  await measure(b, true);
  const rb = await measure(b);
  await b.stop();
  return [ra, rb];
}

const keepAlive = (connections, threads) => (server, warm) => wrk(server.port, { connections, threads, duration: warm ? 2 : seconds });
const closing = (connections, threads) => (server, warm) => wrk(server.port, { connections, threads, duration: warm ? 2 : seconds, close: true });

{
  const [r, n] = await pair('one', () => startRelay(['--threads', '1', '--max-per-address', '0']), () => startNginx(1), keepAlive(128, 4));
  console.log(`128 keep-alive connections, serve --threads 1 vs nginx, 1 worker (${seconds} s):`);
  console.log(`  relay ${fmt(r.perSecond)} req/s, p99 ${ms(r.p99)}; nginx ${fmt(n.perSecond)} req/s, p99 ${ms(n.p99)}; ratio relay/nginx ${ratio(r.perSecond, n.perSecond)} (goal >= 1.0)`);
}
{
  const threads = Math.max(2, Math.floor(cores / 2));
  const [r, n] = await pair('pool', () => startRelay(['--max-per-address', '0']), () => startNginx(cores), keepAlive(128, threads));
  console.log(`128 keep-alive connections, serve's pool (${cores} threads) vs nginx, ${cores} workers (wrk ${threads} threads):`);
  console.log(`  relay ${fmt(r.perSecond)} req/s, p99 ${ms(r.p99)}; nginx ${fmt(n.perSecond)} req/s, p99 ${ms(n.p99)}; ratio relay/nginx ${ratio(r.perSecond, n.perSecond)} (goal >= 0.5; p99 goal <= 20 ms)`);
}
const closeRate = {};
{
  const [r, n] = await pair('close', () => startRelay(['--max-per-address', '0']), () => startNginx(cores), closing(128, 4));
  closeRate.relay = r.perSecond;
  closeRate.nginx = n.perSecond;
  console.log(`128 connections, Connection: close (a new connection per request), pool vs ${cores} workers:`);
  console.log(`  relay ${fmt(r.perSecond)} req/s, p99 ${ms(r.p99)}, ${r.failed} failed; nginx ${fmt(n.perSecond)} req/s, p99 ${ms(n.p99)}, ${n.failed} failed (p99 goal <= 20 ms)`);
}
{
  // wrk stops each thread after its share of the count, but runs on for its whole duration: that
  // comes from the rate measured above.
  const measure = async (server, rate) => {
    await wrk(server.port, { connections: 16, duration: 1 });
    await sleep(500);
    const idle = residentKb(server.pids());
    process.env.CAMBREL_WRK_LIMIT = String(Math.ceil(closeCount / 4));
    const duration = Math.min(120, Math.ceil((closeCount / rate) * 1.5) + 2);
    const r = await wrk(server.port, { connections: 64, threads: 4, duration, close: true, script: stopAfter });
    await sleep(1000);
    return { idle, after: residentKb(server.pids()), requests: r.requests };
  };
  const r = await startRelay(['--max-per-address', '0']);
  const rr = await measure(r, closeRate.relay);
  await r.stop();
  const n = await startNginx(cores);
  const nn = await measure(n, closeRate.nginx);
  await n.stop();
  console.log(`resident memory after ${fmt(rr.requests)} non-keep-alive connections (64 at once):`);
  console.log(`  relay ${(rr.idle / 1024).toFixed(1)} -> ${(rr.after / 1024).toFixed(1)} MiB (+${((rr.after - rr.idle) / 1024).toFixed(1)} MiB; goal within 5 MiB of idle); ` +
    `nginx, ${cores} workers, ${fmt(nn.requests)} connections: ${(nn.idle / 1024).toFixed(1)} -> ${(nn.after / 1024).toFixed(1)} MiB (+${((nn.after - nn.idle) / 1024).toFixed(1)} MiB)`);
}
{
  // serve with its defaults (64 connections per client address), nginx with the same 5 s idle timeout.
  const measure = async (server) => {
    const flood = idleFlood(server.port, idleCount);
    await sleep(2000);
    const openAtStart = flood.open();
    let openMid = 0;
    const mid = sleep(idleSeconds * 500).then(() => { openMid = flood.open(); });
    const during = await wrk(server.port, { connections: 32, threads: 2, duration: idleSeconds, close: true });
    await mid;
    const reopened = flood.reopened();
    flood.stop();
    await sleep(1000);
    const after = await wrk(server.port, { connections: 32, threads: 2, duration: 5, close: true });
    return { openAtStart, openMid, reopened, during, after };
  };
  const r = await startRelay([]);
  const rr = await measure(r);
  await r.stop();
  const n = await startNginx(cores);
  const nn = await measure(n);
  await n.stop();
  console.log(`${fmt(idleCount)} idle connections held for ${idleSeconds} s (each opened again when closed) while 32 clients ask, a new connection each:`);
  for (const [name, x] of [['relay', rr], ['nginx', nn]]) {
    console.log(`  ${name}: idle open ${x.openAtStart} at start, ${x.openMid} midway, ${fmt(x.reopened)} reopened; clients ${fmt(x.during.perSecond)} req/s, ` +
      `p99 ${ms(x.during.p99)}, ${x.during.failed} failed; after: ${fmt(x.after.requests)} requests, ${x.after.failed} failed`);
  }
  console.log(`  p99 goal <= 50 ms; ratio relay/nginx p99 ${ratio(rr.during.p99, nn.during.p99)}`);
}
rmSync(work, { recursive: true, force: true });
