// What the browser tests share: the site served on the loopback address,
// Debian's chromium driven through playwright-core with touch emulation, and
// a page of the game read through the same scene dump the script runner
// writes.
//
// Paths come from the environment (CTest sets them, see tests/CMakeLists.txt):
//   LW_WEB_SITE     the built site (build/web/site)
//   LW_WEB_NODE     the folder web/setup installed playwright-core into
//   LW_CHROMIUM     the browser (default: chromium on PATH)
//   LW_WEB_SHOTS    where screenshots go to be looked at
import { createRequire } from 'node:module';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startServer } from '../../web/serve.mjs';

export const site = process.env.LW_WEB_SITE || '';
export const shots = process.env.LW_WEB_SHOTS || path.join(site, '..', 'test-shots');

// Why the browser tests cannot run here, or null.
export function missingPieces() {
  if (!site || !existsSync(path.join(site, 'index.html')))
    return `no web build at '${site}' (./run --web --no-serve, or LW_WEB_TESTS=1 ./test, makes one)`;
  if (!process.env.LW_WEB_NODE || !existsSync(path.join(process.env.LW_WEB_NODE, 'node_modules', 'playwright-core')))
    return 'playwright-core is not installed (web/setup installs it)';
  if (!chromiumPath()) return 'no chromium (web/setup installs Debian\'s)';
  return null;
}

export function chromiumPath() {
  if (process.env.LW_CHROMIUM) return process.env.LW_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim() || null;
  } catch {
    return null;
  }
}

// The server and the browser for a whole run of tests; `gzip: false` serves
// every file as it is (the plainest static server).
export async function openBrowser({ gzip = true } = {}) {
  const require = createRequire(path.join(process.env.LW_WEB_NODE, 'package.json'));
  const { chromium } = require('playwright-core');
  const server = await startServer(site, { host: '127.0.0.1', port: 0, gzip });
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    // Sound waits for a tap, as on a phone. The microphone, where a page is
    // allowed one, is the browser's own stand-in (a beep).
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--enable-unsafe-swiftshader',
           '--use-fake-device-for-media-stream'],
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    url,
    async close() {
      await browser.close();
      await new Promise((r) => server.close(r));
    },
  };
}

// A device: a tablet by default. `phone` is 19.5:9 at device pixel ratio 3.
export const devices = {
  tablet: { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 },
  laptop: { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 },
  phone: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
};

// One page of the game in its own browser context (its own storage).
export class GamePage {
  static async open(env, { device = devices.tablet, query = '', context = null, noStorage = false } = {}) {
    const ctx = context || (await env.browser.newContext({ ...device, hasTouch: true, isMobile: false }));
    if (noStorage && !context)
      await ctx.addInitScript(() => {
        // A private window that refuses storage.
        Object.defineProperty(window, 'indexedDB', {
          get() {
            throw new DOMException('The user denied permission to access the database.', 'SecurityError');
          },
        });
      });
    const page = await ctx.newPage();
    const game = new GamePage(env, ctx, page);
    await page.goto(env.url + query);
    return game;
  }

  constructor(env, context, page) {
    this.env = env;
    this.context = context;
    this.page = page;
    this.errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(m.text());
    });
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }

  async close() {
    await this.context.close();
  }

  state() {
    return this.page.evaluate(() => window.lwPage);
  }

  // Waits for the game's first frame (or for its trouble, which fails).
  async firstFrame(timeout = 60000) {
    await this.page.waitForFunction(() => window.lwPage.firstFrameAt !== null || window.lwPage.trouble, null, {
      timeout,
    });
    const s = await this.state();
    if (s.trouble) throw new Error('the game did not start: ' + s.trouble);
    return s;
  }

  // The scene dump of the running game (the same JSON as the script runner's `dump`).
  async dump() {
    return JSON.parse(
      await this.page.evaluate(() => {
        const p = Module._lw_dump();
        const text = UTF8ToString(p);
        Module._free(p);
        return text;
      }),
    );
  }

  // Game time passes: real time in the page (frames come from the browser).
  async wait(seconds) {
    await this.page.waitForTimeout(seconds * 1000);
  }

  // Polls the dump until `test(dump)` holds; returns that dump.
  async until(test, what, timeout = 10000) {
    const end = Date.now() + timeout;
    let dump;
    while (Date.now() < end) {
      dump = await this.dump();
      if (test(dump)) return dump;
      await this.page.waitForTimeout(100);
    }
    throw new Error(`waited ${timeout / 1000} s for ${what}; last ui: ${JSON.stringify(dump?.services?.ui)}`);
  }

  // Where a canvas object is on the page, in CSS pixels: the centre of its
  // screen rectangle (window units, y down) plus the canvas's place.
  async locate(pathEnd) {
    const dump = await this.dump();
    const object = findObject(dump, pathEnd);
    if (!object) throw new Error(`no active object at '${pathEnd}'`);
    const box = await this.page.locator('#canvas').boundingBox();
    const [x, y, w, h] = object.screenRect;
    return { x: box.x + x + w / 2, y: box.y + y + h / 2 };
  }

  // A finger's tap on an object of the canvas.
  async tap(pathEnd) {
    const p = await this.locate(pathEnd);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  // Fingers that go down together, move along their paths in `steps` and
  // lift together: [[from, to], ...] in CSS pixels of the page. `during`
  // runs while they are down, after the last move. The touches are the
  // browser's own TouchEvents sent to the canvas, one finger each.
  async fingers(paths, { steps = 12, during = null } = {}) {
    const send = (type, t) =>
      this.page.evaluate(
        ({ type, points }) => {
          const canvas = document.getElementById('canvas');
          const touches = points.map(
            (p, i) => new Touch({ identifier: 100 + i, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y }),
          );
          const down = type === 'touchend' ? [] : touches;
          canvas.dispatchEvent(
            new TouchEvent(type, { touches: down, targetTouches: down, changedTouches: touches, bubbles: true, cancelable: true }),
          );
        },
        { type, points: paths.map(([a, b]) => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t })) },
      );
    await send('touchstart', 0);
    for (let i = 1; i <= steps; i++) {
      await this.page.waitForTimeout(16);
      await send('touchmove', i / steps);
    }
    let seen = null;
    if (during) {
      await this.page.waitForTimeout(100);
      seen = await during();
    }
    await send('touchend', 1);
    return seen;
  }

  async audioState() {
    return this.page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  }

  async screenshot(name) {
    mkdirSync(shots, { recursive: true });
    const file = path.join(shots, name + '.png');
    await this.page.screenshot({ path: file });
    return file;
  }
}

