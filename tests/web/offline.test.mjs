// Offline play in a real browser (Debian's chromium): the service worker
// keeps what the player used, the game starts and plays it with the network
// gone, the packs it cannot play wear a cloud and open the offline card, a
// grown-up keeps every pack behind the child lock, and a new build's files
// replace the old ones.
//
// Run by CTest when the web build exists (see tests/web/support.mjs); by
// hand: LW_WEB_SITE=build/web/site LW_WEB_NODE=build/web-node node tests/web/offline.test.mjs
//
// [SECTION] the way through the game
// [SECTION] a visit, then the same packs offline
// [SECTION] keeping every pack
// [SECTION] installing
// [SECTION] a new build
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { GamePage, chromiumPath, devices, findObject, missingPieces, openBrowser, site } from './support.mjs';
import { startServer } from '../../web/serve.mjs';

const missing = missingPieces();
if (missing) {
  console.log(`offline browser tests skipped: ${missing}`);
  process.exit(77); // CTest's "skipped"
}
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

let env;
before(async () => {
  env = await openBrowser();
});
after(async () => {
  await env.close();
});

const ui = (dump) => dump.services.ui;
const noErrors = (game) => assert.deepEqual(game.errors, [], 'no console error');

// [SECTION] the way through the game ------------------------------------------------------
const settled = (screen) => (d) => ui(d).currentScreen === screen && !ui(d).transitioning && !ui(d).loadGamePopup;

async function workerControls(game) {
  await game.page.waitForFunction(() => window.lwOffline && window.lwOffline.worker === 'controlling', null, {
    timeout: 60000,
  });
}

// A first start: German words, then the pack menu of Memory.
async function firstStart(game) {
  await game.firstFrame();
  await game.until((d) => ui(d).popups?.includes('LanguagePopup'), 'the first-start popup');
  await game.wait(0.6);
  await game.tap('LanguagePopup/Window/Languages/de');
  await game.until((d) => ui(d).popupsCount === 0, 'the popup to close');
  await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
}

async function toPackMenu(game) {
  await game.tap('MainMenu/Buttons/Memory');
  return game.until(settled('PackMenu'), 'the pack menu', 15000);
}

// A pack played as a child plays it: tapped on the grid, then two cards of
// its board turned. Its pictures are the pack's own and its words are spoken.
async function playPack(game, pack) {
  await game.tap(`PackMenu/Grid/Packs/${pack}`);
  const dump = await game.until(settled('GameMemory'), `the game of ${pack}`, 40000);
  assert.equal(dump.services.game.selectedPacks, pack);
  const s = await game.state();
  assert.deepEqual(s.failed, [], 'every picture and word came');
  const pictures = await game.page.evaluate((p) => Module.FS.readdir('/store/ThemePacks/assets/' + p), pack);
  assert.ok(pictures.filter((f) => f.endsWith('.png')).length >= 4, pictures.join(' '));
  const cards = (dump.objects || []).filter((o) => o.activeInHierarchy && /MemoryGamePart[^/]*$/.test(o.path));
  assert.ok(cards.length >= 4, 'a board of cards');
  await game.tap(cards[0].path);
  const spoken = await game.until(
    (d) => d.services.audio.sounds.some((x) => (x.clip || '').startsWith(`ThemePacks/audio/de/${pack}/`)),
    'a word of the pack spoken',
    5000,
  );
  await game.page.evaluate(() => history.back());
  await game.until(settled('PackMenu'), 'back to the packs', 20000);
  return spoken;
}

const cloudShown = (dump, pack) => !!findObject(dump, `PackMenu/Grid/Packs/${pack}/Pack/Cloud`);
const packsOf = (dump) =>
  (dump.objects || [])
    .filter((o) => /PackMenu\/Grid\/Packs\/[^/]+$/.test(o.path) && !o.path.endsWith('ThemePackMix'))
    .map((o) => o.path.split('/').pop());

// The child lock's digits, read from its question in English, typed in.
async function throughTheLock(game) {
  const words = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
  const dump = await game.until((d) => ui(d).popups?.includes('ChildLockPopup'), 'the child lock', 5000);
  await game.wait(0.7);
  const question = findObject(dump, 'ChildLockPopup/Window/Question').components.find((c) => c.type === 'Text').fields
    .text;
  const digits = question.split(':')[1].split(',').map((w) => words.indexOf(w.trim()));
  assert.equal(digits.filter((d) => d >= 0).length, 3, question);
  for (const d of digits) {
    await game.tap(`ChildLockPopup/Window/Keys/${d}`);
    await game.wait(0.15);
  }
}

