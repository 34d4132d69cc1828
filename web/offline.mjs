// Writes the service worker for a build (DIR/sw.js from web/sw.js) with the files it keeps and a version
// that is the hash of their contents, so any change to them makes a new worker, taken at the next launch:
//   node offline.mjs DIR FILE... [--later FILE...]
// Files after --later (those the page asks for after the menu's first frame) are kept as they are first
// fetched rather than at install, so installing asks for no more than the first frame needs.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [dir, ...names] = process.argv.slice(2);
const cut = names.indexOf('--later');
const files = cut < 0 ? names : names.slice(0, cut);
const later = cut < 0 ? [] : names.slice(cut + 1);
const hash = createHash('sha256');
for (const f of [...files, ...later]) hash.update(f).update(readFileSync(path.join(dir, f)));
const template = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), 'sw.js'), 'utf8');
writeFileSync(path.join(dir, 'sw.js'), template.replace('@VERSION@', hash.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(files)).replace('@LATER@', JSON.stringify(later)));
