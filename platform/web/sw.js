// Keeps the lesson's site for offline use, and never keeps a broken one.
//
// The worker carries the SHA-256 of every file of its version of the site.
// A file goes into the cache, and to the page, only when the bytes fetched
// from the network have that digest: a file still being copied by a deploy,
// or one of another version, never does. Files are fetched past the
// browser's HTTP cache (and refresh it), so that files dated days before a
// deploy are not taken for the ones already there.
//
// The page is served network first, with the cache as the fallback offline
// or when the network gives other bytes than this version's. A new version
// of the site comes with a new sw.js: the browser fetches it at the next
// visit (and this worker, seeing other bytes, fetches sw.js fresh and asks
// for the update itself: a server may answer the browser's own check with
// "not modified" for a file dated before the one it had), its install
// fetches and checks every file, and it takes over only
// when all are complete; a check that fails leaves the old worker and its
// cache as they are, and the install is tried again at the next visit. So a
// returning pupil gets a new version at the latest on the second visit
// after the deploy. A missing cache entry is fetched again when online.
'use strict';
const CACHE = 'morvalix-@VERSION@';
const DIGESTS = {
  @DIGESTS@
};
const FILES = Object.keys(DIGESTS);
// A network that answers nothing for this long, while the cache holds the
// file, gives the cached file; the fetch goes on and refills the cache.
const PATIENCE_MILLISECONDS = 8000;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The file of the site that `url` names ('./' is index.html), or null.
function siteFile(url) {
  const scope = new URL(self.registration.scope);
  const address = new URL(url);
  if (address.origin !== scope.origin || !address.pathname.startsWith(scope.pathname)) return null;
  const name = address.pathname.slice(scope.pathname.length) || 'index.html';
  return Object.prototype.hasOwnProperty.call(DIGESTS, name) ? name : null;
}

// The file fresh from the network, as a response whose bytes have the
// file's digest; rejects on anything else.
async function fetchChecked(name) {
  const response = await fetch(new URL(name, self.registration.scope), { cache: 'reload' });
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== DIGESTS[name]) {
    throw new Error(`${name}: not the bytes of this version`);
  }
  return new Response(bytes, { status: 200, headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
}

async function fetchAndKeep(name) {
  const response = await fetchChecked(name);
  const cache = await caches.open(CACHE);
  await cache.put(name, response.clone());
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A cache left by an install that failed earlier starts again empty.
    await caches.delete(CACHE);
    try {
      const checked = await Promise.all(FILES.map(fetchChecked));
      const cache = await caches.open(CACHE);
      await Promise.all(FILES.map((name, i) => cache.put(name, checked[i])));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith('morvalix-') && n !== CACHE).map((n) => caches.delete(n)));
    await self.clients.claim();
  })());
});

// Fetches again every file missing from the cache.
async function refill() {
  const cache = await caches.open(CACHE);
  await Promise.all(FILES.map(async (name) => {
    if (!(await cache.match(name))) await fetchAndKeep(name).catch(() => {});
  }));
}

// When the network has other bytes than this version's: sw.js fetched past
// the HTTP cache (which then holds the new one for the browser's check), and
// if it is another version's, an update, asked again while none starts.
let looking = null;
function lookForNewVersion() {
  if (looking) return looking;
  looking = (async () => {
    const response = await fetch(new URL('sw.js', self.registration.scope), { cache: 'reload' });
    const text = await response.text();
    if (!response.ok || text.includes(`const CACHE = '${CACHE}';`)) return;
    for (let attempt = 0; attempt < 3; ++attempt) {
      await self.registration.update();
      const registration = self.registration;
      const newest = registration.installing || registration.waiting || registration.active;
      if (self.serviceWorker ? newest !== self.serviceWorker : registration.installing || registration.waiting) return;
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  })().catch(() => {}).finally(() => {
    looking = null;
  });
  return looking;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = siteFile(event.request.url);
  if (!name) return;
  const fresh = fetchAndKeep(name);
  // Other bytes than this version's: perhaps a new version is there.
  event.waitUntil(fresh.catch(lookForNewVersion).then(refill));
  event.respondWith((async () => {
    const kept = caches.open(CACHE).then((cache) => cache.match(name));
    let timer;
    const impatient = new Promise((resolve) => {
      timer = setTimeout(() => kept.then((copy) => copy && resolve(copy)), PATIENCE_MILLISECONDS);
    });
    try {
      return await Promise.race([fresh, impatient]);
    } catch (error) {
      // Offline, or the bytes of another version: the cache's copy.
    } finally {
      clearTimeout(timer);
    }
    const copy = await kept;
    if (copy) return copy;
    // Nothing checked to give: what the network gives, as without a worker.
    return fetch(event.request);
  })());
});
