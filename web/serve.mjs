// The page's static server: the built folder, each file handed over pre-compressed (FILE.br or FILE.gz,
// made by compress.mjs at build time) when the browser accepts that encoding, with Content-Encoding and
// Vary: Accept-Encoding; the original otherwise. A static host must do the same for the download to stay
// small (see README, "In the browser"). Used by scripts/serve-web.sh and by the browser test.
//   node serve.mjs DIR [PORT]   (listens on 127.0.0.1)
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
                '.json': 'application/json', '.webmanifest': 'application/manifest+json' };

// Answers one request for a file under `dir` (an absolute path); false when there is no such file.
export async function serveFile(dir, req, res) {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(dir, name === '/' ? 'index.html' : name);
  if (!file.startsWith(dir + path.sep)) { res.writeHead(403).end(); return true; }
  const accepts = String(req.headers['accept-encoding'] || '');
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Vary': 'Accept-Encoding',
                    // The page and the service worker are asked for afresh; the rest is checked at each launch.
                    'Cache-Control': 'no-cache' };
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!new RegExp(`\\b${encoding}\\b`).test(accepts)) continue;
    try {
      const body = await readFile(file + suffix);
      res.writeHead(200, { ...headers, 'Content-Encoding': encoding, 'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
      return true;
    } catch {}
  }
  try {
    const body = await readFile(file);
    res.writeHead(200, { ...headers, 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
    return true;
  } catch {
    return false;
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = path.resolve(process.argv[2] || 'build-web');
  const port = Number(process.argv[3] || 8000);
  createServer(async (req, res) => {
    if (!(await serveFile(dir, req, res))) res.writeHead(404).end();
  }).listen(port, '127.0.0.1', () => console.log(`serve-web: http://127.0.0.1:${port}/`));
}
