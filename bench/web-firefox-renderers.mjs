// The two ways the game can draw in Firefox where WebGL rasterises in
// software (Debian's firefox-esr under Xvfb, Mesa's llvmpipe): WebGL, and
// SDL's software renderer whose frames the page copies into a 2D canvas.
// For each, on the main menu while its toys float (a tablet, 1024x768 at
// device pixel ratio 2, unless --size and --ratio say otherwise), and on
// the pack grid while the wind lifts its balloons:
//   - frames a second the page got
//   - the median and 95th percentile of the page's animation-frame callback
//     (the game's frame, as long as the main thread is held)
//   - the CPU the whole browser used (all its processes), in % of one core
//
//   ./run --web --no-serve && node bench/web-firefox-renderers.mjs [--seconds N] [--json FILE]
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../web/serve.mjs';
import { Firefox, FirefoxGame } from '../tests/web/firefox.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const seconds = Number(option('--seconds', 10));
const [width, height] = option('--size', '1024x768').split('x').map(Number);
const ratio = Number(option('--ratio', 2));
const jsonFile = option('--json', null);
const site = option('--site', path.join(repo, 'build/web/site'));

// CPU seconds of a process and all its descendants.
function cpuOf(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
    } catch {}
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0)
      if (p === root) {
        total += t;
        break;
      }
  }
  return total / 100; // USER_HZ
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};

// The page's frames for `seconds`: each animation-frame callback timed, and
// the browser's CPU.
async function sample(fx) {
  await fx.script(`
    const page = (window.lwBench = { calls: [], frames: [] });
    if (!window.lwBenchRaf) {
      const raf = (window.lwBenchRaf = window.requestAnimationFrame.bind(window));
      window.requestAnimationFrame = (f) => raf((t) => {
        const start = performance.now();
        window.lwBench.frames.push(start);
        f(t);
        window.lwBench.calls.push(performance.now() - start);
      });
    }`);
  const cpu0 = cpuOf(fx.browser.pid);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const cpu1 = cpuOf(fx.browser.pid);
  const wall = (Date.now() - t0) / 1000;
  const { calls, frames } = await fx.script('return window.lwBench');
  return {
    fps: +(frames.length / wall).toFixed(1),
    callMedianMs: +quantile(calls, 0.5).toFixed(2),
    callP95Ms: +quantile(calls, 0.95).toFixed(2),
    cpuPercent: Math.round((100 * (cpu1 - cpu0)) / wall),
  };
}

async function measure(url, renderer) {
  const fx = await Firefox.launch({ width, height, ratio });
  try {
    const game = new FirefoxGame(fx);
    await game.open(`${url}?lang=en&seed=3&renderer=${renderer}`);
    await game.until((d) => d.services.ui.popups?.includes('LanguagePopup') && d.services.ui.dimLevel === 1, 'the popup', 30000);
    await game.wait(0.8);
    await game.tap('LanguagePopup/Window/Languages/en', { type: 'mouse' });
    await game.until((d) => d.services.ui.popupsCount === 0 && d.services.menu?.toysShown, 'the menu', 30000);
    await game.wait(2);
    const driver = (await fx.script('return Module.SDL2 && Module.SDL2.ctx ? "2d" : "webgl"')) || '';
    const menu = await sample(fx);
    await game.tap('MainMenu/Buttons/Spelling', { type: 'mouse' });
    await game.until((d) => d.services.ui.currentScreen === 'PackMenu' && !d.services.ui.transitioning, 'the pack grid', 30000);
    await game.wait(2);
    const grid = await sample(fx);
    const log = fx.output.join('');
    return { renderer, driver, chose: /OpenGL rasterises in software/.test(log) ? 'software' : '', menu, grid };
  } finally {
    await fx.close();
  }
}

const server = await startServer(site, { host: '127.0.0.1', port: 0 });
const url = `http://127.0.0.1:${server.address().port}/`;
const figures = { size: `${width}x${height}`, ratio, seconds, runs: [] };
try {
  for (const renderer of ['accelerated', 'software']) {
    const run = await measure(url, renderer);
    figures.runs.push(run);
    for (const scene of ['menu', 'grid']) {
      const f = run[scene];
      console.log(
        `${renderer.padEnd(12)} ${scene.padEnd(5)} ${String(f.fps).padStart(5)} frames/s, frame callback median ` +
          `${f.callMedianMs} ms, 95% ${f.callP95Ms} ms, browser CPU ${f.cpuPercent}% of a core`,
      );
    }
  }
} finally {
  await new Promise((r) => server.close(r));
}
if (jsonFile) writeFileSync(jsonFile, JSON.stringify(figures, null, 2) + '\n');
