// The web build in a real browser: Debian's chromium, headless, with touch
// emulation, on the loopback address. Run by CTest (tests/CMakeLists.txt);
// by hand:
//   LW_WEB_SITE=build/web/site LW_WEB_NODE=build/web-node node tests/web/browser.test.mjs
//
// [SECTION] a first start on a tablet: the menu, a language, sound, two
//           fingers, a mode, the back gesture, a reload
// [SECTION] every screen shape: tablet, laptop, a 19.5:9 phone, the
//           letterbox beyond them, the portrait cover
// [SECTION] a private window without storage
// [SECTION] loading: what comes before the first frame, what comes later, and
//           the cover that waits for a pack on a slow network
// [SECTION] files that do not come: answers never worth another try, answers
//           tried again, a pack while offline, and the trouble cover
// [SECTION] the page at rest: little CPU on a still screen, a tap drawn at once
// [SECTION] scripted play: the same scripts as the desktop's scenario tests,
//           the same dumps
// [SECTION] the two renderers: WebGL's pack-name balloons against the
//           software renderer's on a phone
// [SECTION] the microphone for a family's own words: allowed, refused
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  GamePage,
  devices,
  findObject,
  idleFigures,
  missingPieces,
  openBrowser,
  restOnEachScreen,
  sameJson,
} from './support.mjs';
import { decodePng } from './png.mjs';

const missing = missingPieces();
if (missing) {
  console.log(`browser tests skipped: ${missing}`);
  process.exit(77); // CTest's "skipped"
}

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
let env;
// The scripted runs have a browser of their own, and share one context in it:
// the store comes over the wire once.
let scriptEnv = null;
let scriptContext = null;
before(async () => {
  env = await openBrowser();
});
after(async () => {
  await env.close();
  if (scriptEnv) await scriptEnv.close();
});

const ui = (dump) => dump.services.ui;
const core = (dump) => dump.services.core;
const noErrors = (game) => assert.deepEqual(game.errors, [], 'no console error');

// [SECTION] a first start on a tablet ------------------------------------------------
test('a first start on a tablet: language, sound, two fingers, a mode, back, and a reload that remembers', async (t) => {
  const game = await GamePage.open(env, { query: '?lang=en' });
  try {
    await game.firstFrame();
    let dump = await game.until((d) => ui(d).popups?.includes('LanguagePopup') && ui(d).dimLevel === 1, 'the popup');
    assert.equal(core(dump).learningLanguage, 'null');
    assert.equal(ui(dump).currentScreen, 'MainMenu');
    // A phone's browser keeps sound off until the first tap (headless
    // chromium does not, so the sound is held here as a phone would).
    await game.page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await game.audioState(), 'suspended');

    await t.test('the first tap chooses a language and starts the sound', async () => {
      await game.wait(0.6); // the popup grows in
      await game.tap('LanguagePopup/Window/Languages/es');
      dump = await game.until((d) => ui(d).popupsCount === 0 && ui(d).dimLevel === 0, 'the popup to close');
      assert.equal(core(dump).learningLanguage, 'es');
      await game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
      await game.page.waitForFunction(() => window.lwPage.syncs > 0, null, { timeout: 5000 });
    });

    await t.test('two fingers drag two toys at once', async () => {
      dump = await game.until((d) => d.services.menu?.toysShown === true, 'the menu\'s toys');
      await game.wait(1.5); // they rise into place
      dump = await game.dump();
      const box = await game.page.locator('#canvas').boundingBox();
      const onPage = ([x, y]) => ({
        x: box.x + (x / dump.canvas.width) * box.width,
        y: box.y + box.height - (y / dump.canvas.height) * box.height,
      });
      // The left-most and the right-most toy on the screen.
      const toys = dump.services.menu.toys
        .map((toy, index) => ({ ...toy, index }))
        .filter((toy) => toy.visible && toy.position[0] > 60 && toy.position[0] < dump.canvas.width - 60)
        .sort((a, b) => a.position[0] - b.position[0]);
      assert.ok(toys.length >= 2, JSON.stringify(dump.services.menu.toys));
      const [left, right] = [toys[0], toys[toys.length - 1]];
      const a = onPage(left.position);
      const b = onPage(right.position);
      const seen = await game.fingers(
        [
          [a, { x: a.x + 0.12 * box.width, y: a.y - 0.1 * box.height }],
          [b, { x: b.x - 0.12 * box.width, y: b.y - 0.1 * box.height }],
        ],
        { steps: 20, during: () => game.dump() },
      );
      assert.equal(seen.input.touches.length, 2, JSON.stringify(seen.input));
      assert.deepEqual(seen.input.touches.map((t) => t.fingerId).sort(), [0, 1]);
      assert.equal(seen.services.menu.drags, 2, 'each finger holds a toy');
      const moved = (toy) => {
        const now = seen.services.menu.toys[toy.index].position;
        return Math.hypot(now[0] - toy.position[0], now[1] - toy.position[1]);
      };
      assert.ok(moved(left) > 100 && moved(right) > 100, `moved ${moved(left)} and ${moved(right)}`);
      dump = await game.until((d) => d.input.touches.length === 0 && d.services.menu.drags === 0, 'the fingers to lift');
    });

    await t.test('a mode slides to the pack menu', async () => {
      await game.tap('MainMenu/Buttons/Spelling');
      const speaking = (d) => d.services.audio.sounds.some((s) => s.clip === 'Localization/en/Audio/gamemode2');
      await game.until(speaking, 'the mode to be spoken (its clip came ahead of the tap)', 3000);
      dump = await game.until((d) => ui(d).currentScreen === 'PackMenu' && !ui(d).transitioning, 'the pack menu');
      assert.equal(ui(dump).selectedGameMode, 2);
    });

    await t.test('a pack starts the game of the mode', async (t2) => {
      const pack = findObject(dump, 'PackMenu/Grid/Packs/animals');
      if (!pack) return t2.skip('no pack grid on this build yet');
      const fetchedBefore = (await game.state()).fetched;
      await game.tap(pack.path);
      // The back key waits for the cover to be gone (the manager ignores it under one).
      const settled = (screen) => (d) => ui(d).currentScreen === screen && !ui(d).transitioning && !ui(d).loadGamePopup;
      dump = await game.until(settled('GameMatch'), 'the letter-match screen', 40000);
      assert.equal(dump.services.game.selectedPacks, 'animals');
      const s = await game.state();
      assert.deepEqual(s.failed, [], 'every picture and word came');
      assert.ok(s.fetched > fetchedBefore + 60, `the pack's pictures and words came (${s.fetched - fetchedBefore} files)`);
      const pictures = await game.page.evaluate(() => Module.FS.readdir('/store/ThemePacks/assets/animals'));
      assert.ok(pictures.includes('cat.png'), pictures.join(' '));
      await game.screenshot('tablet-game-match');
      await game.page.evaluate(() => history.back());
      dump = await game.until(settled('PackMenu'), 'back to the packs', 20000);
    });

    await t.test('the back gesture is the back key, and so is Escape', async () => {
      await game.page.evaluate(() => history.back());
      dump = await game.until((d) => ui(d).currentScreen === 'MainMenu' && !ui(d).transitioning, 'the main menu');
      assert.equal(await game.page.evaluate(() => location.href), env.url + '?lang=en', 'the page stays');
      await game.tap('MainMenu/Buttons/Spelling');
      await game.until((d) => ui(d).currentScreen === 'PackMenu' && !ui(d).transitioning, 'the pack menu');
      await game.page.keyboard.press('Escape');
      await game.until((d) => ui(d).currentScreen === 'MainMenu' && !ui(d).transitioning, 'the main menu again');
    });

    await t.test('the page never scrolled or zoomed', async () => {
      const view = await game.page.evaluate(() => ({
        x: window.scrollX,
        y: window.scrollY,
        scale: window.visualViewport.scale,
      }));
      assert.deepEqual(view, { x: 0, y: 0, scale: 1 });
    });

    await t.test('a reload keeps the learning language', async () => {
      await game.page.reload();
      await game.firstFrame();
      await game.wait(0.8);
      dump = await game.dump();
      assert.equal(core(dump).learningLanguage, 'es');
      assert.ok(!ui(dump).popups.includes('LanguagePopup'), 'no language popup after the first start');
      assert.equal((await game.state()).storage, 'persistent');
    });
    noErrors(game);
  } finally {
    await game.close();
  }
});

