// fetchRates through the module's fetch service against a real server on 127.0.0.1: the status and
// validation rules, network failures, and a request without credentials that revalidates.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { loadCore } from '../node.mjs';
import { FakeStorage } from './fake_storage.mjs';

const core = await loadCore();
const requests = [];
const valid = JSON.stringify({ base: 'USD', updatedAt: '2026-11-01T00:00:00.000Z', rates: { USD: 1, EUR: 0.9 } });
const server = createServer((req, res) => {
  requests.push(req);
  const answers = {
    '/latest.json': [200, valid],
    '/unavailable': [503, 'busy'],
    '/html': [200, '<html></html>'],
    '/eur': [200, valid.replace('"USD",', '"EUR",')],
  };
  // Over 1 MiB, announced or not: the body stops at the cap and never reaches the module.
  if (req.url === '/huge' || req.url === '/huge-chunked') {
    const body = valid.slice(0, -1) + ',"pad":"' + 'x'.repeat(2 << 20) + '"}';
    const headers = { 'content-type': 'application/json' };
    if (req.url === '/huge') headers['content-length'] = Buffer.byteLength(body);
    res.writeHead(200, headers);
    if (req.url === '/huge') return res.end(body);
    for (let i = 0; i < body.length; i += 65536) res.write(body.slice(i, i + 65536));
    return res.end();
  }
  const [status, body] = answers[req.url] ?? [404, ''];
  res.writeHead(status, { 'content-type': 'application/json' });
  res.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
after(() => {
  server.closeAllConnections();
  server.close();
});

const withinTime = (promise) =>
  Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('timed out')), 10000).unref())]);

test('a valid document comes back as a plain object in its order', async () => {
  const doc = await withinTime(core.fetchRates(`${base}/latest.json`));
  assert.deepEqual(Object.keys(doc.rates), ['USD', 'EUR']);
  assert.equal(doc.updatedAt, '2026-11-01T00:00:00.000Z');
  const req = requests.at(-1);
  assert.equal(req.method, 'GET');
  // What the Fetch standard adds for the cache mode "no-cache" when nothing is cached yet.
  assert.equal(req.headers['cache-control'], 'max-age=0');
  assert.equal(req.headers.cookie, undefined);
  assert.equal(req.headers.authorization, undefined);
});

test('status, JSON and validation failures carry their messages', async () => {
  await assert.rejects(withinTime(core.fetchRates(`${base}/unavailable`)), { message: 'Rates request failed (503)' });
  await assert.rejects(withinTime(core.fetchRates(`${base}/html`)), { message: 'Rates response is not JSON' });
  await assert.rejects(withinTime(core.fetchRates(`${base}/eur`)), { message: 'Rates file is invalid' });
});

test('an answer over 1 MiB fails, whether its length is announced or not', async () => {
  await assert.rejects(withinTime(core.fetchRates(`${base}/huge`)), { message: 'Rates response is too large' });
  await assert.rejects(withinTime(core.fetchRates(`${base}/huge-chunked`)), { message: 'Rates response is too large' });
});

test('a network failure is a failure too', async () => {
  const closed = createServer();
  await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
  const port = closed.address().port;
  await new Promise((resolve) => closed.close(resolve));
  await assert.rejects(withinTime(core.fetchRates(`http://127.0.0.1:${port}/latest.json`)));
});

test('a store asks the configured relay unless its host hands over an HTTPS address of its own', async () => {
  const compiled = core.ratesEndpoint();
  assert.match(compiled, /^https:\/\/.+\/latest\.json$/);
  const real = globalThis.fetch;
  const asked = [];
  globalThis.fetch = (url) => {
    asked.push(String(url));
    return Promise.reject(new Error('offline'));
  };
  globalThis.localStorage = new FakeStorage();
  try {
    // Side by side, so that one store's address is not another's.
    const stores = [undefined, 'http://127.0.0.1:1', 'https://127.0.0.1:47444/'].map((ratesAddress) =>
      core.createStore({ locale: 'en-US', ratesAddress }),
    );
    for (const store of stores) await withinTime(store.refreshRates(true));
  } finally {
    globalThis.fetch = real;
  }
  assert.deepEqual(asked, [compiled, compiled, 'https://127.0.0.1:47444/latest.json']);
  assert.equal(core.ratesEndpoint(), compiled);
});

test('every request carries a time limit, so a hung relay cannot hold the refresh', async () => {
  const real = globalThis.fetch;
  let options;
  globalThis.fetch = (url, init) => {
    options = init;
    return real(url, init);
  };
  try {
    await withinTime(core.fetchRates(`${base}/latest.json`));
  } finally {
    globalThis.fetch = real;
  }
  assert.ok(options.signal instanceof AbortSignal);
  assert.equal(options.signal.aborted, false);
});
