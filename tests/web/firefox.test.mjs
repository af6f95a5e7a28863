// The web build in Debian's firefox-esr, in a real window under Xvfb (software
// OpenGL), served by the plain static server: the game starts, a child plays
// from the first start to the main menu, into a game and back, and each screen
// looks as it does in chromium (the browser tests' other browser) at the same
// moment of the same play. Run by CTest with the other browser tests; by hand:
//   LW_WEB_SITE=build/web/site LW_WEB_NODE=build/web-node node tests/web/firefox.test.mjs
// LW_FIREFOX names another Firefox program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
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

// The page's errors in the browser's output: its console's (quoted, unlike
// the browser's own) and anything its scripts threw.
const troubleIn = (output) =>
  output
    .join('')
    .split('\n')
    .filter((l) => /^console\.error: "/.test(l) || /^JavaScript error: http:\/\/127\.0\.0\.1/.test(l));

// Two screenshots of one screen, one from each browser: the same picture but
// for what moved on its own between the two moments (the wind in a balloon,
// a toy's float), which shifts a few percent of the pixels at most; a
// picture drawn wrong (not at all, at another scale, in other colours,
// missing pictures or text) differs in far more.
function sameScreen(name, firefoxPng, chromiumPng, { share = 0.03, mean = 4 } = {}) {
  const a = decodePng(firefoxPng);
  const b = decodePng(chromiumPng);
  const d = difference(a, b);
  mkdirSync(path.join(shots, 'firefox'), { recursive: true });
  writeFileSync(path.join(shots, 'firefox', `${name}-firefox.png`), firefoxPng);
  writeFileSync(path.join(shots, 'firefox', `${name}-chromium.png`), chromiumPng);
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

// The same play in both browsers, step by step: each step is done in
// firefox, then in chromium, and the screens are compared where a step says.
test('firefox plays from the first start to the main menu, into a game and back, as chromium does', async (t) => {
  const device = devices.tablet;
  const { width, height } = device.viewport;
  const fx = await Firefox.launch({ width, height, ratio: device.deviceScaleFactor });
  const chromium = await GamePage.open(env, { device, query: '?lang=en&seed=11' });
  const firefox = new FirefoxGame(fx);
  try {
    await t.test('the game starts: the first frame, then the language popup', async () => {
      await firefox.open(`${env.url}?lang=en&seed=11`);
      await chromium.firstFrame();
      const opened = (d) => ui(d).popups?.includes('LanguagePopup') && ui(d).dimLevel === 1;
      const dump = await firefox.until(opened, 'the language popup', 30000);
      assert.equal(ui(dump).currentScreen, 'MainMenu');
      assert.deepEqual([dump.screen.width, dump.screen.height], [width, height]);
      assert.deepEqual(troubleIn(fx.output), [], 'no error in the page');
      await chromium.until(opened, 'the language popup');
    });

    await t.test('a tap chooses a language; the main menu looks the same', async () => {
      await firefox.wait(0.6);
      await chromium.wait(0.6);
      await firefox.tap('LanguagePopup/Window/Languages/en');
      await chromium.tap('LanguagePopup/Window/Languages/en');
      const menu = (d) => ui(d).popupsCount === 0 && ui(d).dimLevel === 0 && d.services.menu?.toysShown === true;
      const dump = await firefox.until(menu, 'the main menu', 15000);
      assert.equal(dump.services.core.learningLanguage, 'en');
      await chromium.until(menu, 'the main menu');
      await firefox.wait(2); // the toys rise into place
      await chromium.wait(2);
      sameScreen('main-menu', await fx.screenshot(), await chromium.page.screenshot());
    });

    await t.test('a mode slides to the pack grid, which looks the same', async () => {
      await firefox.tap('MainMenu/Buttons/Spelling');
      await chromium.tap('MainMenu/Buttons/Spelling');
      await firefox.until(settled('PackMenu'), 'the pack grid', 15000);
      await chromium.until(settled('PackMenu'), 'the pack grid');
      await firefox.wait(1);
      await chromium.wait(1);
      sameScreen('pack-grid', await fx.screenshot(), await chromium.page.screenshot());
    });

    await t.test('a pack opens its letter-match game, which looks the same', async () => {
      await firefox.tap('PackMenu/Grid/Packs/animals');
      await chromium.tap('PackMenu/Grid/Packs/animals');
      const dump = await firefox.until(settled('GameMatch'), 'the letter-match game', 40000);
      assert.equal(dump.services.game.selectedPacks, 'animals');
      const s = await firefox.state();
      assert.deepEqual(s.failed, [], 'every picture and word came');
      await chromium.until(settled('GameMatch'), 'the letter-match game', 40000);
      await firefox.wait(1.5);
      await chromium.wait(1.5);
      sameScreen('letter-match', await fx.screenshot(), await chromium.page.screenshot());
    });

    await t.test('the back key leads back to the pack grid and the main menu', async () => {
      await fx.key('\uE00C'); // Escape
      await firefox.until(settled('PackMenu'), 'back to the pack grid', 20000);
      await fx.key('\uE00C');
      const dump = await firefox.until(settled('MainMenu'), 'back to the main menu', 15000);
      assert.equal(dump.services.core.learningLanguage, 'en');
      assert.deepEqual(troubleIn(fx.output), [], 'no error in the page');
    });
  } finally {
    await chromium.close();
    await fx.close();
  }
});