// [SECTION] every screen shape ------------------------------------------------------------
for (const [name, device] of Object.entries(devices)) {
  test(`the canvas fills a ${name} screen (${device.viewport.width}x${device.viewport.height} at ${device.deviceScaleFactor}x) at full sharpness`, async () => {
    const game = await GamePage.open(env, { device, query: '?lang=en' });
    try {
      await game.firstFrame();
      await game.wait(1.2);
      const { width, height } = device.viewport;
      const canvas = await game.page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: [c.width, c.height] };
      });
      assert.deepEqual(canvas, {
        left: 0,
        top: 0,
        width,
        height,
        pixels: [width * device.deviceScaleFactor, height * device.deviceScaleFactor],
      });
      const dump = await game.dump();
      assert.deepEqual([dump.screen.width, dump.screen.height], [width, height]);
      assert.equal(dump.canvas.width, 2048);
      assert.ok(Math.abs(dump.canvas.height - (2048 * height) / width) < 1, JSON.stringify(dump.canvas));
      await game.screenshot(`${name}-${width}x${height}`);
      noErrors(game);
    } finally {
      await game.close();
    }
  });
}

test('beyond 4:3 and 19.5:9 the canvas keeps the nearest shape; upright, the turn picture shows', async () => {
  const game = await GamePage.open(env, { device: { viewport: { width: 1000, height: 1000 * 0.8 } }, query: '?lang=en' });
  try {
    await game.firstFrame();
    const boxOf = () => game.page.locator('#canvas').boundingBox();
    assert.deepEqual(await boxOf(), { x: 0, y: 25, width: 1000, height: 750 }, '5:4 shows 4:3 between bars');
    await game.page.setViewportSize({ width: 1000, height: 400 });
    await game.wait(0.3);
    const wide = await boxOf();
    assert.equal(wide.height, 400);
    assert.ok(Math.abs(wide.width - (400 * 19.5) / 9) <= 1 && wide.x > 0, JSON.stringify(wide));

    await game.page.setViewportSize({ width: 390, height: 844 });
    await game.wait(0.3);
    assert.equal(await game.page.locator('#turn').isVisible(), true, 'a phone held upright');
    await game.screenshot('portrait-390x844');
    await game.page.setViewportSize({ width: 844, height: 390 });
    await game.wait(0.5);
    assert.equal(await game.page.locator('#turn').isVisible(), false);
    assert.deepEqual(await boxOf(), { x: 0, y: 0, width: 844, height: 390 });
    const dump = await game.dump();
    assert.deepEqual([dump.screen.width, dump.screen.height], [844, 390], 'the game follows the turn');
    noErrors(game);
  } finally {
    await game.close();
  }
});

