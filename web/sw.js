// The page's service worker: keeps the page's files for this copy of the page, so that after one
// visit it starts with no network. The build writes the version below from the files' contents:
// a new build's files are fetched (the unchanged ones answered with 304s) and take over at once,
// and the old files are let go.
const kVersion = '@PTREVOK_SITE_VERSION@';
const kFiles = '@PTREVOK_SITE_FILES@'.split(' ');
const kCachePrefix = 'ptrevok ' + self.registration.scope + ' ';
const kCache = kCachePrefix + kVersion;

// A first install keeps what the page has just fetched, from the browser's own cache (the page
// itself may have been asked for by its folder's address). Any other file, and every file of an
// update, is asked of the server so that it answers an unchanged one with a 304 rather than the
// file.
const cached = (address) => fetch(address, { cache: 'only-if-cached', mode: 'same-origin' })
  .then((response) => (response.ok ? response : Promise.reject(new Error(address))));
const fetchFile = (first, file) => {
  const addresses = first ? (file === 'index.html' ? [file, './'] : [file]) : [];
  return addresses.reduce((found, address) => found.catch(() => cached(address)), Promise.reject(new Error(file)))
    .catch(() => fetch(file, { cache: 'no-cache' }))
    .then((response) => (response.ok ? response : Promise.reject(new Error(`${file}: ${response.status}`))));
};

self.addEventListener('install', (event) => {
  // Only a first install takes the page's files: an update's are the new build's.
  const first = self.registration.active === null;
  event.waitUntil(caches.open(kCache)
    .then((cache) => Promise.all(kFiles.map((file) => fetchFile(first, file).then((response) => cache.put(file, response)))))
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
