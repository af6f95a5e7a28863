// The service worker of Little Words: after the first visit the game starts
// and plays without the network. It keeps one build of the site in one cache,
// named by the build (web/pack-site writes the build's names in here, so a
// new build is a new worker):
// - at its install, the page and every file its start needs (the page's
//   scripts, the game, the manifest, the first slice, the icons);
// - on the way, every file of the store the player has used (each pack's
//   pictures and speech), known by the version in its address; the page's
//   "keep every pack" asks for the rest through here too.
// A new build's worker takes over at once: it carries over the store files
// whose name and version are the same in the new build (the same bytes),
// and deletes every older cache, so two builds' files never mix.
//
// [SECTION] the build
// [SECTION] install and activate
// [SECTION] answering the page
'use strict';

// [SECTION] the build ------------------------------------------------------------
const BUILD = '{{BUILD}}';
const CACHE = 'littlewords-' + BUILD;
const OURS = /^littlewords-/;
const PRECACHE = {{PRECACHE}}; // names inside the site
const MANIFEST = '{{MANIFEST}}';
const LISTING = '{{LISTING}}';
const PAGE_SCRIPT = '{{SHELL_JS}}'; // the page of this build names it

const scope = self.registration.scope; // ends with '/'
const address = (name) => new URL(name, scope).href;
const PAGE = address('./');
const precached = new Set(PRECACHE.map(address));

// The store's later files of this build: path -> version and size, from the listing.
let listing = null;
function storeFiles() {
  if (!listing)
    listing = caches
      .open(CACHE)
      .then((cache) => cache.match(address(LISTING)))
      .then((res) => res || fetch(address(LISTING)))
      .then((res) => res.json())
      .catch((e) => {
        listing = null;
        throw e;
      });
  return listing;
}

// The store path an address names, when it is a file of this build at its
// version ("store/ThemePacks/assets/sea/crab.png?v=..."), else null.
async function ownStoreFile(href) {
  const url = new URL(href);
  if (!href.startsWith(scope)) return null;
  const inside = url.pathname.slice(new URL(scope).pathname.length);
  if (!inside.startsWith('store/')) return null;
  let path;
  try {
    path = inside.slice('store/'.length).split('/').map(decodeURIComponent).join('/');
  } catch (e) {
    return null;
  }
  const files = await storeFiles();
  const entry = files[path];
  return entry && entry.v === url.searchParams.get('v') ? path : null;
}

// [SECTION] install and activate ---------------------------------------------------------
self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // The page served now must be this build's: a page of another build
      // would name files this cache does not hold.
      const page = await fetch(PAGE, { cache: 'no-cache' });
      if (!page.ok || !(await page.clone().text()).includes(PAGE_SCRIPT))
        throw new Error('Little Words: the page served is not of build ' + BUILD + '; not kept');
      await cache.put(PAGE, page);
      await cache.addAll([...precached]);
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const old = (await caches.keys()).filter((name) => OURS.test(name) && name !== CACHE);
      const cache = await caches.open(CACHE);
      for (const name of old) {
        const before = await caches.open(name);
        for (const request of await before.keys()) {
          if (!(await ownStoreFile(request.url))) continue;
          if (await cache.match(request)) continue;
          const res = await before.match(request);
          if (res) await cache.put(request, res);
        }
        await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// [SECTION] answering the page ------------------------------------------------------------
// The page: from the network while there is one (a new build shows at once),
// else as this build kept it; a network that has not answered in a few
// seconds counts as none.
const kPageWait = 4000; // ms
async function page(request) {
  const kept = () => caches.match(PAGE, { cacheName: CACHE });
  const network = fetch(request).then(
    (res) => (res.ok ? res : null),
    () => null,
  );
  const late = new Promise((resolve) => setTimeout(() => resolve('late'), kPageWait));
  const first = await Promise.race([network, late]);
  if (first && first !== 'late') return first;
  const fallback = await kept();
  if (fallback) return fallback;
  return (await network) || Response.error();
}

// A file whose name carries its hash never changes: as kept, else fetched.
async function precachedFile(request) {
  const kept = await caches.match(request, { cacheName: CACHE });
  return kept || fetch(request);
}

// A store file: as kept, else fetched, and kept when it is this build's. The
// page hears of each file kept.
async function storeFile(request) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(request);
  if (kept) return kept;
  const res = await fetch(request);
  if (!res.ok) return res;
  let path = null;
  try {
    path = await ownStoreFile(request.url);
  } catch (e) {
    // without the manifest nothing is kept; the page still gets the file
  }
  if (!path) return res;
  await cache.put(request, res.clone());
  for (const client of await self.clients.matchAll({ type: 'window' })) client.postMessage({ lwKept: path, build: BUILD });
  return res;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return;
  if (request.mode === 'navigate') return event.respondWith(page(request));
  const bare = request.url.split('?')[0].split('#')[0];
  if (precached.has(bare) && bare === request.url) return event.respondWith(precachedFile(request));
  if (bare.startsWith(address('store/')) && new URL(request.url).searchParams.has('v'))
    return event.respondWith(storeFile(request));
  // Anything else goes to the network as if there were no worker.
});