// The first active object whose path is `pathEnd` or ends with "/pathEnd".
export function findObject(dump, pathEnd) {
  return (dump.objects || []).find(
    (o) => o.activeInHierarchy && (o.path === pathEnd || o.path.endsWith('/' + pathEnd)),
  );
}

// Numbers equal within `tolerance` (relative, for floating point that two
// compilers round differently), everything else exactly.
export function sameJson(a, b, tolerance = 1e-3, at = '') {
  if (typeof a === 'number' && typeof b === 'number') {
    if (Math.abs(a - b) <= tolerance * Math.max(1, Math.abs(a), Math.abs(b))) return null;
    return `${at}: ${a} vs ${b}`;
  }
  if (Array.isArray(a) && Array.isArray(b)) {
    if (a.length !== b.length) return `${at}: ${a.length} entries vs ${b.length}`;
    for (let i = 0; i < a.length; i++) {
      const d = sameJson(a[i], b[i], tolerance, `${at}[${i}]`);
      if (d) return d;
    }
    return null;
  }
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    for (const k of keys) {
      const d = sameJson(a[k], b[k], tolerance, `${at}.${k}`);
      if (d) return d;
    }
    return null;
  }
  return a === b ? null : `${at}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`;
}

// [SECTION] the page at rest: CPU time while nobody touches it
//
// The CPU time (% of one core) that the browser's renderer processes and its
// GPU process spend over `seconds` of a page left alone, read through the
// DevTools protocol (SystemInfo.getProcessInfo), the main thread's busy time
// (Performance.getMetrics' TaskDuration) and the game's own loop figures
// (Module.lwLoop: steps and frames drawn). Meant for a browser that holds
// only this page: every renderer process counts.
export async function idleFigures(browser, page, seconds) {
  const system = await browser.newBrowserCDPSession();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const cpu = async () => {
    const { processInfo } = await system.send('SystemInfo.getProcessInfo');
    const sum = (type) => processInfo.filter((p) => p.type === type).reduce((s, p) => s + p.cpuTime, 0);
    return { renderer: sum('renderer'), gpu: sum('GPU') };
  };
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const loop = () => page.evaluate(() => ({ ...(Module.lwLoop || {}), now: performance.now() }));
  const [cpu0, busy0, loop0] = [await cpu(), await busy(), await loop()];
  const start = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const [cpu1, busy1, loop1] = [await cpu(), await busy(), await loop()];
  const wall = (Date.now() - start) / 1000;
  await cdp.detach();
  await system.detach();
  const percent = (s) => Math.round((1000 * s) / wall) / 10;
  return {
    seconds: wall,
    renderer: percent(cpu1.renderer - cpu0.renderer),
    gpu: percent(cpu1.gpu - cpu0.gpu),
    mainThread: percent(busy1 - busy0),
    stepsPerSecond: loop0.steps === undefined ? null : Math.round((10 * (loop1.steps - loop0.steps)) / wall) / 10,
    drawsPerSecond: loop0.drawn === undefined ? null : Math.round((10 * (loop1.drawn - loop0.drawn)) / wall) / 10,
  };
}

// The three screens a phone rests on at a first start, one after the other
// in `game` (a fresh page): the language popup, the main menu once a
// language is chosen, the pack menu of a mode. `measure(name)` runs while
// each is left alone, after its entrance has settled.
export async function restOnEachScreen(game, measure, { settle = 3 } = {}) {
  const ui = (d) => d.services.ui;
  await game.firstFrame();
  await game.until((d) => ui(d).popups?.includes('LanguagePopup') && ui(d).dimLevel === 1, 'the language popup');
  // A phone's browser keeps sound off until the first tap (headless chromium
  // does not): held here as a phone would; the tap on a language starts it.
  await game.page.evaluate(() => Module.SDL2.audioContext.suspend());
  await game.wait(settle);
  await measure('language popup');
  await game.tap('LanguagePopup/Window/Languages/en');
  await game.until((d) => ui(d).popupsCount === 0 && ui(d).dimLevel === 0, 'the popup to close');
  await game.until((d) => d.services.menu?.toysShown === true, "the menu's toys");
  await game.wait(settle);
  await measure('main menu');
  await game.tap('MainMenu/Buttons/Spelling');
  await game.until((d) => ui(d).currentScreen === 'PackMenu' && !ui(d).transitioning, 'the pack menu', 15000);
  await game.wait(settle);
  await measure('pack menu');
}
