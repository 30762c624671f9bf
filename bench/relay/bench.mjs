// node bench/relay/bench.mjs <rounds>: one fetch round's time and peak memory beside curl fetching the same answers
import { spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveUpstreams } from '../../tests/support/relay_upstreams.mjs';

const [rounds] = process.argv.slice(2).map(Number);
const relay = 'build/native/relay/cambrel-relay';
const work = mkdtempSync(join(tmpdir(), 'cambrel-relay-bench-'));
const certDir = join(work, 'ca');
execFileSync('tests/support/make_test_ca.sh', [certDir]);
const { server: upstream, config } = await serveUpstreams({ dir: work, certDir });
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

upstream.kill();
rmSync(work, { recursive: true, force: true });
