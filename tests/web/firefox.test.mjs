// The web build in Debian's firefox-esr, in a real window under Xvfb (software
// OpenGL), served by the plain static server: the game starts, a child plays
// from the first start to the main menu, into a game and back, and each screen
// looks as it does in chromium (the browser tests' other browser) at the same
// moment of the same play. Run by CTest with the other browser tests; by hand:
//   LW_WEB_SITE=build/web/site LW_WEB_NODE=build/web-node node tests/web/firefox.test.mjs
// LW_FIREFOX names another Firefox program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { GamePage, devices, missingPieces, openBrowser, shots } from './support.mjs';
import { Firefox, FirefoxGame, firefoxPath } from './firefox.mjs';
import { decodePng, difference, encodePng } from './png.mjs';

const missing = missingPieces() || (firefoxPath() ? null : 'no firefox-esr (tools/debian-packages-web lists it; web/setup installs it)');
if (missing) {
  console.log(`firefox tests skipped: ${missing}`);
  process.exit(77); // CTest's "skipped"
}

let env;
before(async () => {
  env = await openBrowser();
});
after(async () => {
  await env.close();
});

const ui = (dump) => dump.services.ui;
const settled = (screen) => (d) => ui(d).currentScreen === screen && !ui(d).transitioning && !ui(d).loadGamePopup;

// Two screenshots of one screen, one from each browser: the same picture but
// for what moved on its own between the two moments (the wind in a balloon,
// a toy's float), which shifts a few percent of the pixels at most; a
// picture drawn wrong (not at all, at another scale, in other colours,
// missing pictures or text) differs in far more.
function sameScreen(name, firefoxPng, otherPng, { share = 0.03, mean = 4, other = 'chromium' } = {}) {
  const a = decodePng(firefoxPng);
  const b = decodePng(otherPng);
  const d = difference(a, b);
  mkdirSync(path.join(shots, 'firefox'), { recursive: true });
  writeFileSync(path.join(shots, 'firefox', `${name}-firefox.png`), firefoxPng);
  writeFileSync(path.join(shots, 'firefox', `${name}-${other}.png`), otherPng);
  if (d.share > share || d.mean > mean) {
    const rgba = new Uint8Array(a.rgba.length);
    for (let i = 0; i < rgba.length; i += 4) {
      const most = Math.max(...[0, 1, 2].map((c) => Math.abs(a.rgba[i + c] - b.rgba[i + c])));
      rgba.set([most, most > 48 ? 0 : most, 0, 255], i);
    }
    writeFileSync(path.join(shots, 'firefox', `${name}-difference.png`), encodePng({ width: a.width, height: a.height, rgba }));
  }
  assert.ok(
    d.share <= share && d.mean <= mean,
    `${name}: ${(100 * d.share).toFixed(2)}% of the pixels differ, by ${d.mean.toFixed(2)} on average ` +
      `(at most ${100 * share}% and ${mean}); see ${path.join(shots, 'firefox')}`,
  );
  return d;
}

// The parts of a screen that neither time nor chance changes (the packs'
// pictures, a game's buttons: the paper's stains drift, balloons lift in the
// wind, a game deals its own words), compared part by part: [x, y, w, h]
// boxes of device pixels, each cut to its middle (a part's rounded corners
// show what is behind it).
function sameParts(name, firefoxPng, otherPng, boxes, { share = 0.03, mean = 4, other = 'chromium' } = {}) {
  const a = decodePng(firefoxPng);
  const b = decodePng(otherPng);
  assert.ok(boxes.length > 0, `${name}: parts to compare`);
  for (const { part, box: [x, y, w, h] } of boxes) {
    const d = difference(a, b, { box: [x + 0.15 * w, y + 0.15 * h, 0.7 * w, 0.7 * h].map(Math.round) });
    if (d.share > share || d.mean > mean) sameScreen(`${name}-${part}`, firefoxPng, otherPng, { other, share: 1, mean: 255 });
    assert.ok(
      d.share <= share && d.mean <= mean,
      `${name}, ${part}: ${(100 * d.share).toFixed(2)}% of its pixels differ from ${other}'s, by ${d.mean.toFixed(2)} on average`,
    );
  }
}

// Boxes in device pixels of the active objects whose path matches `pattern`,
// from a dump (window units).
const boxesOf = (dump, pattern, ratio) =>
  dump.objects
    .filter((o) => o.activeInHierarchy && pattern.test(o.path))
    .map((o) => ({ part: o.path.split('/').slice(-3).join('/'), box: o.screenRect.map((v) => v * ratio) }));

