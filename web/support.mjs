// What the browser test and the measurements share: a static server for the built folder and the browser.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// Serves `dir`, and the web time service's path with a fixed time (`unixTime` seconds, a JSON string).
export function startServer(dir, unixTime = 1767052800) {
  const server = createServer(async (req, res) => {
    try {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (name === '/UnixTime/tounix') {
        res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(String(unixTime)));
        return;
      }
      const file = path.join(dir, name === '/' ? 'index.html' : name);
      if (!file.startsWith(dir + path.sep)) { res.writeHead(403).end(); return; }
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// Flags for a machine with no network and no GPU: nothing phones home, WebGL runs on SwiftShader.
export const browserArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];


// The game's own server (norrik-server) on a free port with a fresh store in `folder`, allowing `origin`;
// resolves to { url, stop } once it listens.
export function startGameServer(binary, folder, origin) {
  return new Promise((resolve, reject) => {
    const proc = spawn(binary, ['--listen', '127.0.0.1:0', '--store', path.join(folder, 'server.sqlite3'),
                                '--log', 'off', '--allow-origin', origin], { stdio: ['ignore', 'ignore', 'pipe'] });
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
