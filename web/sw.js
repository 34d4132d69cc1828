// The game's service worker: after the first visit the page's files come from this browser, so the game
// starts with no network. Each build names its own cache (the version below is the build's files' hash,
// written in by web/offline.mjs); a new build installs beside the running one and takes over at the next
// launch (the page asks it to before its game starts) or once no page of the old one is open, so a game
// never mixes the files of two builds.
const VERSION = '@VERSION@';
const CACHE = 'norrik-' + VERSION;
const FILES = @FILES@;
const LATER = @LATER@;  // asked for after the menu's first frame: kept as they are first fetched

self.addEventListener('install', (event) => {
  // Asked for afresh (not from the browser's HTTP cache), so the cache holds this build's files.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('norrik-') && n !== CACHE).map((n) => caches.delete(n)))));
});

// The page's own files from the cache (the page whatever its query: ?seed=, ?autoplay=); everything else
// (the time service, analytics) goes to the network as it would without this worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  const file = request.mode === 'navigate' && (name === '' || name === 'index.html') ? 'index.html' : name;
  if (file !== null && LATER.includes(file)) {
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(file).then((hit) => hit || fetch(request).then(
      (answer) => { if (answer.ok) cache.put(file, answer.clone()); return answer; }))));
    return;
  }
  if (file === null || !FILES.includes(file)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(file)).then((hit) => hit || fetch(request)));
});
