// The page's static server: the built folder, each file handed over pre-compressed (FILE.br or FILE.gz,
// made by compress.mjs at build time) when the browser accepts that encoding, with Content-Encoding and
// Vary: Accept-Encoding; the original otherwise. Each answer carries an ETag (the file's size and time, per
// encoding), and a request whose If-None-Match names it is answered 304 with no body: the service worker's
// install then takes what the page has just downloaded from the browser's own cache. A static host must do
// the same for the download to stay small (see README, "In the browser"). Used by scripts/serve-web.sh and
// by the browser test.
//   node serve.mjs DIR [PORT]   (listens on 127.0.0.1)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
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
  const send = async (variant, more) => {
    const [info, body] = await Promise.all([stat(variant), readFile(variant)]);
    const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${more['Content-Encoding'] || ''}"`;
    const all = { ...headers, ...more, 'ETag': tag };
    if (String(req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(tag)) {
      res.writeHead(304, all).end();
      return;
    }
    res.writeHead(200, { ...all, 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
  };
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!new RegExp(`\\b${encoding}\\b`).test(accepts)) continue;
    try {
      await send(file + suffix, { 'Content-Encoding': encoding });
      return true;
    } catch {}
  }
  try {
    await send(file, {});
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