// [SECTION] a private window without storage ---------------------------------------------
test('a private window without storage plays with the defaults', async () => {
  const game = await GamePage.open(env, { query: '?lang=en', noStorage: true });
  try {
    await game.firstFrame();
    assert.equal((await game.state()).storage, 'memory');
    await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup');
    await game.wait(0.6);
    await game.tap('LanguagePopup/Window/Languages/fr');
    const dump = await game.until((d) => ui(d).popupsCount === 0, 'the popup to close');
    assert.equal(core(dump).learningLanguage, 'fr', 'the choice holds for the visit');
    await game.page.reload();
    await game.firstFrame();
    await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup again');
    noErrors(game);
  } finally {
    await game.close();
  }
});

// [SECTION] loading ---------------------------------------------------------------------------
// The manifest and the lists it leads to: the second slice's files, and the
// files fetched one by one (the first slice's lead).
async function siteLists(game) {
  return game.page.evaluate(async () => {
    const manifest = await (await fetch(window.LW_PAGE.manifest)).json();
    const core = new Uint8Array(await (await fetch(manifest.core.plain)).arrayBuffer());
    const remote = JSON.parse(new TextDecoder().decode(core.subarray(0, manifest.core.lead)));
    return { later: manifest.later.files.map(([f]) => f), remote: Object.keys(remote) };
  });
}

// What the page fetched before the game's first frame: [path, bytes over the wire].
function fetchedBeforeFirstFrame(game) {
  return game.page.evaluate(() =>
    performance
      .getEntriesByType('navigation')
      .concat(performance.getEntriesByType('resource'))
      .filter((e) => e.startTime <= window.lwPage.firstFrameAt && !e.name.startsWith('blob:'))
      .map((e) => [new URL(e.name).pathname, e.transferSize]),
  );
}

test('the first frame waits for the first slice only; pack pictures and speech come later', async () => {
  const game = await GamePage.open(env, { query: '?lang=en' });
  try {
    await game.firstFrame();
    // The page's own record of what it asked for, and when: the game's files are asked for while the
    // page opens, before a listener here could hear of them.
    const before = await game.page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .filter((e) => e.startTime <= window.lwPage.firstFrameAt)
        .map((e) => new URL(e.name).pathname),
    );
    assert.ok(before.some((p) => /^\/littlewords-[0-9a-f]+\.wasmz$/.test(p)), before.join(' '));
    assert.ok(before.some((p) => /^\/core-[0-9a-f]+\.bin$/.test(p)), before.join(' '));
    assert.ok(!before.some((p) => /^\/later-/.test(p)), 'the second slice comes after the first frame: ' + before.join(' '));
    const packFiles = before.filter((p) => p.startsWith('/store/ThemePacks/assets/'));
    assert.deepEqual(packFiles, [], 'no pack picture before the first frame');
    // The interface's speech follows at once, unasked.
    await game.page.waitForFunction(() => window.lwPage.fetched > 0 && window.lwPage.pending === 0, null, { timeout: 10000 });
    const s = await game.state();
    assert.deepEqual(s.failed, []);
    const heard = await game.page.evaluate(() => Module.FS.readdir('/store/Localization/en/Audio'));
    assert.ok(heard.some((f) => f.startsWith('gamemode')), heard.join(', '));
    noErrors(game);
  } finally {
    await game.close();
  }
});

test('from a plain static server the first frame costs under 2.2 MB; a first start and a later one ask for nothing of the second slice first', async () => {
  const plain = await openBrowser({ gzip: false });
  const context = await plain.browser.newContext({ ...devices.laptop, hasTouch: true });
  try {
    for (const start of ['first', 'later']) {
      const game = await GamePage.open(plain, { context, query: '?lang=en' });
      const s = await game.firstFrame();
      const { later } = await siteLists(game);
      // The music is asked for at the start and waits for the slice: it is heard from the first tap on.
      const early = s.askedEarly.filter((f) => later.includes(f) && !f.startsWith('Audio/music'));
      assert.deepEqual(early, [], `a ${start} start needs only the first slice before its first frame`);
      if (start === 'first') {
        const fetched = await fetchedBeforeFirstFrame(game);
        const total = fetched.reduce((n, [, bytes]) => n + bytes, 0);
        assert.ok(total < 2.2e6, `${(total / 1e6).toFixed(2)} MB before the first frame: ${JSON.stringify(fetched)}`);
        await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup');
        await game.wait(0.6);
        await game.tap('LanguagePopup/Window/Languages/fr');
        await game.until((d) => ui(d).popupsCount === 0, 'the popup to close');
      } else {
        await game.until((d) => ui(d).currentScreen === 'MainMenu' && !ui(d).popups?.length, 'the main menu');
      }
      // The second slice follows the first frame, and the music is in it.
      await game.page.waitForFunction(() => window.lwPage.marks.later !== undefined, null, { timeout: 20000 });
      assert.ok(await game.page.evaluate(() => Module.FS.analyzePath('/store/Audio/music_menu.ogg').exists));
      await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
      assert.deepEqual((await game.state()).failed, []);
      noErrors(game);
      await game.page.close();
    }
  } finally {
    await context.close();
    await plain.close();
  }
});

