// A loopback HTTPS server for tests: node https_server.mjs <certDir> <fileRoot> [port]
// Prints "listening <port>" once ready and stops when its standard input closes or after 10 minutes.
//   /files/<name>, /downloads/cambrel/<name>   the file under <fileRoot>
//   /status/<code>     that status with an empty body
//   /big?bytes=N       N bytes of "x"
//   /slow              headers, then one byte a second
//   /redirect?to=URL   302 to URL
// Anything else is 404. With CAMBREL_SERVER_LOG set, each request is logged ("GET <path> <accept>
// <user agent> <host> <header names>"): to stderr for "1", appended to the file it names otherwise.
import { createServer } from 'node:https';
import { readFileSync, existsSync, appendFileSync } from 'node:fs';
import { join, normalize } from 'node:path';

const [certDir, root, port = '0'] = process.argv.slice(2);
const server = createServer({
  key: readFileSync(join(certDir, 'server.key')),
  cert: readFileSync(join(certDir, 'server.pem')),
});

server.on('request', (req, res) => {
  const url = new URL(req.url, 'https://127.0.0.1');
  const log = process.env.CAMBREL_SERVER_LOG;
  if (log) {
    const line = `GET ${url.pathname} ${req.headers.accept ?? '-'} ${req.headers['user-agent'] ?? '-'} ${req.headers.host ?? '-'} ${Object.keys(req.headers).sort().join(',')}\n`;
    if (log === '1') process.stderr.write(line);
    else appendFileSync(log, line);
  }
  const served = ['/files/', '/downloads/cambrel/'].find((prefix) => url.pathname.startsWith(prefix));
  if (served) {
    const file = normalize(join(root, decodeURIComponent(url.pathname.slice(served.length))));
    if (!file.startsWith(normalize(root)) || !existsSync(file)) return res.writeHead(404).end();
    const bytes = readFileSync(file);
    return res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length }).end(bytes);
  }
  if (url.pathname.startsWith('/status/')) return res.writeHead(Number(url.pathname.slice(8))).end();
  if (url.pathname === '/big') return res.writeHead(200).end('x'.repeat(Number(url.searchParams.get('bytes'))));
  if (url.pathname === '/redirect') return res.writeHead(302, { Location: url.searchParams.get('to') }).end();
  if (url.pathname === '/slow') {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    const timer = setInterval(() => res.write(' '), 1000);
    res.on('close', () => clearInterval(timer));
    return undefined;
  }
  return res.writeHead(404).end();
});

server.listen(Number(port), '127.0.0.1', () => process.stdout.write(`listening ${server.address().port}\n`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), 600_000).unref();
