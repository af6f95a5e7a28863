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
    marks: {},              // ms after navigation: manifest, core, wasm, store, firstFrame, later
    askedEarly: [],         // files the game asked for before its first frame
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
      bringLater();
      pump();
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

  // The stream, counting its bytes as they come.
  function counted(stream) {
    const reader = stream.getReader();
    return new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) controller.close();
        else {
          progress(value.length);
          controller.enqueue(value);
        }
      },
    });
  }

  // The whole body in one array.
  async function readCounting(res) {
    const reader = res.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  // The same response, counted and inflated while the browser compiles from it.
  function countingResponse(res) {
    const body = counted(res.body);
    return new Response(inflates ? inflated(body) : body, { headers: { 'Content-Type': 'application/wasm' } });
  }

  // The slices and the WebAssembly are gzipped inside their files, so that a
  // plain static server sends them small; the browser inflates them as they
  // come. A server that sent them with Content-Encoding (already inflated) is
  // recognised by the missing gzip mark. Browsers without DecompressionStream
  // take the plain twins.
  const inflates = typeof DecompressionStream === 'function';
  function inflated(stream) {
    const reader = stream.getReader();
    let first = true;
    const body = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) return controller.close();
        if (first) {
          first = false;
          if (value.length < 2 || value[0] !== 0x1f || value[1] !== 0x8b) {
            controller.enqueue(value);
            return;
          }
          // Gzip: the rest of the body goes through the inflater.
          const rest = new ReadableStream({
            start(c) {
              c.enqueue(value);
            },
            async pull(c) {
              const next = await reader.read();
              if (next.done) c.close();
              else c.enqueue(next.value);
            },
          });
          const out = rest.pipeThrough(new DecompressionStream('gzip')).getReader();
          for (;;) {
            const part = await out.read();
            if (part.done) break;
            controller.enqueue(part.value);
          }
          return controller.close();
        }
        controller.enqueue(value);
      },
    });
    return body;
  }
  // A slice's bytes, counted as they come over the wire.
  const sliceOf = (slice) => (inflates ? slice.file : slice.plain);
  const readSlice = (res) => readCounting(new Response(inflates ? inflated(counted(res.body)) : counted(res.body)));

  // A start that cannot go on says why, with the file it was waiting for.
  const troubleOf = (e) => showTrouble(e.message || e, { file: e.file ? e.file + ' (' + e.reason + ')' : '' });
  const manifestReady = fetchPatiently(config.manifest, config.manifest, (r) => r.json()).then((m) => (mark('manifest'), m));
  const coreReady = manifestReady.then((m) => {
    expected = inflates ? m.core.size + m.wasmSize : m.core.plainSize + m.wasmPlainSize;
    return fetchPatiently(sliceOf(m.core), sliceOf(m.core), readSlice).then((core) => (mark('core'), core));
  });
  const wasmOf = (m) => (inflates ? m.wasm : m.wasmPlain);
  const wasmReady = manifestReady.then((m) => fetchPatiently(wasmOf(m), wasmOf(m)));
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

  const folders = new Set();
  function mkdirs(path) {
    const parts = path.split('/').slice(0, -1);
    let at = '';
    for (const part of parts) {
      at += '/' + part;
      if (folders.has(at)) continue;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
      folders.add(at);
    }
  }

  function writeSlice(slice, data) {
    for (const [file, offset, length] of slice.files) {
      const path = 'store/' + file;
      mkdirs(path);
      FS.writeFile('/' + path, data.subarray(offset, offset + length));
    }
  }

  function writeCore(manifest, core) {
    // The first slice leads with the list of the files fetched one by one.
    manifest.remote = JSON.parse(new TextDecoder().decode(core.subarray(0, manifest.core.lead)));
    writeSlice(manifest.core, core);
    // What the game may ask for later: the second slice's files and the
    // store's other files, with each picture's size.
    FS.mkdir('/page');
    writeRemoteList();
  }

  // What the game may ask for later: the second slice's files (unless here)
  // and the store's other files not yet here, with each picture's size.
  function writeRemoteList() {
    const files = {};
    if (!laterHere) for (const [file, , , size] of manifest.later.files) files[file] = size || [];
    for (const [file, entry] of Object.entries(manifest.remote))
      if (!brought.has(file)) files[file] = entry.size || [];
    FS.writeFile('/page/remote.json', JSON.stringify({ files }));
  }

  // [SECTION] files on first need -------------------------------------------------------
  // The game asks for a file; it comes over the network (the browser's cache
  // keeps it), goes into the store's folder and the game hears of it. A file
  // that cannot come (fetchPatiently's rules) is reported as failed, once,
  // with its reason: the game logs it and goes on with a stand-in.
  const queue = [];
  const brought = new Set(); // files of the store written here one by one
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
      brought.add(file);
      return [true, '', false];
    } catch (e) {
      if (!(e instanceof FetchFailure)) return [false, e.message || String(e), false];
      return [false, e.reason, e.transient];
    }
  }

  // Until the first frame the first slice and the game have the connection
  // to themselves (a scripted run brings its files ahead anyway).
  function pump() {
    if (state.firstFrameAt === null) return;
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

  // The second slice comes once the first frame is drawn (or before the
  // start, when the page's language needs its fonts); its files land in the
  // store together, and those the game asked for meanwhile arrive. A slice
  // that does not come fails the files asked for; the next ask tries again.
  let laterReady = null;
  let laterHere = false;
  const laterAsked = new Set();
  function settleLater(ok, reason) {
    for (const file of laterAsked) settle(file, ok, reason);
    laterAsked.clear();
  }
  function bringLater() {
    if (laterReady) return laterReady;
    laterReady = manifestReady
      .then((m) => fetchPatiently(sliceOf(m.later), sliceOf(m.later), readSlice))
      .then((data) => {
        mark('later');
        // The page may still be starting: the game's file system is there
        // once the first slice is written.
        return storeReady.then(() => {
          writeSlice(manifest.later, data);
          laterHere = true;
          if (Module._lw_file_landed)
            for (const [file] of manifest.later.files)
              if (!laterAsked.has(file)) Module.ccall('lw_file_landed', null, ['string'], [file]);
          settleLater(true, '');
        });
      })
      .catch((e) => {
        laterReady = null;
        if (!(e instanceof FetchFailure)) console.error('Little Words: the second slice could not be used: ' + (e.message || e));
        else if (e.transient) showNotice(e.file);
        settleLater(false, e.reason || 'the second slice could not be used');
      });
    return laterReady;
  }
  const laterFile = (file) => manifest.later.files.some(([f]) => f === file);

  // Called by the game, once per file.
  Module.lwFetch = (file) => {
    state.pending++;
    if (state.firstFrameAt === null) state.askedEarly.push(file);
    if (!laterHere && laterFile(file)) {
      laterAsked.add(file);
      bringLater();
      return;
    }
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
  }

  // [SECTION] starting the game ---------------------------------------------------------------
  // The game's own options from the query string: ?lang=de (the device
  // language), ?seed=N, ?renderer=KIND; a scripted headless run with ?script=URL (optional
  // &size=WxH, &fetch=PREFIX,PREFIX); its screenshots and dumps are in
  // /page/out of the game's file system.
  const args = ['--resources', '/store', '--data-dir', '/data'];
  if (query.get('lang')) args.push('--lang', query.get('lang'));
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  // ?renderer=software|accelerated pins how the game draws (else it chooses).
  if (query.get('renderer')) args.push('--renderer', query.get('renderer'));
  const script = query.get('script');
  const scriptReady = script ? fetchPatiently(script, script, (r) => r.text()) : Promise.resolve(null);
  scriptReady.catch(troubleOf);
  if (script) {
    args.push('--headless', '--script', '/page/script.txt', '--screenshot-dir', '/page/out');
    if (query.get('size')) args.push('--size', query.get('size'));
  }
  Module.arguments = args;

  // Japanese and Chinese need the fonts of the second slice from the first frame on.
  const needsLaterFirst = ['ja', 'zh-Hans', 'zh-Hant'].includes(state.language);
  let storeWritten;
  const storeReady = new Promise((resolve) => (storeWritten = resolve));
  Module.preRun.push(() => {
    mountData(!!script);
    Module.addRunDependency('lw-store');
    Promise.all([manifestReady, coreReady, scriptReady])
      .then(async ([m, core, scriptText]) => {
        manifest = m;
        writeCore(m, core);
        storeWritten();
        if (scriptText !== null) {
          FS.writeFile('/page/script.txt', scriptText);
          FS.mkdir('/page/out');
          const prefixes = (query.get('fetch') || '').split(',').filter(Boolean);
          await Promise.all([bringLater(), bringAhead(prefixes)]);
        } else if (needsLaterFirst) {
          await bringLater();
        }
        writeRemoteList();
        Module.removeRunDependency('lw-store');
        mark('store');
      })
      .catch((e) => showTrouble(e.message || e, { kind: 'stopped' }));
  });

  // The game's script, gzipped inside its file (the plain one's name with a z).
  const gameFile = inflates ? config.game + 'z' : config.game;
  const gameText = inflates
    ? fetchPatiently(gameFile, gameFile, (res) => new Response(inflated(res.body)).blob())
    : Promise.resolve(null);
  gameText.then(
    (blob) => {
      const game = document.createElement('script');
      game.src = blob ? URL.createObjectURL(new Blob([blob], { type: 'text/javascript' })) : config.game;
      game.onerror = () => showTrouble('the game could not be loaded', { file: gameFile });
      document.body.appendChild(game);
    },
    troubleOf,
  );
})();