test('a page in Japanese waits for the second slice, whose fonts it draws with from the first frame on', async () => {
  const game = await GamePage.open(env, { device: devices.laptop, query: '?lang=ja' });
  try {
    const s = await game.firstFrame();
    assert.ok(s.marks.later <= s.marks.store, `the second slice came before the start: ${JSON.stringify(s.marks)}`);
    assert.deepEqual(s.askedEarly.filter((f) => f.startsWith('Fonts/')), [], 'the fonts were at hand');
    await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup');
    noErrors(game);
  } finally {
    await game.close();
  }
});

test('on a slow network the closed cover waits for the pack\'s pictures and words', async () => {
  const game = await GamePage.open(env, { device: devices.phone, query: '?lang=en' });
  try {
    await game.firstFrame();
    await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup');
    await game.wait(0.6);
    await game.tap('LanguagePopup/Window/Languages/de');
    await game.until((d) => ui(d).popupsCount === 0, 'the popup to close');
    await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
    await game.tap('MainMenu/Buttons/Memory');
    let dump = await game.until((d) => ui(d).currentScreen === 'PackMenu' && !ui(d).transitioning, 'the pack menu');
    // About 250 KB a second: the pack takes seconds to come.
    const cdp = await game.context.newCDPSession(game.page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 250000, uploadThroughput: 250000,
    });
    await game.tap('PackMenu/Grid/Packs/food');
    let waited = false;
    for (;;) {
      const [d, s] = [await game.dump(), await game.state()];
      if (ui(d).currentScreen === 'GameMemory') break;
      if (ui(d).loadGamePopupStage === 2 && s.pending > 0) waited = true;
      await game.wait(0.1);
    }
    const s = await game.state();
    assert.ok(waited, 'the cover stood closed while files were on their way');
    assert.equal(s.pending, 0, 'the game opened once everything was in');
    assert.deepEqual(s.failed, []);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await cdp.detach();
    await game.wait(2);
    await game.screenshot('phone-game-memory');
    noErrors(game);
  } finally {
    await game.close();
  }
});

// [SECTION] files that do not come --------------------------------------------------------
// The manifest's late files of one kind: a pack's word pictures, its spoken words.
async function lateFiles(game) {
  return (await siteLists(game)).remote;
}

// The way into a pack's game on a phone: German words, Memory, the pack menu.
async function toPackMenu(game) {
  await game.firstFrame();
  await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup');
  await game.wait(0.6);
  await game.tap('LanguagePopup/Window/Languages/de');
  await game.until((d) => ui(d).popupsCount === 0, 'the popup to close');
  await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
  await game.tap('MainMenu/Buttons/Memory');
  await game.until((d) => ui(d).currentScreen === 'PackMenu' && !ui(d).transitioning, 'the pack menu');
}

// Taps `pack` and waits for its game; ms from the tap to the game's screen.
async function openPack(game, pack, timeout) {
  const tapped = Date.now();
  await game.tap(`PackMenu/Grid/Packs/${pack}`);
  await game.until((d) => ui(d).currentScreen === 'GameMemory', `the game of ${pack}`, timeout);
  return Date.now() - tapped;
}

const warningsOf = (game) => {
  const seen = [];
  game.page.on('console', (m) => m.type() === 'warning' && seen.push(m.text()));
  return seen;
};

test('a pack whose pictures and words are not there (404): each asked once, the game goes on within 1 s of the answers', async () => {
  const game = await GamePage.open(env, { device: devices.phone, query: '?lang=en' });
  const warnings = warningsOf(game);
  try {
    const missing = new RegExp('/store/(ThemePacks/assets/food/|ThemePacks/audio/de/.*food)');
    const asked = new Map();
    let lastAnswer = 0;
    await game.context.route(missing, async (route) => {
      const file = new URL(route.request().url()).pathname;
      asked.set(file, (asked.get(file) || 0) + 1);
      await route.fulfill({ status: 404, body: 'not here' });
      lastAnswer = Date.now();
    });
    await toPackMenu(game);
    await openPack(game, 'food', 20000);
    const opened = Date.now();
    const s = await game.state();
    const pictures = [...asked.keys()].filter((f) => f.endsWith('.png'));
    assert.ok(pictures.length >= 4, `the pack's pictures were asked for: ${[...asked.keys()].join(' ')}`);
    assert.ok(opened - lastAnswer <= 1000, `the game opened ${opened - lastAnswer} ms after the last answer`);
    assert.deepEqual([...asked.entries()].filter(([, n]) => n > 1), [], 'no file asked twice');
    assert.deepEqual(s.tries, {}, 'no second try');
    assert.equal(s.failed.length, asked.size);
    for (const file of s.failed)
      assert.equal(warnings.filter((w) => w.includes(`'${file}'`) && w.includes('HTTP 404')).length, 1, `${file} logged once`);
    assert.equal(await game.page.locator('#notice').evaluate((n) => n.classList.contains('shown')), false,
      'a file that is not there is no news about the connection');
  } finally {
    await game.close();
  }
});