async function openKeepEveryPack(game) {
  await game.tap('MainMenu/OfflinePacks');
  await throughTheLock(game);
  await game.until((d) => ui(d).popups?.[0] === 'OfflinePacksPopup', 'the popup that keeps every pack', 5000);
  await game.wait(1);
}

const popupField = (dump, field) =>
  findObject(dump, 'OfflinePacksPopup').components.find((c) => c.type === 'OfflinePacksPopup').fields[field];
const textOf = (dump, pathEnd) =>
  findObject(dump, pathEnd).components.find((c) => c.type === 'Text').fields.text;

// [SECTION] a visit, then the same packs offline -------------------------------------------
test('after one visit the game starts without the network and plays the packs it has seen, with pictures and speech', async (t) => {
  const game = await GamePage.open(env, { device: devices.laptop, query: '?lang=en' });
  try {
    await firstStart(game);
    await workerControls(game);
    // The grown-ups' way to keep every pack is there, behind the lock.
    await game.screenshot('offline-laptop-main-menu');
    await openKeepEveryPack(game);
    await game.screenshot('offline-laptop-keep-popup');
    await game.tap('OfflinePacksPopup/Window/Close');
    await game.until((d) => ui(d).popupsCount === 0, 'the popup closed', 3000);
    let dump = await toPackMenu(game);
    assert.deepEqual(packsOf(dump).filter((p) => cloudShown(dump, p)), [], 'online, no pack wears a cloud');
    await playPack(game, 'animals');
    // The files the game used are kept (the worker says so as it keeps them).
    await game.page.waitForFunction(() => window.lwOffline.kept >= 20, null, { timeout: 10000 });

    await game.context.setOffline(true);
    dump = await game.until((d) => cloudShown(d, 'food'), 'the clouds, once the network goes', 3000);
    assert.equal(cloudShown(dump, 'animals'), false, 'a pack played before needs no network');
    await game.screenshot('offline-laptop-pack-grid');

    await game.page.reload();
    await game.firstFrame();
    // The interface's speech comes from what was kept, as it came over the network before.
    await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
    const s = await game.state();
    assert.equal(s.trouble, null);
    assert.deepEqual(s.failed, [], 'every file the game asked for was kept');
    dump = await toPackMenu(game);
    const clouded = packsOf(dump).filter((p) => cloudShown(dump, p));
    assert.ok(clouded.includes('food') && !clouded.includes('animals'), `clouds on: ${clouded.join(' ')}`);

    await t.test('a pack seen before plays again, with its pictures and speech', async () => {
      await playPack(game, 'animals');
    });

    await t.test('a pack not seen shows the offline card within 1 s, in the player\'s language; the way back works', async () => {
      for (const way of ['back gesture', 'back button']) {
        const tapped = Date.now();
        await game.tap('PackMenu/Grid/Packs/food');
        dump = await game.until(
          (d) => ui(d).popups?.includes('OfflinePopup') && findObject(d, 'OfflinePopup/Window/Text'),
          'the offline card',
          1000,
        );
        assert.ok(Date.now() - tapped <= 1000, `the card came ${Date.now() - tapped} ms after the tap`);
        await game.wait(0.7);
        if (way === 'back button') await game.screenshot('offline-laptop-card');
        assert.equal(textOf(dump, 'OfflinePopup/Window/Text'), 'This pack needs the internet');
        assert.equal(ui(dump).currentScreen, 'PackMenu', 'the pack did not open');
        if (way === 'back gesture') await game.page.evaluate(() => history.back());
        else await game.tap('OfflinePopup/Window/Back');
        await game.until((d) => ui(d).popupsCount === 0, `the card closed by the ${way}`, 3000);
      }
      await game.wait(0.5);
      await game.page.evaluate(() => history.back());
      await game.until(settled('MainMenu'), 'the main menu, by the back gesture', 5000);
    });
    noErrors(game);
  } finally {
    await game.context.setOffline(false);
    await game.close();
  }
});

