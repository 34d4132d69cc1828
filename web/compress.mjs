// Pre-compresses the built page's files (brotli and gzip, each beside its original as FILE.br and FILE.gz),
// so a server hands them over compressed with no work per request:
//   node compress.mjs DIR FILE...
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const [dir, ...files] = process.argv.slice(2);
for (const name of files) {
  const file = path.join(dir, name);
  const raw = readFileSync(file);
  writeFileSync(file + '.br', brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length } }));
  writeFileSync(file + '.gz', gzipSync(raw, { level: 9 }));
}