// One late file under answers given in turn ('drop' is a broken connection;
// the last answer repeats). The page's rules, file by file, asked for as the
// game asks (the game's own log of a failure is checked with the pack above).
const answerCases = [
  { what: 'a picture not there (404)', pick: /^ThemePacks\/assets\/.*\.png$/, answers: [404], arrives: false, requests: 1, settles: 1000 },
  { what: 'a spoken word gone for good (410)', pick: /^ThemePacks\/audio\/.*\.(ogg|wav)$/, answers: [410], arrives: false, requests: 1, settles: 1000 },
  { what: 'a picture through a dropped connection, 503, 429 and another drop', pick: /^ThemePacks\/assets\/.*\.png$/,
    answers: ['drop', 503, 429, 'drop', 200], arrives: true, requests: 5 },
  { what: 'a clip whose server keeps failing (500)', pick: /^Localization\/.*\/Audio\/.*\.(ogg|wav)$/, answers: [500],
    arrives: false, requestsAtLeast: 3, settles: 5500 },
];

test('files that do not come: a permanent answer at once, a transient one tried again for at most 5 s', async (t) => {
  const game = await GamePage.open(env, { query: '?lang=en' });
  try {
    await game.firstFrame();
    await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
    const files = await lateFiles(game);
    const used = new Set();
    for (const c of answerCases) {
      await t.test(c.what, async () => {
        const file = files.find((f) => c.pick.test(f) && !used.has(f) && !f.includes('/en/'));
        assert.ok(file, `a late file for ${c.pick}`);
        used.add(file);
        const times = [];
        await game.context.route(`**/store/${file.split('/').map(encodeURIComponent).join('/')}?*`, async (route) => {
          const answer = c.answers[Math.min(times.length, c.answers.length - 1)];
          if (answer === 'drop') await route.abort('connectionreset');
          else if (answer === 200) await route.continue();
          else await route.fulfill({ status: answer, body: 'no' });
          times.push(Date.now());
        });
        await game.page.evaluate((f) => Module.lwFetch(f), file);
        await game.page.waitForFunction((f) => window.lwPage.pending === 0, file, { timeout: 15000 });
        const settled = Date.now();
        const s = await game.state();
        assert.equal(s.failed.includes(file), !c.arrives, `failed: ${s.failed.join(' ')}`);
        assert.equal(await game.page.evaluate((f) => Module.FS.analyzePath('/store/' + f).exists, file), c.arrives);
        if (c.requests) assert.equal(times.length, c.requests, 'requests');
        if (c.requestsAtLeast) assert.ok(times.length >= c.requestsAtLeast, `${times.length} requests`);
        if (c.settles) assert.ok(settled - times[0] <= c.settles, `settled ${settled - times[0]} ms after the first answer`);
      });
    }
  } finally {
    await game.close();
  }
});

// The browser believes it is online (a wifi without a way out): the game
// opens the pack and finds its files do not come. (When the browser knows it
// is offline, the pack grid does not open such a pack: tests/web/offline.test.mjs.)
test('a pack never fetched, while the connection is down unknown to the browser: the game goes on within seconds and says so', async () => {
  const game = await GamePage.open(env, { device: devices.phone, query: '?lang=en' });
  try {
    await toPackMenu(game);
    await game.context.route('**/store/**', (route) => route.abort('internetdisconnected'));
    const ms = await openPack(game, 'clothes', 15000);
    assert.ok(ms <= 7000, `the game opened ${ms} ms after the tap`);
    assert.ok((await game.state()).failed.length > 0);
    const notice = game.page.locator('#notice');
    assert.equal(await notice.evaluate((n) => n.classList.contains('shown')), true);
    assert.match(await notice.innerText(), /Couldn\u2019t load — check the connection/);
    await game.context.unroute('**/store/**');
  } finally {
    await game.close();
  }
});

// The cover when the game itself cannot come: the page's words follow
// ?lang= or else the browser's language.
const troubleCases = [
  { device: devices.phone, query: '?lang=en', words: 'Couldn\u2019t load — check the connection', retry: 'Try again' },
  { device: devices.laptop, query: '?lang=de', words: 'Laden fehlgeschlagen — bitte die Verbindung prüfen', retry: 'Nochmal' },
  { device: devices.laptop, locale: 'zh-TW', query: '', words: '無法載入 — 請檢查網路連線', retry: '重試' },
  { device: devices.phone, locale: 'pt-BR', query: '', words: 'Não foi possível carregar — verifique a conexão', retry: 'Tentar de novo' },
];

for (const c of troubleCases) {
  const { width, height } = c.device.viewport;
  test(`the trouble cover (${c.query || c.locale}, ${width}x${height}): words, a big retry button, the file in small print`, async () => {
    const context = await env.browser.newContext({ ...c.device, hasTouch: true, locale: c.locale });
    let answered = 0;
    await context.route(/\/littlewords-[0-9a-f]+\.wasmz?$/, async (route) => {
      await route.fulfill({ status: 404, body: 'not here' });
      answered = Date.now();
    });
    const game = await GamePage.open(env, { context, query: c.query });
    try {
      await game.page.locator('#trouble').waitFor({ state: 'visible', timeout: 10000 });
      assert.ok(Date.now() - answered <= 1000, 'the cover came within 1 s of the answer');
      assert.equal(await game.page.locator('#trouble-words').innerText(), c.words);
      const button = game.page.locator('#trouble-retry');
      assert.match(await button.innerText(), new RegExp(c.retry));
      const box = await button.boundingBox();
      assert.ok(box.width >= 64 && box.height >= 64, `the button is ${box.width}x${box.height} CSS px`);
      const inside = box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
      assert.ok(inside, `the button is on the screen: ${JSON.stringify(box)}`);
      assert.match(await game.page.locator('#trouble-file').innerText(), /littlewords-[0-9a-f]+\.wasmz? \(HTTP 404\)/);
      await game.screenshot(`trouble-${c.locale || c.query.slice(6)}-${width}x${height}`);
      const errors = game.errors.filter((e) => e.includes('could not go on'));
      assert.equal(errors.length, 1, `the reason logged once: ${game.errors.join(' | ')}`);
    } finally {
      await game.close();
    }
  });
}