// [SECTION] keeping every pack --------------------------------------------------------------
test('a grown-up keeps every pack: a bar and the size in MB, then any pack plays offline', async () => {
  const game = await GamePage.open(env, { device: devices.phone, query: '?lang=en' });
  try {
    await firstStart(game);
    await workerControls(game);
    await openKeepEveryPack(game);
    let dump = await game.dump();
    const storeMB = (await game.page.evaluate(() => window.lwOffline.storeBytes)) / 1e6;
    // The first visit kept what it used: the popup says how much of all of it that is.
    const words = textOf(dump, 'OfflinePacksPopup/Window/Size');
    const [, keptMB] = words.match(new RegExp(`^(\\d+\\.\\d) of ${storeMB.toFixed(1)} MB kept$`)) || [];
    assert.ok(keptMB, words);
    assert.ok(Math.abs(popupField(dump, 'fraction') - keptMB / storeMB) < 0.01, `the bar shows ${keptMB} MB`);
    await game.screenshot('offline-phone-keep-popup');

    await game.tap('OfflinePacksPopup/Window/Keep');
    const seen = new Set();
    const end = Date.now() + 240000;
    for (;;) {
      dump = await game.dump();
      const fraction = popupField(dump, 'fraction');
      if (popupField(dump, 'running') && fraction > 0 && fraction < 1) {
        seen.add(Math.round(fraction * 10));
        if (seen.size === 2) await game.screenshot('offline-phone-keeping');
      }
      if (fraction >= 1 && !popupField(dump, 'running')) break;
      assert.ok(Date.now() < end, `kept ${fraction} after 4 minutes`);
      await game.wait(0.25);
    }
    assert.ok(seen.size >= 2, `the bar grew in steps: ${[...seen].join(' ')}`);
    assert.ok(findObject(dump, 'OfflinePacksPopup/Window/Done'), 'the tick shows');
    assert.equal(findObject(dump, 'OfflinePacksPopup/Window/Keep'), undefined, 'no button once all is kept');
    assert.match(textOf(dump, 'OfflinePacksPopup/Window/Size'), /^Every pack is on this device \(\d+\.\d MB\)$/);
    await game.wait(0.3);
    await game.screenshot('offline-phone-kept');
    await game.tap('OfflinePacksPopup/Window/Close');
    await game.until((d) => ui(d).popupsCount === 0, 'the popup closed', 3000);

    await game.context.setOffline(true);
    await game.page.reload();
    await game.firstFrame();
    await game.page.waitForFunction(() => window.lwPage.pending === 0, null, { timeout: 10000 });
    dump = await toPackMenu(game);
    await game.wait(0.5);
    dump = await game.dump();
    assert.deepEqual(packsOf(dump).filter((p) => cloudShown(dump, p)), [], 'every pack is kept: no cloud');
    await playPack(game, 'vehicles');
    noErrors(game);
  } finally {
    await game.context.setOffline(false);
    await game.close();
  }
});

test('offline, the pack grid and its cloud marks on the phone', async () => {
  const game = await GamePage.open(env, { device: devices.phone, query: '?lang=en' });
  try {
    await firstStart(game);
    await workerControls(game);
    await game.screenshot('offline-phone-main-menu');
    await game.context.setOffline(true);
    await toPackMenu(game);
    await game.until((d) => cloudShown(d, 'animals'), 'the clouds', 3000);
    await game.wait(1.5);
    await game.screenshot('offline-phone-pack-grid');
    await game.tap('PackMenu/Grid/Packs/animals');
    await game.until((d) => ui(d).popups?.includes('OfflinePopup'), 'the offline card', 1000);
    await game.wait(0.8);
    await game.screenshot('offline-phone-card');
  } finally {
    await game.context.setOffline(false);
    await game.close();
  }
});

