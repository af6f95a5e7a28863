// The page around Little Words: it sizes the canvas, keeps the page from
// scrolling or zooming under small fingers, starts the sound on the first tap,
// turns the browser's back gesture into the game's back key, keeps the
// settings in the browser's storage, loads the game and the first slice of its
// resources behind a progress bar, and brings every other resource file when
// the game first asks for it.
//
// [SECTION] the page's state (window.lwPage: what tests and figures read)
// [SECTION] the canvas and the portrait cover
// [SECTION] fingers: no scrolling, no zooming, sound on the first tap, back
// [SECTION] settings in the browser's storage
// [SECTION] words for the child's grown-up: the trouble cover and the notice
// [SECTION] fetching: what is worth another try, and for how long
// [SECTION] loading: the first slice and the game, with progress
// [SECTION] files on first need
// [SECTION] starting the game (a scripted headless run from the query string)
'use strict';

(function () {
  // [SECTION] the page's state -------------------------------------------------
  const config = window.LW_PAGE;
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const state = (window.lwPage = {
    firstFrameAt: null,     // ms after navigation when the game drew its first frame
    ended: null,            // the exit status of a run that ended (headless, or a bad start)
    storage: 'pending',     // 'persistent' once the settings folder is in the browser's storage, else 'memory'
    syncs: 0,               // finished writes of the settings folder to storage
    fetched: 0,             // files brought in on first need
    failed: [],             // files that could not be brought in
    tries: {},              // file -> requests made for it (only files tried more than once)
    language: 'en',         // the language of the page's own words
    pending: 0,             // files on their way
    trouble: null,          // why the game could not start
    marks: {},              // ms after navigation: manifest, core, wasm, main, firstFrame
  });
  const mark = (name) => (state.marks[name] = Math.round(performance.now()));

  const Module = (window.Module = {
    canvas,
    arguments: [],
    preRun: [],
    print: (line) => console.log(line),
    // The game's log: its errors as errors, its warnings as warnings.
    printErr: (line) => {
      if (line.startsWith('error: ')) console.error(line);
      else if (line.startsWith('warning: ')) console.warn(line);
      else console.log(line);
    },
    lwFirstFrame: () => {
      state.firstFrameAt = performance.now();
      mark('firstFrame');
      const loading = document.getElementById('loading');
      loading.classList.add('done');
      // Once faded out it goes altogether: its bouncing picture would go on
      // animating unseen, and the page would never rest.
      setTimeout(() => (loading.style.display = 'none'), 400);
    },
    lwEnded: (status) => {
      state.ended = status;
    },
    onAbort: (what) => showTrouble('the game stopped: ' + what, { kind: 'stopped' }),
  });

  // [SECTION] the canvas and the portrait cover ----------------------------------
  // The canvas fills the window at every landscape shape from 4:3 to 19.5:9
  // and keeps the nearest of those outside it (bars of paper colour). Held
  // upright, the page shows the "turn your device" cover and the canvas keeps
  // the landscape shape it will have once turned. The game follows the
  // canvas's size and the device pixel ratio itself.
  function layout() {
    let w = window.innerWidth;
    let h = window.innerHeight;
    const portrait = h > w;
    if (portrait) [w, h] = [h, w];
    let cw = w;
    let ch = h;
    if (w / h < 4 / 3) ch = Math.round((w * 3) / 4);
    else if (w / h > 19.5 / 9) cw = Math.round((h * 19.5) / 9);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = portrait ? '0px' : Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = portrait ? '0px' : Math.floor((h - ch) / 2) + 'px';
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);

  // [SECTION] fingers ----------------------------------------------------------------
  // The page itself never moves: no scrolling, no pinch or double-tap zoom, no
  // long-press menu or text selection.
  const stop = (e) => e.preventDefault();
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('contextmenu', stop);
  document.addEventListener('wheel', (e) => e.ctrlKey && e.preventDefault(), { passive: false });

  // Browsers keep sound off until the page is touched: every tap, click or
  // key resumes the game's audio until it runs (a touchstart alone does not
  // count as a tap in every browser, so the end of the touch is heard too).
  let backArmed = false;
  function onGesture() {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'running' && audio.resume) audio.resume().catch(() => {});
    if (!backArmed && state.firstFrameAt !== null) {
      // One step of history to catch the back gesture with; browsers skip
      // steps pushed before the page was touched.
      backArmed = true;
      history.pushState({ littleWords: true }, '');
    }
  }
  for (const type of ['pointerup', 'touchend', 'mouseup', 'click', 'keydown'])
    window.addEventListener(type, onGesture, { capture: true, passive: true });

  // A page the child leaves (another app, another tab) goes quiet, and sounds
  // again when it comes back.
  let quietedByHiding = false;
  document.addEventListener('visibilitychange', () => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (document.hidden && audio.state === 'running') {
      quietedByHiding = true;
      audio.suspend().catch(() => {});
    } else if (!document.hidden && quietedByHiding) {
      quietedByHiding = false;
      audio.resume().catch(() => {});
    }
  });

  // The back gesture (or button) is the game's back key; the page stays.
  window.addEventListener('popstate', () => {
    if (!backArmed) return;
    history.pushState({ littleWords: true }, '');
    if (Module._lw_back_key) Module._lw_back_key();
  });

  // [SECTION] settings in the browser's storage ----------------------------------------
  // The data folder lives in IndexedDB. Without storage (some private windows)
  // the game plays with its defaults and keeps nothing.
  let syncing = false;
  let syncAgain = false;
  function storageUsable() {
    try {
      return !!window.indexedDB;
    } catch (e) {
      return false;
    }
  }
  function mountData(scripted) {
    FS.mkdir('/data');
    if (scripted) {
      // A scripted run starts from a clean data folder and keeps nothing, as
      // the desktop's scenario tests do.
      state.storage = 'memory';
      return;
    }
    if (!storageUsable()) {
      state.storage = 'memory';
      console.warn('Little Words: no browser storage here; settings last until the page closes');
      return;
    }
    FS.mount(IDBFS, {}, '/data');
    Module.addRunDependency('lw-data');
    FS.syncfs(true, (err) => {
      state.storage = err ? 'memory' : 'persistent';
      if (err) console.warn('Little Words: browser storage refused (' + err + '); settings last until the page closes');
      Module.removeRunDependency('lw-data');
    });
  }
  // Called by the game after each write to its data folder.
  Module.lwPersist = function persist() {
    if (state.storage !== 'persistent') return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('Little Words: settings not written to browser storage: ' + err);
      else state.syncs++;
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  };

  // [SECTION] words for the child's grown-up ---------------------------------------------
  // The page speaks the game's interface languages: ?lang= when given (as the
  // game takes it), else the browser's first language the game has, else
  // English. Chinese without a script follows its region (Taiwan, Hong Kong
  // and Macau write Traditional).
  const words = {
    pt: { connection: 'Não foi possível carregar — verifique a conexão', stopped: 'Algo deu errado', retry: 'Tentar de novo' },
    en: { connection: 'Couldn\u2019t load — check the connection', stopped: 'Something went wrong', retry: 'Try again' },
    es: { connection: 'No se pudo cargar — revisa la conexión', stopped: 'Algo salió mal', retry: 'Reintentar' },
    de: { connection: 'Laden fehlgeschlagen — bitte die Verbindung prüfen', stopped: 'Etwas ist schiefgelaufen', retry: 'Nochmal' },
    fr: { connection: 'Chargement impossible — vérifiez la connexion', stopped: 'Un problème est survenu', retry: 'Réessayer' },
    it: { connection: 'Impossibile caricare — controlla la connessione', stopped: 'Qualcosa è andato storto', retry: 'Riprova' },
    ja: { connection: '読み込めませんでした — 接続を確認してください', stopped: '問題が発生しました', retry: 'もう一度' },
    'zh-Hans': { connection: '无法加载 — 请检查网络连接', stopped: '出了点问题', retry: '重试' },
    'zh-Hant': { connection: '無法載入 — 請檢查網路連線', stopped: '出了點問題', retry: '重試' },
  };
  function pageLanguage() {
    const asked = [query.get('lang'), ...(navigator.languages || []), navigator.language];
    for (const tag of asked) {
      if (!tag) continue;
      const [lang, ...rest] = tag.toLowerCase().split(/[-_]/);
      if (lang === 'zh') {
        const traditional = rest.includes('hant') || (!rest.includes('hans') && rest.some((r) => ['tw', 'hk', 'mo'].includes(r)));
        return traditional ? 'zh-Hant' : 'zh-Hans';
      }
      if (words[lang]) return lang;
    }
    return 'en';
  }
  state.language = pageLanguage();
  const say = words[state.language];
  document.documentElement.lang = state.language;
  document.getElementById('trouble-retry-label').textContent = say.retry;
  document.getElementById('trouble-retry').setAttribute('aria-label', say.retry);

  // Something kept the game from starting (or stopped it): the cover says so
  // in the page's language and names the file in small print; the reason goes
  // to the console, once. The first trouble is the one shown.
  function showTrouble(why, { kind = 'connection', file = '' } = {}) {
    if (state.trouble !== null) return;
    state.trouble = String(why);
    console.error('Little Words could not go on: ' + why);
    document.getElementById('trouble-words').textContent = say[kind] || say.connection;
    document.getElementById('trouble-file').textContent = file;
    document.getElementById('trouble').classList.add('shown');
  }

  // A file the game asked for on the way did not come over the connection:
  // a strip says so for a few seconds and never stands in the child's way
  // (the game goes on without the file).
  let noticeTimer = null;
  function showNotice(file) {
    const notice = document.getElementById('notice');
    document.getElementById('notice-words').textContent = say.connection;
    document.getElementById('notice-file').textContent = file;
    notice.classList.add('shown');
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => notice.classList.remove('shown'), 6000);
  }

  // [SECTION] fetching ---------------------------------------------------------------------
  // A permanent answer (404, 410 and the other refusals) is final at once. A
  // transient one (no connection, no answer in time, 408, 429, 5xx) is tried
  // again after a growing wait, for at most kRetryWindow from the file's first
  // failure; while the connection is down every file shares one window, so a
  // pack of many files gives up in seconds, not minutes.
  const kRetryWindow = 5000;        // ms of trying again, from the first transient failure
  const kAnswerLimit = 20000;       // ms a first try waits for its whole answer
  const kWaits = [250, 500, 1000, 1500]; // ms between tries (the last repeats)
  let outageSince = null;           // the first transient failure since the last file that came
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const transientStatus = (status) => status === 408 || status === 429 || status >= 500;

  class FetchFailure extends Error {
    constructor(file, reason, transient) {
      super(file + ': ' + reason);
      this.file = file;
      this.reason = reason;
      this.transient = transient;
    }
  }

  // One try: the response (and `read(res)` of it) within `limit` ms, or a FetchFailure.
  async function tryOnce(url, limit, read) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), limit);
    const file = url.split('?')[0];
    try {
      let res;
      try {
        res = await fetch(url, { signal: abort.signal });
      } catch (e) {
        throw new FetchFailure(file, e.name === 'AbortError' ? 'no answer in ' + Math.round(limit / 1000) + ' s' : 'no connection', true);
      }
      if (!res.ok) throw new FetchFailure(file, 'HTTP ' + res.status, transientStatus(res.status));
      try {
        return await read(res);
      } catch (e) {
        throw new FetchFailure(file, e.name === 'AbortError' ? 'no answer in ' + Math.round(limit / 1000) + ' s' : 'cut off', true);
      }
    } finally {
      clearTimeout(timer);
    }
  }

  // `read(res)`'s result, trying again on transient failures; the last
  // FetchFailure when the window is spent. `state.tries[name]` counts the
  // requests of a file tried more than once.
  async function fetchPatiently(url, name, read = (res) => res) {
    let giveUpAt = null;
    for (let attempt = 0; ; attempt++) {
      let limit = kAnswerLimit;
      if (giveUpAt !== null) limit = giveUpAt - performance.now();
      else if (outageSince !== null) limit = Math.max(1000, outageSince + kRetryWindow - performance.now());
      if (attempt) state.tries[name] = attempt + 1;
      try {
        const result = await tryOnce(url, limit, read);
        outageSince = null;
        return result;
      } catch (e) {
        if (!(e instanceof FetchFailure) || !e.transient) throw e;
        const now = performance.now();
        if (outageSince === null) outageSince = now;
        if (giveUpAt === null) giveUpAt = Math.min(now, outageSince) + kRetryWindow;
        const wait = kWaits[Math.min(attempt, kWaits.length - 1)];
        // Another try only if it has time for an answer.
        if (now + wait + 250 > giveUpAt) throw e;
        await sleep(wait);
      }
    }
  }

  // [SECTION] loading ---------------------------------------------------------------------
  const bar = document.getElementById('progress');
  let expected = 1;
  let received = 0;
  function progress(bytes) {
    received += bytes;
    bar.style.width = Math.min(100, (100 * received) / expected).toFixed(1) + '%';
  }

  // The whole body, counting bytes as they come.
  async function readCounting(res) {
    const reader = res.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      progress(value.length);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  // The same response, counting bytes while the browser compiles from it.
  function countingResponse(res) {
    const reader = res.body.getReader();
    const body = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) controller.close();
        else {
          progress(value.length);
          controller.enqueue(value);
        }
      },
    });
    return new Response(body, { headers: { 'Content-Type': 'application/wasm' } });
  }

  // A start that cannot go on says why, with the file it was waiting for.
  const troubleOf = (e) => showTrouble(e.message || e, { file: e.file ? e.file + ' (' + e.reason + ')' : '' });
  const manifestReady = fetchPatiently(config.manifest, config.manifest, (r) => r.json()).then((m) => (mark('manifest'), m));
  const coreReady = manifestReady.then((m) => {
    expected = m.core.size + (m.wasmSize || 0);
    return fetchPatiently(m.core.file, m.core.file).then(readCounting).then((core) => (mark('core'), core));
  });
  const wasmReady = manifestReady.then((m) => fetchPatiently(m.wasm, m.wasm));
  for (const p of [manifestReady, coreReady, wasmReady]) p.catch(troubleOf);

  Module.instantiateWasm = (imports, done) => {
    wasmReady
      .then((res) => WebAssembly.instantiateStreaming(countingResponse(res), imports))
      .then((result) => {
        mark('wasm');
        done(result.instance, result.module);
      })
      .catch((e) => (e.file ? troubleOf(e) : showTrouble('the game could not start: ' + (e.message || e), { kind: 'stopped' })));
    return {};
  };

  function mkdirs(path) {
    const parts = path.split('/').slice(0, -1);
    let at = '';
    for (const part of parts) {
      at += '/' + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
  }

  function writeCore(manifest, core) {
    for (const [file, offset, length] of manifest.core.files) {
      const path = 'store/' + file;
      mkdirs(path);
      FS.writeFile('/' + path, core.subarray(offset, offset + length));
    }
    // What the game may ask for later: the store's other files, with each
    // picture's size.
    const files = {};
    for (const [file, entry] of Object.entries(manifest.remote)) files[file] = entry.size || [];
    FS.mkdir('/page');
    FS.writeFile('/page/remote.json', JSON.stringify({ files }));
  }

  // [SECTION] files on first need -------------------------------------------------------
  // The game asks for a file; it comes over the network (the browser's cache
  // keeps it), goes into the store's folder and the game hears of it. A file
  // that cannot come (fetchPatiently's rules) is reported as failed, once,
  // with its reason: the game logs it and goes on with a stand-in.
  const queue = [];
  let inFlight = 0;
  const kParallel = 6;
  let manifest = null;

  function settle(file, ok, reason) {
    state.pending--;
    if (ok) state.fetched++;
    else state.failed.push(file);
    Module.ccall('lw_file_arrived', null, ['string', 'number', 'string'], [file, ok ? 1 : 0, reason || '']);
  }

  // [ok, reason, transient]
  async function bring(file) {
    const entry = manifest.remote[file];
    if (!entry) return [false, 'not listed', false];
    const url = 'store/' + file.split('/').map(encodeURIComponent).join('/') + '?v=' + entry.v;
    try {
      const data = await fetchPatiently(url, file, async (res) => new Uint8Array(await res.arrayBuffer()));
      mkdirs('store/' + file);
      FS.writeFile('/store/' + file, data);
      return [true, '', false];
    } catch (e) {
      if (!(e instanceof FetchFailure)) return [false, e.message || String(e), false];
      return [false, e.reason, e.transient];
    }
  }

  function pump() {
    while (inFlight < kParallel && queue.length) {
      const file = queue.shift();
      inFlight++;
      bring(file).then(([ok, reason, transient]) => {
        inFlight--;
        if (!ok && transient) showNotice(file);
        settle(file, ok, reason);
        pump();
      });
    }
  }

  // Called by the game, once per file.
  Module.lwFetch = (file) => {
    state.pending++;
    queue.push(file);
    pump();
  };

  // A scripted run cannot wait for files while it runs: what it may need
  // comes first (the prefixes of ?fetch=, else every file).
  async function bringAhead(prefixes) {
    const files = Object.keys(manifest.remote).filter((f) => !prefixes.length || prefixes.some((p) => f.startsWith(p)));
    let next = 0;
    const worker = async () => {
      while (next < files.length) {
        const file = files[next++];
        const [ok, reason] = await bring(file);
        if (!ok) console.warn('Little Words: ' + file + ' could not be fetched (' + reason + ')');
      }
    };
    await Promise.all(Array.from({ length: 12 }, worker));
    const left = {};
    for (const [file, entry] of Object.entries(manifest.remote))
      if (!FS.analyzePath('/store/' + file).exists) left[file] = entry.size || [];
    FS.writeFile('/page/remote.json', JSON.stringify({ files: left }));
  }

  // [SECTION] starting the game ---------------------------------------------------------------
  // The game's own options from the query string: ?lang=de (the device
  // language), ?seed=N; a scripted headless run with ?script=URL (optional
  // &size=WxH, &fetch=PREFIX,PREFIX); its screenshots and dumps are in
  // /page/out of the game's file system.
  const args = ['--resources', '/store', '--data-dir', '/data'];
  if (query.get('lang')) args.push('--lang', query.get('lang'));
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  const script = query.get('script');
  const scriptReady = script ? fetchPatiently(script, script, (r) => r.text()) : Promise.resolve(null);
  scriptReady.catch(troubleOf);
  if (script) {
    args.push('--headless', '--script', '/page/script.txt', '--screenshot-dir', '/page/out');
    if (query.get('size')) args.push('--size', query.get('size'));
  }
  Module.arguments = args;

  Module.preRun.push(() => {
    mountData(!!script);
    Module.addRunDependency('lw-store');
    Promise.all([manifestReady, coreReady, scriptReady])
      .then(async ([m, core, scriptText]) => {
        manifest = m;
        writeCore(m, core);
        if (scriptText !== null) {
          FS.writeFile('/page/script.txt', scriptText);
          FS.mkdir('/page/out');
          const prefixes = (query.get('fetch') || '').split(',').filter(Boolean);
          await bringAhead(prefixes);
        }
        Module.removeRunDependency('lw-store');
        mark('store');
      })
      .catch((e) => showTrouble(e.message || e, { kind: 'stopped' }));
  });

  const game = document.createElement('script');
  game.src = config.game;
  game.onerror = () => showTrouble('the game could not be loaded', { file: config.game });
  document.body.appendChild(game);
})();
