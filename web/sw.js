// The page's service worker: every file of the page kept under one versioned
// cache, so that after one visit the page loads and plays with no network.
// The build writes the version (a digest of the files) and the file list; a
// new build is a new worker, which fills its own cache and removes the old.
'use strict';

const kCache = 'quorvane-@VERSION@';
const kFiles = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: 'no-cache' }))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('quorvane-') && k !== kCache)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

// The page's own files from the cache (the address's ?args= do not matter);
// anything else, such as a recording beside the page, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then((cache) => cache.match(request, { ignoreSearch: true })
                                                          .then((hit) => hit || fetch(request))));
});
