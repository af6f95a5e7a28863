// Figures of the web page at rest, in headless chromium on this machine: the
// CPU time (% of one core) of the browser's renderer process and of its GPU
// process, the main thread's busy time, and the game's steps and drawings a
// second, over a time left alone on each screen a phone rests on at a first
// start (the language popup, the main menu, the pack menu), on the phone
// profile (844x390 at device pixel ratio 3, touch), the median of N runs.
// Where music plays, the renderer's figure is given again with the sound
// held (the mix and the browser's audio thread are the rest).
//
//   ./run --web --no-serve && node bench/web-idle.mjs [--runs N] [--seconds S] [--json FILE]
//
// Uses the site in build/web/site (--site DIR), the browser driver web/setup
// installed and Debian's chromium; serves the site on the loopback address.
// Each run has a browser of its own, holding only the game's page.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const runs = Number(option('--runs', 3));
const seconds = Number(option('--seconds', 10));
const jsonFile = option('--json', null);
process.env.LW_WEB_SITE = option('--site', process.env.LW_WEB_SITE || path.join(repo, 'build/web/site'));
process.env.LW_WEB_NODE ||= path.join(repo, 'build/web-node');
const { GamePage, devices, idleFigures, missingPieces, openBrowser, restOnEachScreen } = await import(
  '../tests/web/support.mjs'
);

const missing = missingPieces();
if (missing) {
  console.error(`web-idle: ${missing}`);
  process.exit(2);
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null).sort((a, b) => a - b);
  if (!s.length) return null;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const byScreen = {};
for (let i = 0; i < runs; i++) {
  const env = await openBrowser();
  try {
    // WebGL, as a phone's GPU draws the page (headless chromium's WebGL is
    // software, which the page would otherwise leave for the 2D canvas).
    const game = await GamePage.open(env, { device: devices.phone, query: '?lang=en&renderer=accelerated' });
    await restOnEachScreen(game, async (screen) => {
      const f = await idleFigures(env.browser, game.page, seconds);
      // The music's share: the same screen again with the sound held.
      const audio = () => game.page.evaluate(() => Module.SDL2.audioContext.state);
      if ((await audio()) === 'running') {
        await game.page.evaluate(() => Module.SDL2.audioContext.suspend());
        f.rendererSoundHeld = (await idleFigures(env.browser, game.page, seconds / 2)).renderer;
        await game.page.evaluate(() => Module.SDL2.audioContext.resume());
      } else {
        f.rendererSoundHeld = f.renderer;
      }
      (byScreen[screen] ||= []).push(f);
    });
    await game.close();
  } finally {
    await env.close();
  }
}

const goals = { 'language popup': 1, 'main menu': 3, 'pack menu': 5 };
const figures = {};
console.log(`idle CPU, % of one core, ${seconds} s on each screen, phone 844x390 at 3x (medians of ${runs})`);
console.log('screen           renderer   goal   sound held   GPU process   main thread   steps/s   draws/s');
for (const [screen, list] of Object.entries(byScreen)) {
  const f = {};
  for (const key of Object.keys(list[0])) f[key] = median(list.map((r) => r[key]));
  f.rendererRuns = list.map((r) => r.renderer);
  figures[screen] = f;
  const col = (v, w) => String(v ?? '-').padStart(w);
  console.log(
    `${screen.padEnd(15)}${col(f.renderer, 10)}${col('<= ' + goals[screen], 7)}${col(f.rendererSoundHeld, 13)}` +
      `${col(f.gpu, 14)}${col(f.mainThread, 14)}` +
      `${col(f.stepsPerSecond, 10)}${col(f.drawsPerSecond, 10)}`,
  );
  console.log(`  renderer, each run: ${f.rendererRuns.join(', ')}`);
}
if (jsonFile) writeFileSync(jsonFile, JSON.stringify({ seconds, runs, figures }, null, 2) + '\n');
