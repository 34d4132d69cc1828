// What the browser test and the measurements share: a static server for the built folder and the browser.
import { createServer } from 'node:http';
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { serveFile } from './serve.mjs';

// Serves `dir` as scripts/serve-web.sh does (pre-compressed files), and the web time service's path with
// a fixed time (`unixTime` seconds, a JSON string).
export function startServer(dir, unixTime = 1767052800) {
  const server = createServer(async (req, res) => {
    try {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (name === '/UnixTime/tounix') {
        res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(String(unixTime)));
        return;
      }
      if (name === '/blank') {  // a page of the site that is not the game, for the test to look at the storage
        res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>blank</title>');
        return;
      }
      if (!(await serveFile(dir, req, res))) res.writeHead(404).end();
    } catch {
      res.writeHead(404).end();
    }
  });
  // Every byte the server has sent (headers included), on the connections of the page and of its service
  // worker alike: server.bytesSent().
  const sockets = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => { closedBytes += socket.bytesWritten; sockets.delete(socket); });
  });
  server.bytesSent = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, closedBytes);
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// Flags for a machine with no network and no GPU: nothing phones home, WebGL runs on SwiftShader.
export const browserArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];


// The game's own server (norrik-server) on a free port with a fresh store in `folder`, allowing `origin`
// (and any more options in `extra`); resolves to { url, stop } once it listens.
export function startGameServer(binary, folder, origin, extra = []) {
  return new Promise((resolve, reject) => {
    const proc = spawn(binary, ['--listen', '127.0.0.1:0', '--store', path.join(folder, 'server.sqlite3'),
                                '--log', 'off', '--allow-origin', origin, ...extra],
                       { stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    proc.on('error', reject);
    proc.stderr.on('data', (d) => {
      err += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(err);
      if (m) resolve({ url: m[1], stop: () => proc.kill('SIGTERM') });
    });
    proc.on('exit', (code) => reject(new Error(`norrik-server ended (${code}): ${err}`)));
  });
}
