// The page's service worker: keeps one version of the page's files so that
// the game plays with no network after the first visit.
//
// tools/web/package.py writes the version (a hash of every file) and the list
// of files with their SHA-256 into this script, so a new build is a new
// worker. Installing fetches this version's files (the page's build only:
// sw.js?build=threads or ?build=nothreads), checks each against its hash and
// keeps them in a cache named after the version; a file that does not match
// (the server changed while this ran) fails the install, which is tried
// again at the next visit. The page's files are then answered from that cache
// alone, never from another version's; a new version waits until the page
// next starts (the page asks it to take over before the game loads), and the
// old version's cache goes when it does.
'use strict';
const VERSION = '@KC_VERSION@';
const FILES = @KC_FILES@;
const BUILD = new URL(self.location.href).searchParams.get('build') === 'threads' ? 'threads' : 'nothreads';
const PREFIX = 'kovan-cycling-';
const CACHE = PREFIX + VERSION + '-' + BUILD;
const THREADED = ['kovan-cycling.js', 'kovan-cycling.wasm', 'kovan-cycling.worker.js'];

function wanted(name) {
  if (name.startsWith('kovan-cycling-nothreads.')) return BUILD === 'nothreads';
  if (THREADED.includes(name)) return BUILD === 'threads';
  return true;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file, as this version has it, ready for the cache.
async function fetchChecked(name) {
  const response = await fetch(new Request(name, {cache: 'no-cache'}));
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.arrayBuffer();
  const sum = hex(await crypto.subtle.digest('SHA-256', body));
  if (sum !== FILES[name].sha256) throw new Error(name + ' is not the one of version ' + VERSION);
  // The body is stored decoded: the transfer's encoding and length go.
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(body, {status: 200, statusText: 'OK', headers: headers});
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(FILES).filter(wanted);
    const responses = await Promise.all(names.map(fetchChecked));
    const cache = await caches.open(CACHE);
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  const what = event.data && event.data.kovanCycling;
  if (what === 'take-over') self.skipWaiting();
  else if (what === 'version' && event.source) event.source.postMessage({kovanCycling: 'version', version: VERSION, build: BUILD});
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!(name in FILES) || !wanted(name)) return;
  // This version's file, whatever the address's query (the page's ?script=...).
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    return hit || fetch(request);
  })());
});