// [SECTION] the page at rest ---------------------------------------------------------------
// On a phone (a 3-megapixel canvas) a screen left alone costs little: the
// loop rests at a few steps a second and draws only what moved, where it
// moved. The bounds are three times the goals (1 % of a core for the still
// popup, 3 % for the main menu, 5 % for the pack menu), with the sound held,
// for a busy machine;
// `node bench/web-idle.mjs` prints the figures. A browser of its own holds
// only this page, so every renderer process counts.
test('the page rests when nothing moves, and a tap after a rest is drawn at once', async (t) => {
  const restEnv = await openBrowser();
  // WebGL, as a phone's GPU draws the page: headless chromium's WebGL is
  // software, which the page would otherwise leave for the 2D canvas.
  const game = await GamePage.open(restEnv, { device: devices.phone, query: '?lang=en&renderer=accelerated' });
  const bounds = { 'language popup': 3, 'main menu': 9, 'pack menu': 15 };
  const seen = {};
  try {
    await restOnEachScreen(game, async (screen) => {
      // The sound held: the bounds are for the loop and the drawing (the
      // music's own share is in the bench's figures).
      await game.page.evaluate(() => Module.SDL2.audioContext.suspend());
      const f = (seen[screen] = await idleFigures(restEnv.browser, game.page, 6));
      await game.page.evaluate(() => Module.SDL2.audioContext.resume());
      t.diagnostic(`${screen}: ${JSON.stringify(f)}`);
      assert.ok(f.renderer <= bounds[screen], `${screen}: the renderer process took ${f.renderer} % of a core`);
      assert.ok(f.stepsPerSecond <= 25, `${screen}: ${f.stepsPerSecond} steps a second at rest`);
      if (screen === 'main menu') {
        // Rested long: the next touch is drawn within a frame or two.
        const loop = await game.page.evaluate(() => Module.lwLoop);
        assert.equal(loop.resting, true, 'the loop rests on the main menu');
        const p = await game.locate('MainMenu/Buttons/Spelling');
        // The first frame after the tap that draws more than slow drifts.
        const tapAt = await game.page.evaluate(() => {
          const loop = Module.lwLoop;
          const at = performance.now();
          const next = loop.next;
          loop.firstMoveAfterTap = 0;
          loop.next = (ms) => {
            if (!loop.firstMoveAfterTap && loop.lastMoveAt > at) loop.firstMoveAfterTap = loop.lastMoveAt;
            next(ms);
          };
          return at;
        });
        // A finger held a moment, as a child's tap is.
        const seen = await game.fingers([[p, p]], { steps: 4, during: () => game.page.evaluate(() => Module.lwLoop) });
        // The touch wakes the loop at the next animation frame (no resting
        // step waited for), and the first frames after it show the pressed
        // button: within a few frames, which a software GPU on a busy
        // machine may draw some tens of milliseconds apart.
        const [woken, drawn] = [seen.wokenAt - tapAt, seen.firstMoveAfterTap - tapAt].map(Math.round);
        t.diagnostic(`after the tap: woken at ${woken} ms, drawn at ${drawn} ms`);
        assert.ok(woken > 0 && woken < 100, `the tap woke the loop ${woken} ms after it`);
        assert.ok(drawn > 0 && drawn < 200, `the tap was drawn ${drawn} ms after it`);
        await game.page.waitForFunction(() => !Module.lwLoop.resting, null, { timeout: 1000 });
        // Back to the main menu, for restOnEachScreen's own tap.
        await game.until((d) => d.services.ui.currentScreen === 'PackMenu' && !d.services.ui.transitioning, 'the pack menu', 15000);
        await game.page.evaluate(() => Module._lw_back_key());
        await game.until((d) => d.services.ui.currentScreen === 'MainMenu' && !d.services.ui.transitioning, 'the main menu', 15000);
      }
    });
    assert.deepEqual(Object.keys(seen), Object.keys(bounds));
    await game.screenshot('phone-pack-menu-at-rest');
    noErrors(game);
  } finally {
    await game.close();
    await restEnv.close();
  }
});

// [SECTION] scripted play ------------------------------------------------------------------
// Each script runs headless in the page and on the desktop build; their dumps'
// services must agree. A game's issue adds its script here.
// `seed` and `lang` as the desktop's scenario test runs it; `fetch` narrows
// what the page brings ahead (store path prefixes; every file by default).
// A game's scenario reads where to play from its entry script's last dump:
// `play` turns that dump's services.game into the lines that follow, as the
// game's own scenario test does (tests/games/*Scenario_test.cpp).
const at = (position) => `${position[0]},${position[1]}`;

