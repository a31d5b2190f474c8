// Keeps the lesson's site for offline use: everything the page needs is
// cached at the first visit, and afterwards served from the cache first.
// The cache's name carries a digest of the pages, so that a new build
// replaces the old files at the next visit online.
'use strict';
const CACHE = 'morvalix-@PAGE_DIGEST@';
const FILES = ['./', './index.html', './report.html', './manifest.webmanifest', './icon-192.png', './icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('morvalix-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)));
});
