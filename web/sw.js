// The page's service worker: keeps the page's files for this copy of the page, so that after one
// visit it starts with no network. The build writes the version below from the files' contents:
// a new build is fetched whole and takes over at once, and the old files are let go.
const kVersion = '@PTREVOK_SITE_VERSION@';
const kFiles = '@PTREVOK_SITE_FILES@'.split(' ');
const kCachePrefix = 'ptrevok ' + self.registration.scope + ' ';
const kCache = kCachePrefix + kVersion;

self.addEventListener('install', (event) => {
  // Fetched past the browser's own cache, so the files are those of this version.
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  const name = new URL(request.url).pathname.slice(new URL(self.registration.scope).pathname.length);
  if (name !== '' && !kFiles.includes(name)) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(name === '' ? 'index.html' : name, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