// Letter-match: each pin onto the first free slot of its letter.
function matchPlay(game) {
  const taken = new Set();
  let lines = '';
  for (const pin of game.pins) {
    const j = game.slots.findIndex((slot, k) => !slot.filled && !taken.has(k) && slot.letter === pin.letter);
    if (j < 0) continue;
    taken.add(j);
    lines += `drag ${at(pin.position)} to ${at(game.slots[j].position)} 0.3\nwait 1.2\n`;
  }
  return lines + 'dump 3-solved.json\nwait 2\ndump 4-next.json\nquit\n';
}

// Memory: a wrong pair, then every right pair, the praise and the next board.
function memoryPlay(game) {
  const tap = (card) => `tap ${at(card.position)}\n`;
  const cards = game.cards;
  const first = new Map();
  const right = [];
  cards.forEach((card, i) => (first.has(card.word) ? right.push([first.get(card.word), i]) : first.set(card.word, i)));
  const other = cards.findIndex((card) => card.word !== cards[0].word);
  let lines = tap(cards[0]) + 'wait 0.75\n' + tap(cards[other]) + 'wait 0.45\ndump 3-wrong-pair.json\nwait 1\n';
  for (const [a, b] of right) lines += tap(cards[a]) + 'wait 0.1\n' + tap(cards[b]) + 'wait 0.6\n';
  return lines + 'wait 0.6\ndump 6-won.json\nwait 3.6\ndump 8-new-board.json\nquit\n';
}

const scripts = [
  { script: 'tests/fixtures/scenarios/menus.script', seed: 11, lang: 'en' },
  { script: 'tests/fixtures/scenarios/languages.script', seed: 11, lang: 'fr' },
  { script: 'tests/fixtures/scenarios/mainmenu.script', seed: 5, lang: 'en' },
  { script: 'tests/fixtures/scenarios/packgrid.script', seed: 11, lang: 'en' },
  { script: 'tests/fixtures/scenarios/match.script', seed: 5, lang: 'en', entryDump: '1-game.json', play: matchPlay },
  { script: 'tests/fixtures/scenarios/memory.script', seed: 11, lang: 'en', entryDump: '1-board.json', play: memoryPlay },
];

function runDesktop(script, out, { seed, lang }) {
  execFileSync(
    process.env.LW_GAME_BINARY,
    ['--headless', '--size', '1280x720', '--seed', String(seed), '--lang', lang, '--resources',
      process.env.LW_RESOURCES_DIR, '--data-dir', path.join(out, 'data'), '--script', script, '--screenshot-dir', out],
    { stdio: 'pipe' },
  );
}

for (const { script, fetch, seed, lang, entryDump, play } of scripts) {
  test(`scripted play in the page matches the desktop: ${path.basename(script)}`, { skip: !process.env.LW_GAME_BINARY }, async () => {
    const out = mkdtempSync(path.join(tmpdir(), 'lw-web-script-'));
    let text = readFileSync(path.join(repo, script), 'utf8');
    if (play) {
      // Where to play comes from the desktop's run of the entry script.
      const entry = path.join(out, 'entry');
      runDesktop(path.join(repo, script), entry, { seed, lang });
      text += '\n' + play(JSON.parse(readFileSync(path.join(entry, entryDump), 'utf8')).services.game);
    }
    const full = path.join(out, 'full.script');
    writeFileSync(full, text);
    scriptEnv ||= await openBrowser();
    scriptContext ||= await scriptEnv.browser.newContext({ viewport: { width: 1280, height: 720 } });
    const name = path.basename(script);
    await scriptContext.route(`**/lw-test/${name}`, (route) => route.fulfill({ body: text, contentType: 'text/plain' }));
    const query = `?script=lw-test/${name}&size=1280x720&seed=${seed}&lang=${lang}${fetch ? '&fetch=' + fetch.join(',') : ''}`;
    const game = await GamePage.open(scriptEnv, { context: scriptContext, query });
    try {
      await game.page.waitForFunction(() => window.lwPage.ended !== null || window.lwPage.trouble, null, { timeout: 120000 });
      const s = await game.state();
      assert.equal(s.trouble, null);
      assert.equal(s.ended, 0, 'the script ran to its end');
      const files = await game.page.evaluate(() => {
        const out = {};
        for (const name of Module.FS.readdir('/page/out'))
          if (name.endsWith('.json')) out[name] = Module.FS.readFile('/page/out/' + name, { encoding: 'utf8' });
        return out;
      });
      runDesktop(full, out, { seed, lang });
      const shotsDir = path.join(process.env.LW_WEB_SHOTS || out, 'scripts', name);
      mkdirSync(shotsDir, { recursive: true });
      const names = Object.keys(files).sort();
      assert.ok(names.length > 0, 'the script wrote dumps');
      for (const name of names) {
        const web = JSON.parse(files[name]);
        const desktop = JSON.parse(readFileSync(path.join(out, name), 'utf8'));
        writeFileSync(path.join(shotsDir, name), files[name]);
        assert.equal(sameJson(web.services, desktop.services), null, `${name}: the services differ`);
        assert.equal(web.frame, desktop.frame, `${name}: the same frame`);
      }
      noErrors(game);
    } finally {
      rmSync(out, { recursive: true, force: true });
      await game.page.close();
    }
  });
}