// [SECTION] installing ------------------------------------------------------------------------
// What the browser reads to offer "Install" (or "Add to Home Screen"): the
// manifest, its icons and the worker that answers the page.
test('the page can be installed as a full-screen landscape game with its icons', async () => {
  // A browser profile of its own: the tests' other contexts are private
  // windows, which never install anything.
  const require = createRequire(path.join(process.env.LW_WEB_NODE, 'package.json'));
  const { chromium } = require('playwright-core');
  const profile = mkdtempSync(path.join(tmpdir(), 'lw-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
    ...devices.phone,
    hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(env.url + '?lang=en');
    await page.waitForFunction(() => window.lwPage.firstFrameAt !== null && window.lwOffline.worker === 'controlling', null, {
      timeout: 60000,
    });
    const cdp = await context.newCDPSession(page);
    const read = await cdp.send('Page.getAppManifest');
    assert.deepEqual(read.errors, [], 'the manifest reads without errors');
    const app = JSON.parse(read.data);
    assert.deepEqual([app.display, app.orientation, app.start_url], ['fullscreen', 'landscape', './']);
    assert.ok(app.theme_color && app.background_color);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'nothing stands in the way of installing');
    const pixels = app.icons.filter((i) => i.type === 'image/png');
    assert.deepEqual(pixels.map((i) => `${i.sizes} ${i.purpose}`).sort(),
      ['192x192 any', '512x512 any', '512x512 maskable'], 'the usual sizes, and one for shaped home screens');
    for (const icon of pixels) {
      const side = await page.evaluate(async (src) => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        return `${bitmap.width}x${bitmap.height}`;
      }, icon.src);
      assert.equal(side, icon.sizes, icon.src);
    }
    await cdp.detach();
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

// [SECTION] a new build -----------------------------------------------------------------------
// The same address serves one build, then another: the page and its worker
// become the new build's, its cache replaces the old one, and the store
// files with the same name and version come along.
test('a new build\'s files replace the old cache, and the kept store files of the same version stay kept', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'lw-builds-'));
  const served = path.join(folder, 'site');
  cpSync(site, served, { recursive: true });
  const server = await startServer(served, { host: '127.0.0.1', port: 0 });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await env.browser.newContext({ ...devices.laptop, hasTouch: true });
  const caches = (page) =>
    page.evaluate(async () => {
      const out = {};
      for (const name of await caches.keys())
        out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search);
      return out;
    });
  try {
    const page = await context.newPage();
    await page.goto(url + '?lang=en');
    await page.waitForFunction(() => window.lwPage.firstFrameAt !== null && window.lwOffline.worker === 'controlling', null, {
      timeout: 60000,
    });
    await page.waitForFunction(() => window.lwOffline.kept > 0, null, { timeout: 10000 });
    const first = await page.evaluate(() => window.lwOffline.build);
    const before = await caches(page);
    assert.deepEqual(Object.keys(before), [`littlewords-${first}`]);
    const keptBefore = before[`littlewords-${first}`].filter((f) => f.startsWith('/store/'));

    // The second build: the same store and game, another page script.
    const shell = path.join(folder, 'shell');
    cpSync(path.join(repo, 'web', 'shell'), shell, { recursive: true });
    appendFileSync(path.join(shell, 'shell.js'), '// the next build\n');
    execFileSync('python3', [
      path.join(repo, 'web', 'pack-site'), '--resources', process.env.LW_RESOURCES_DIR, '--game',
      path.join(site, '..', 'littlewords'), '--shell', shell, '--out', served, '--icon', path.join(repo, 'desktop', 'icon.svg'),
    ]);
    await page.reload();
    await page.waitForFunction(() => window.lwPage.firstFrameAt !== null, null, { timeout: 60000 });
    const second = await page.evaluate(() => window.lwOffline.build);
    assert.notEqual(second, first, 'the page is the new build\'s');
    let now = await caches(page);
    for (const end = Date.now() + 60000; Object.keys(now).join() !== `littlewords-${second}`; now = await caches(page)) {
      assert.ok(Date.now() < end, `caches a minute after the new build: ${Object.keys(now).join(' ')}`);
      await page.waitForTimeout(200);
    }
    const after = now[`littlewords-${second}`];
    const shellOf = async (p) => p.evaluate(() => [...document.scripts].map((s) => s.src).find((s) => /shell-/.test(s)));
    const newShell = new URL(await shellOf(page)).pathname;
    assert.ok(after.includes(newShell), 'the new page script is kept');
    assert.equal(after.filter((f) => /^\/shell-/.test(f)).length, 1, `one page script: ${after.filter((f) => /shell-/.test(f))}`);
    for (const file of keptBefore) assert.ok(after.includes(file), `${file} stays kept`);

    // And the new build is what starts without the network.
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.lwPage.firstFrameAt !== null || window.lwPage.trouble, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.lwPage.trouble), null);
    assert.equal(await page.evaluate(() => window.lwOffline.build), second);
  } finally {
    await context.close();
    await new Promise((r) => server.close(r));
    rmSync(folder, { recursive: true, force: true });
  }
});
