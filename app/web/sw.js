// The page's service worker: keeps whole versions of the page's files so
// that the game plays with no network after the first visit, and takes a new
// version at the next start without mixing two.
//
// tools/web/package.py writes version.json beside the page: the version (a
// hash of every file) and each file with its SHA-256. The page carries its
// version and asks for every file of its own with "?v=VERSION", so a page
// only ever gets the files of the version it is: each version is kept in a
// cache of its own ("kovan-cycling-VERSION"), and this worker answers such a
// request from that cache alone. A start of the page (a navigation) is
// answered with the newest version kept whole; meanwhile the worker asks the
// server for version.json and, when it names a version not kept yet, fetches
// its files (the page's build only: sw.js?build=threads or ?build=nothreads),
// checks each against its hash and keeps them; the version counts as kept
// once all are (version.json goes into its cache last). The next start then
// gets it. The version before the newest is kept too (a page of it may still
// be running); older ones go.
//
// The worker's own code does not change with the version, so a new version
// needs no new worker, and no worker has to wait for another.
'use strict';
const PREFIX = 'kovan-cycling-';
const BUILD = new URL(self.location.href).searchParams.get('build') === 'threads' ? 'threads' : 'nothreads';
const THREADED = ['kovan-cycling.js', 'kovan-cycling.wasm', 'kovan-cycling.worker.js'];
const PAGE = 'index.html';

function wanted(name) {
  if (name.startsWith('kovan-cycling-nothreads.')) return BUILD === 'nothreads';
  if (THREADED.includes(name)) return BUILD === 'threads';
  return true;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The name of a file of the page from its address (null: not the page's).
function fileName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return url.pathname.slice(scope.pathname.length) || PAGE;
}

// Tells the pages why a version could not be kept (the page logs it).
async function report(version, error) {
  for (const client of await self.clients.matchAll({includeUncontrolled: true, type: 'window'}))
    client.postMessage({kovanCycling: 'not-kept', version: version, error: String(error)});
}

// The versions kept whole, newest first.
async function keptVersions() {
  const out = [];
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX)) continue;
    const meta = await (await caches.open(key)).match('version.json');
    if (meta) out.push(Object.assign(await meta.json(), {cache: key}));
  }
  return out.sort((a, b) => (b.kept || 0) - (a.kept || 0));
}

// One file of `version`, checked against its hash, ready for the cache.
async function fetchChecked(version, name, sha) {
  const response = await fetch(new Request(name + '?v=' + version.version, {cache: 'no-cache'}));
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== sha)
    throw new Error(name + ' is not the one of version ' + version.version);
  // The body is kept decoded: the transfer's encoding and length go.
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(body, {status: 200, statusText: 'OK', headers: headers});
}

// Keeps the server's version when it is not kept yet. One at a time.
let updating = null;
function update() {
  if (!updating) updating = keepServerVersion().finally(() => { updating = null; });
  return updating;
}
async function keepServerVersion() {
  let version;
  try {
    const r = await fetch(new Request('version.json', {cache: 'no-store'}));
    if (!r.ok) return;
    version = await r.json();
  } catch (e) {
    return;  // offline: what is kept plays
  }
  const key = PREFIX + version.version;
  const kept = await keptVersions();
  if (kept.some((k) => k.version === version.version)) return;
  try {
    const cache = await caches.open(key);
    for (const [name, file] of Object.entries(version.files)) {
      if (!wanted(name) || (await cache.match(name))) continue;
      await cache.put(name, await fetchChecked(version, name, file.sha256));
    }
    version.kept = Date.now();
    await cache.put('version.json', new Response(JSON.stringify(version), {headers: {'Content-Type': 'application/json'}}));
  } catch (e) {
    await report(version.version, e);  // tried again at the next start
    return;
  }
  // The new version and the one before it stay.
  const keep = new Set([key].concat(kept.slice(0, 1).map((k) => k.cache)));
  for (const k of await caches.keys()) if (k.startsWith(PREFIX) && !keep.has(k)) await caches.delete(k);
}

self.addEventListener('install', (event) => {
  // Nothing of a page changes hands with this worker: it may start at once.
  event.waitUntil(update().then(() => self.skipWaiting()));
});

self.addEventListener('message', (event) => {
  const what = event.data && event.data.kovanCycling;
  if (what === 'versions' && event.source) {
    event.waitUntil(keptVersions().then((kept) => event.source.postMessage(
        {kovanCycling: 'versions', build: BUILD, kept: kept.map((k) => k.version)})));
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const name = fileName(url);
  if (name === null) return;
  const pinned = url.searchParams.get('v');
  if (name === PAGE || request.mode === 'navigate') {
    // A start: the newest version kept whole, whatever the address's query;
    // and a look for a newer one on the server.
    event.waitUntil(update());
    event.respondWith((async () => {
      const kept = await keptVersions();
      const hit = kept.length ? await (await caches.open(kept[0].cache)).match(PAGE) : null;
      return hit || fetch(request);
    })());
    return;
  }
  // A file of one version ("?v="): from that version's cache, else from the
  // server (a version not kept, or being kept). Without a version (the
  // manifest's icons): the newest version's copy, else the server's.
  event.respondWith((async () => {
    let hit = null;
    if (pinned) {
      if (await caches.has(PREFIX + pinned)) hit = await (await caches.open(PREFIX + pinned)).match(name);
    } else {
      const kept = await keptVersions();
      if (kept.length) hit = await (await caches.open(kept[0].cache)).match(name);
    }
    return hit || fetch(request);
  })());
});