// [SECTION] the two renderers --------------------------------------------------------
// The pack-name balloons on a phone at ratio 3, drawn with WebGL and with the
// page's software renderer. A balloon is two slices of one picture meeting at
// mid-height, lifted by the wind a fraction of a pixel at a time: a slice
// drawn where it was a frame ago while its neighbour moved on opens a line
// of the paper between them. Each balloon's outline is read row by row down
// its left side (the darkest pixel of each row, about its middle); a line
// is a row much lighter than the rows above and below it. Several frames of
// each renderer are read, and WebGL's lightest such row must be no lighter
// than the software renderer's.
async function balloonLines(game, ratio, frames) {
  const seen = [];
  for (let k = 0; k < frames; k++) {
    const dump = await game.dump();
    const shot = decodePng(await game.page.screenshot());
    for (const b of dump.objects.filter((o) => o.activeInHierarchy && o.path.endsWith('/Balloon/Bubble'))) {
      const [bx, by, bw, bh] = b.screenRect.map((v) => v * ratio);
      const rows = [];
      for (let y = Math.round(by + 0.25 * bh); y < by + 0.75 * bh; y++) {
        let dark = 255;
        for (let x = Math.floor(bx); x < bx + 0.1 * bw; x++) {
          const i = (y * shot.width + x) * 4;
          dark = Math.min(dark, (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2]) / 3);
        }
        rows.push({ y, dark });
      }
      for (let r = 1; r + 1 < rows.length; r++) {
        const by = rows[r].dark - Math.max(rows[r - 1].dark, rows[r + 1].dark);
        seen.push({ pack: b.path.split('/').at(-4), frame: k, y: rows[r].y, by });
      }
    }
    await game.wait(0.45);
  }
  return { balloons: new Set(seen.map((s) => `${s.frame}/${s.pack}`)).size, worst: seen.reduce((a, b) => (b.by > a.by ? b : a)) };
}

async function toPackGrid(game) {
  await game.firstFrame();
  await game.until((d) => ui(d).popups?.includes('LanguagePopup') && ui(d).dimLevel === 1, 'the popup');
  await game.wait(0.6);
  await game.tap('LanguagePopup/Window/Languages/en');
  await game.until((d) => ui(d).popupsCount === 0, 'the popup to close');
  await game.tap('MainMenu/Buttons/Spelling');
  await game.until((d) => ui(d).currentScreen === 'PackMenu' && !ui(d).transitioning, 'the pack grid');
  await game.wait(1.5); // the balloons open
}

test('on a phone at ratio 3 WebGL draws the pack-name balloons as the software renderer does: no line at mid-height', async (t) => {
  const lines = {};
  for (const renderer of ['accelerated', 'software']) {
    const game = await GamePage.open(env, { device: devices.phone, query: `?lang=en&seed=11&renderer=${renderer}` });
    try {
      await toPackGrid(game);
      lines[renderer] = await balloonLines(game, devices.phone.deviceScaleFactor, 8);
      await game.screenshot(`phone-pack-grid-${renderer}`);
      noErrors(game);
    } finally {
      await game.close();
    }
  }
  const { accelerated: gl, software: sw } = lines;
  t.diagnostic(`the lightest line: ${gl.worst.by.toFixed(0)} in WebGL, ${sw.worst.by.toFixed(0)} in the software renderer`);
  assert.ok(gl.balloons >= 100 && sw.balloons >= 100, `balloons seen: ${gl.balloons} and ${sw.balloons}`);
  assert.ok(
    gl.worst.by <= sw.worst.by + 40,
    `the balloon over '${gl.worst.pack}' (frame ${gl.worst.frame}) has a line at y ${gl.worst.y} in WebGL, ` +
      `${gl.worst.by.toFixed(0)} lighter than the rows beside it (the software renderer's worst: ${sw.worst.by.toFixed(0)})`,
  );
});

// [SECTION] the microphone for a family's own words ---------------------------------
test('the microphone: allowed, it opens and sends what it hears; refused, it says why', async () => {
  const options = { ...devices.tablet, hasTouch: true, isMobile: false };
  const allowed = await GamePage.open(env, {
    context: await env.browser.newContext({ ...options, permissions: ['microphone'] }),
    query: '?lang=en',
  });
  try {
    await allowed.firstFrame();
    // The take starts from a grown-up's tap: the page may then start sound.
    await allowed.page.touchscreen.tap(5, 5);
    await allowed.page.evaluate(() => Module.littleWordsMicrophone.start());
    await allowed.page.waitForFunction(() => lwPage.microphone.state === 'open' && lwPage.microphone.sent >= 8192, null, {
      timeout: 20000,
    });
    const open = (await allowed.state()).microphone;
    assert.ok(open.rate >= 8000, `a real rate (${open.rate})`);
    await allowed.page.evaluate(() => Module.littleWordsMicrophone.stop());
    const sent = (await allowed.state()).microphone.sent;
    await allowed.wait(0.5);
    const stopped = (await allowed.state()).microphone;
    assert.equal(stopped.state, 'idle');
    assert.equal(stopped.sent, sent, 'nothing is sent once stopped');
    noErrors(allowed);
  } finally {
    await allowed.close();
  }

  const refused = await GamePage.open(env, { query: '?lang=en' });
  try {
    await refused.firstFrame();
    await refused.page.evaluate(() => Module.littleWordsMicrophone.start());
    await refused.page.waitForFunction(() => lwPage.microphone.state === 'failed', null, { timeout: 20000 });
    const failed = (await refused.state()).microphone;
    assert.match(failed.reason, /not allowed/);
    assert.equal(failed.sent, 0);
    noErrors(refused);
  } finally {
    await refused.close();
  }
});
