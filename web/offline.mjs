// Writes the service worker for a build (DIR/sw.js from web/sw.js) with the files it keeps and a version
// that is the hash of their contents, so any change to them makes a new worker, taken at the next launch:
//   node offline.mjs DIR FILE...
// Every file the game can ask for is kept at install, those the page asks for after the menu's first frame
// (the shop's pictures, the music) too, so one visit is enough to play offline with all of them.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [dir, ...files] = process.argv.slice(2);
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(path.join(dir, f)));
const template = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), 'sw.js'), 'utf8');
writeFileSync(path.join(dir, 'sw.js'), template.replace('@VERSION@', hash.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(files)));
