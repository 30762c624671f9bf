// A loopback HTTPS server standing in for the rates relay's static files, as a CDN serves them:
//   node static_relay.mjs <certDir> <root> <port>
// Serves <root>/<path> at /<path> as JSON with an ETag and the relay's CORS header, answers a
// matching If-None-Match with 304, and prints "listening <port>" once ready and "GET <path>" for
// every request. Stops when its standard input closes or after 10 minutes.
import { createServer } from 'node:https';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join, normalize } from 'node:path';

const [certDir, root, port = '0'] = process.argv.slice(2);
const server = createServer({ key: readFileSync(join(certDir, 'server.key')), cert: readFileSync(join(certDir, 'server.pem')) });

server.on('request', (req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'https://127.0.0.1').pathname);
  process.stdout.write(`GET ${path}\n`);
  const cors = { 'Access-Control-Allow-Origin': '*' };
  const file = normalize(join(root, path));
  if (!file.startsWith(normalize(root) + '/') || !existsSync(file) || !statSync(file).isFile()) return res.writeHead(404, cors).end();
  const bytes = readFileSync(file);
  const etag = `"${createHash('sha256').update(bytes).digest('hex').slice(0, 16)}"`;
  const headers = { ...cors, 'Content-Type': 'application/json', ETag: etag, 'Cache-Control': 'no-cache' };
  if (req.headers['if-none-match'] === etag) return res.writeHead(304, headers).end();
  return res.writeHead(200, { ...headers, 'Content-Length': bytes.length }).end(bytes);
});

server.listen(Number(port), '127.0.0.1', () => process.stdout.write(`listening ${server.address().port}\n`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), 600_000).unref();