// The pack grid as the desktop build draws it headless at the same size in
// pixels (its own software renderer, in no browser), or null without it.
function desktopPackGrid(width, height) {
  if (!process.env.LW_GAME_BINARY) return null;
  const out = mkdtempSync(path.join(tmpdir(), 'lw-firefox-desktop-'));
  try {
    const script = path.join(out, 'grid.script');
    writeFileSync(
      script,
      'frames 2\nwait 0.8\ntap LanguagePopup/Window/Languages/en\nwait 1.2\ntap MainMenu/Buttons/Spelling\nwait 3\nscreenshot grid.png\nquit\n',
    );
    execFileSync(
      process.env.LW_GAME_BINARY,
      ['--headless', '--size', `${width}x${height}`, '--seed', '11', '--lang', 'en', '--resources',
        process.env.LW_RESOURCES_DIR, '--data-dir', path.join(out, 'data'), '--script', script, '--screenshot-dir', out],
      { stdio: 'pipe' },
    );
    return readFileSync(path.join(out, 'grid.png'));
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// The same play in both browsers at once, step by step (each step in both
// side by side, so both games are as far along when their screens are
// compared).
test('firefox plays from the first start to the main menu, into a game and back, as chromium does', async (t) => {
  const device = devices.tablet;
  const { width, height } = device.viewport;
  const ratio = device.deviceScaleFactor;
  const fx = await Firefox.launch({ width, height, ratio });
  const firefox = new FirefoxGame(fx);
  let chromium = null;
  const both = (step) => Promise.all([step(firefox), step(chromium)]);
  const screens = () => Promise.all([fx.screenshot(), chromium.page.screenshot()]);
  // Each step goes on from where the one before left the game: after a
  // failed one the rest are skipped.
  let failed = null;
  const step = (name, body) =>
    t.test(name, { skip: failed && `'${failed}' failed` }, async () => {
      try {
        await body();
      } catch (e) {
        failed = name;
        throw e;
      }
    });
  try {
    await step('the game starts: the first frame, then the language popup', async () => {
      const query = '?lang=en&seed=11';
      [, chromium] = await Promise.all([firefox.open(env.url + query), GamePage.open(env, { device, query })]);
      await chromium.firstFrame();
      const opened = (d) => ui(d).popups?.includes('LanguagePopup') && ui(d).dimLevel === 1;
      const [dump] = await both((g) => g.until(opened, 'the language popup', 30000));
      assert.equal(ui(dump).currentScreen, 'MainMenu');
      assert.deepEqual([dump.screen.width, dump.screen.height], [width, height]);
      assert.deepEqual(fx.pageErrors(), [], 'no error in the page');
    });

    await step('a tap chooses a language; the main menu looks the same', async () => {
      await both((g) => g.wait(0.6));
      await both((g) => g.tap('LanguagePopup/Window/Languages/en'));
      const menu = (d) => ui(d).popupsCount === 0 && ui(d).dimLevel === 0 && d.services.menu?.toysShown === true;
      const [dump] = await both((g) => g.until(menu, 'the main menu', 15000));
      assert.equal(dump.services.core.learningLanguage, 'en');
      await both((g) => g.wait(2)); // the toys rise into place
      sameScreen('main-menu', ...(await screens()));
    });

    await step('a mode slides to the pack grid, which looks the same', async () => {
      await both((g) => g.tap('MainMenu/Buttons/Spelling'));
      await both((g) => g.until(settled('PackMenu'), 'the pack grid', 15000));
      await both((g) => g.wait(1));
      const [shot, other] = await screens();
      const pictures = boxesOf(await firefox.dump(), /\/Packs\/[^/]+\/Pack\/Picture$/, ratio);
      assert.ok(pictures.length >= 10, `${pictures.length} pack pictures`);
      sameParts('pack-grid', shot, other, pictures);
      // Both browsers could draw it wrong alike (at the wrong size, say):
      // the desktop's picture of the same screen says how it looks.
      const desktop = desktopPackGrid(width * ratio, height * ratio);
      if (desktop) sameParts('pack-grid', shot, desktop, pictures, { other: 'desktop' });
    });

    await step('a pack opens its letter-match game, which looks the same', async () => {
      await both((g) => g.tap('PackMenu/Grid/Packs/animals'));
      const [dump] = await both((g) => g.until(settled('GameMatch'), 'the letter-match game', 40000));
      assert.equal(dump.services.game.selectedPacks, 'animals');
      assert.deepEqual((await firefox.state()).failed, [], 'every picture and word came');
      await both((g) => g.wait(1.5));
      const [shot, other] = await screens();
      const buttons = boxesOf(await firefox.dump(), /\/GameMatch\/(Controls\/[^/]+|Home)\/Icon$/, ratio);
      assert.ok(buttons.length >= 4, `${buttons.length} buttons`);
      sameParts('letter-match', shot, other, buttons);
    });

    await step('the back key leads back to the pack grid and the main menu', async () => {
      await fx.key('\uE00C'); // Escape
      await firefox.until(settled('PackMenu'), 'back to the pack grid', 20000);
      await fx.key('\uE00C');
      const dump = await firefox.until(settled('MainMenu'), 'back to the main menu', 15000);
      assert.equal(dump.services.core.learningLanguage, 'en');
      assert.deepEqual(fx.pageErrors(), [], 'no error in the page');
    });
  } finally {
    if (chromium) await chromium.close();
    await fx.close();
  }
});
