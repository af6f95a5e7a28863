// Offline play, the page's side: it registers the service worker (sw.js)
// once the game has drawn its first frame (so the worker's own downloads
// never compete with the start), and tells the game whether the network is
// there and which of the store's later files this build keeps on the device
// (the game marks the packs it cannot play without the network). When a
// grown-up asks the game to keep every pack, the files come through here,
// with their progress in bytes.
//
// [SECTION] the page's offline state (window.lwOffline: what tests read)
// [SECTION] what this build keeps
// [SECTION] telling the game
// [SECTION] keeping every pack
// [SECTION] the service worker
'use strict';

(function () {
  // [SECTION] the page's offline state ---------------------------------------------
  const BUILD = '{{BUILD}}';
  const CACHE = 'littlewords-' + BUILD;
  const state = (window.lwOffline = {
    build: BUILD,
    worker: 'none',       // 'registered', then 'controlling' once it answers this page; 'unsupported', 'refused'
    online: navigator.onLine,
    kept: 0,              // later files of the store kept on the device
    storeBytes: 0,        // every later file, kept or not
    keptBytes: 0,
    keeping: false,       // keeping every pack now
    failed: false,        // the last keeping stopped short
    told: 0,              // news sent to the game
  });
  const Module = window.Module;
  const config = window.LW_PAGE;
  const kParallel = 6;     // files kept at a time when a grown-up asked for every pack
  const kCatchUp = 2;      // files asked for again at a time, behind the game's own
  // The game's own files go first: what is kept on the side waits while any is on its way.
  const gameFirst = async () => {
    while (window.lwPage && window.lwPage.pending > 0) await new Promise((r) => setTimeout(r, 100));
  };

  // [SECTION] what this build keeps ---------------------------------------------------
  let remote = null; // path -> { v, n }: the store's later files, from the site's listing
  const kept = new Set();
  const storeUrl = (file) => 'store/' + file.split('/').map(encodeURIComponent).join('/') + '?v=' + remote[file].v;

  const manifestReady = fetch(config.manifest)
    .then((res) => res.json())
    .then((manifest) => fetch(new URL(manifest.listing, new URL(config.manifest, location.href)).href))
    .then((res) => res.json())
    .then((listing) => {
      remote = listing;
      state.storeBytes = Object.values(remote).reduce((sum, entry) => sum + (entry.n || 0), 0);
    });

  function keep(file) {
    if (kept.has(file) || !remote[file]) return false;
    kept.add(file);
    state.kept = kept.size;
    state.keptBytes += remote[file].n || 0;
    return true;
  }

  // Every file of this build in its cache (the worker's, or one the page
  // filled before a worker answered it).
  async function readKept() {
    if (!window.caches) return [];
    const found = [];
    try {
      if (!(await caches.has(CACHE))) return [];
      const cache = await caches.open(CACHE);
      for (const request of await cache.keys()) {
        const url = new URL(request.url);
        const at = url.pathname.indexOf('/store/');
        if (at < 0) continue;
        const file = url.pathname.slice(at + '/store/'.length).split('/').map(decodeURIComponent).join('/');
        if (remote[file] && remote[file].v === url.searchParams.get('v') && keep(file)) found.push(file);
      }
    } catch (e) {
      console.warn('Little Words: the files kept for offline play cannot be read (' + e + ')');
    }
    return found;
  }

  // [SECTION] telling the game ----------------------------------------------------------
  // The game hears once it runs; news waiting until then goes in one go.
  let waiting = [];
  let progressWaits = false;
  const gameRuns = () => window.lwPage && window.lwPage.firstFrameAt !== null && Module._lw_offline_news;
  function tell(files = [], progress = false) {
    waiting.push(...files);
    progressWaits ||= progress;
    if (!gameRuns() || remote === null) return;
    const news = { online: navigator.onLine, kept: waiting };
    if (progressWaits)
      Object.assign(news, { storeBytes: state.storeBytes, keptBytes: state.keptBytes, running: state.keeping, failed: state.failed });
    waiting = [];
    progressWaits = false;
    state.told++;
    Module.ccall('lw_offline_news', null, ['string'], [JSON.stringify(news)]);
  }
  const tellProgress = () => tell([], true);
  window.addEventListener('online', () => ((state.online = true), tell()));
  window.addEventListener('offline', () => ((state.online = false), tell()));

  // [SECTION] keeping every pack --------------------------------------------------------
  // Each file not kept comes through the worker, which keeps it on the way;
  // without a worker answering the page the page keeps it in the same cache.
  // The first file that does not come ends the keeping (the network went):
  // what came is kept, and a new keeping takes the rest.
  async function keepEveryPack() {
    if (state.keeping || remote === null) return;
    state.keeping = true;
    state.failed = false;
    tellProgress();
    const todo = Object.keys(remote).filter((file) => !kept.has(file));
    let next = 0;
    let lastTold = 0;
    const worker = async () => {
      while (next < todo.length && !state.failed) {
        await gameFirst();
        const file = todo[next++];
        if (file === undefined) break;
        try {
          const res = await fetch(storeUrl(file));
          if (!res.ok) throw new Error('HTTP ' + res.status);
          if (!navigator.serviceWorker || !navigator.serviceWorker.controller)
            await (await caches.open(CACHE)).put(storeUrl(file), res.clone());
          await res.arrayBuffer();
          if (keep(file)) waiting.push(file);
        } catch (e) {
          if (!state.failed) console.warn('Little Words: keeping every pack stopped at ' + file + ' (' + (e.message || e) + ')');
          state.failed = true;
        }
        if (performance.now() - lastTold > 100) {
          lastTold = performance.now();
          tellProgress();
        }
      }
    };
    await Promise.all(Array.from({ length: kParallel }, worker));
    state.keeping = false;
    tellProgress();
  }
  Module.lwKeepAll = () => {
    keepEveryPack();
  };

  // [SECTION] the service worker ----------------------------------------------------------
  // Files the page brought before the worker answered it are asked for again
  // through the worker (from the browser's cache), so they are kept too.
  async function catchUp() {
    const brought = Object.keys(remote).filter((file) => !kept.has(file) && window.FS && FS.analyzePath('/store/' + file).exists);
    let next = 0;
    const worker = async () => {
      while (next < brought.length) {
        await gameFirst();
        const file = brought[next++];
        if (file === undefined) break;
        try {
          await (await fetch(storeUrl(file))).arrayBuffer();
        } catch (e) {
          // not kept: the game fetches it again when it needs it
        }
      }
    };
    await Promise.all(Array.from({ length: kCatchUp }, worker));
  }

  function startWorker() {
    if (!('serviceWorker' in navigator) || !window.caches) {
      state.worker = 'unsupported';
      return;
    }
    const sw = navigator.serviceWorker;
    sw.addEventListener('message', (event) => {
      const data = event.data || {};
      if (data.build === BUILD && typeof data.lwKept === 'string' && keep(data.lwKept)) tell([data.lwKept], true);
    });
    const controlled = () => {
      if (state.worker === 'controlling') return;
      state.worker = 'controlling';
      catchUp();
    };
    if (sw.controller) state.worker = 'controlling';
    else sw.addEventListener('controllerchange', controlled);
    sw.register('sw.js').then(
      () => state.worker === 'none' && (state.worker = 'registered'),
      (e) => {
        state.worker = 'refused';
        console.warn('Little Words: no offline play here (' + (e.message || e) + ')');
      },
    );
  }

  manifestReady
    .then(readKept)
    .then((found) => {
      const started = setInterval(() => {
        if (!gameRuns()) return;
        clearInterval(started);
        tell(found, true);
        startWorker();
      }, 100);
    })
    .catch((e) => console.warn('Little Words: no offline play here (' + (e.message || e) + ')'));
})();
