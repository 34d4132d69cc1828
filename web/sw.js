// The game's service worker: after the first visit the page's files come from this browser, so the game
// starts with no network. Each build names its own cache (the version below is the build's files' hash,
// written in by web/offline.mjs); a new build installs beside the running one and takes over at the next
// launch (the page asks it to before its game starts) or once no page of the old one is open, so a game
// never mixes the files of two builds.
const VERSION = '@VERSION@';
const CACHE = 'norrik-' + VERSION;
const FILES = @FILES@;  // every file of the build: those the menu waits for and those it asks for after

self.addEventListener('install', (event) => {
  // Asked for with the server's say (`no-cache`): a file the browser already holds and the server confirms
  // unchanged comes from the browser's own cache, so the first visit does not download it twice, and the
  // cache still holds this build's files. The page registers this worker only once its menu is drawn, so
  // installing never competes with the files the menu waits for.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  // The first visit's page is looked after at once: what it asks for from now on (the shop's pictures and
  // the music) comes from the files just kept.
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('norrik-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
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
  if (file === null || !FILES.includes(file)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(file)).then((hit) => hit || fetch(request)));
});
