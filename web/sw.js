// Keeps the page's files so the game reloads offline. Each build has its own cache, named by
// the hash of its files: a new build changes this script, the browser installs it, it fetches
// the new files, and the next load runs them while the old cache is dropped.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;  // path -> SHA-256 of its bytes
const CACHE = 'hueland-' + BUILD;

async function digest(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The page has just loaded most of these files, so they are taken from the browser's HTTP cache
// where it has them; a copy whose hash is not this build's (an older build's file under the same
// name) is fetched again from the server.
async function fetchChecked(path, want) {
  for (const mode of ['force-cache', 'reload']) {
    const response = await fetch(new Request(path, { cache: mode }));
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    const body = await response.clone().arrayBuffer();
    if ((await digest(body)) === want) return response;
  }
  throw new Error(`${path}: the server's copy is not this build's`);
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      await Promise.all(
        Object.entries(FILES).map(async ([path, want]) => cache.put(path, await fetchChecked(path, want))),
      );
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('hueland-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// Only the build's own files come from the cache; everything else (remote values, analytics)
// goes to the network untouched. The page itself answers with any query string (?seed=3).
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (path === null) return;
  if (path === '') path = './';
  if (!Object.hasOwn(FILES, path)) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(path, { ignoreVary: true }).then((hit) => hit || fetch(request)),
    ),
  );
});
