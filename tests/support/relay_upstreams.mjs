// Loopback upstreams for the rates relay: writes the relay's three fixtures, dated now, into a folder
// that tests/support/https_server.mjs serves, and a relay configuration that asks them.
//   prepareUpstreams({ dir, certDir, port, eur, source, kinds }) -> { config, files }
//   await serveUpstreams({ dir, certDir, eur, source, kinds }) -> { server, config, files }, served on a free port
// `eur` changes the usd-json source's EUR only; the others would outvote it, so `kinds` can leave them out.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const support = dirname(fileURLToPath(import.meta.url));
const testdata = join(support, '../../relay/testdata');

export function prepareUpstreams({ dir, certDir, port, eur = null, source = 'Exchange Rate API', allowOrigins = ['cambrel://localhost'],
  kinds = ['usd-json', 'ecb-xml', 'json'] }) {
  const files = join(dir, 'upstream');
  mkdirSync(files, { recursive: true });
  const now = new Date();
  const day = now.toISOString().slice(0, 10);
  const usd = JSON.parse(readFileSync(join(testdata, 'usd-json.json'), 'utf8'));
  usd.time_last_update_unix = Math.floor(now.getTime() / 1000) - 2;
  usd.time_last_update_utc = new Date(usd.time_last_update_unix * 1000).toUTCString().replace('GMT', '+0000');
  if (eur !== null) usd.rates.EUR = eur;
  writeFileSync(join(files, 'usd.json'), JSON.stringify(usd, null, 1));
  const ecb = readFileSync(join(testdata, 'ecb-daily.xml'), 'utf8').replace(/time='[0-9-]+'/, `time='${day}'`);
  writeFileSync(join(files, 'ecb.xml'), ecb);
  const generic = JSON.parse(readFileSync(join(testdata, 'generic.json'), 'utf8'));
  generic.date = day;
  writeFileSync(join(files, 'generic.json'), JSON.stringify(generic, null, 1));
  const base = `https://127.0.0.1:${port}/files`;
  const config = {
    sources: [
      { name: source, kind: 'usd-json', url: `${base}/usd.json`, homepage: 'https://www.exchangerate-api.com', priority: 1, timeoutMs: 5000 },
      { name: 'European Central Bank', kind: 'ecb-xml', url: `${base}/ecb.xml`, homepage: 'https://www.ecb.europa.eu', priority: 2, timeoutMs: 5000 },
      { name: 'Second provider', kind: 'json', url: `${base}/generic.json`, homepage: 'https://rates.example.com', priority: 3, timeoutMs: 5000 },
    ].filter((s) => kinds.includes(s.kind)),
    allowOrigins,
    intervalMinutes: 30,
    caBundle: join(certDir, 'ca.pem'),
  };
  const configFile = join(dir, 'relay.json');
  writeFileSync(configFile, JSON.stringify(config, null, 2));
  return { config: configFile, files };
}

export async function serveUpstreams({ dir, certDir, ...options }) {
  mkdirSync(join(dir, 'upstream'), { recursive: true });
  const server = spawn('node', [join(support, 'https_server.mjs'), certDir, join(dir, 'upstream'), '0'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => resolve(Number(String(line).split(' ')[1])));
    server.once('exit', () => reject(new Error('the upstream server did not start')));
  });
  return { server, ...prepareUpstreams({ dir, certDir, port, ...options }) };
}
