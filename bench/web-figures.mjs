// Figures of the web build in headless chromium on this machine:
//   - the .wasm's size, gzipped (as the site serves it)
//   - bytes fetched from navigation to the first frame (what came over the
//     wire: gzipped where the server sent gzip)
//   - time from navigation to the first frame, cold (an empty cache) and warm
//     (the same browser again), each the median of N runs
//
//   ./run --web --no-serve && node bench/web-figures.mjs [--runs N] [--json FILE]
//
// Uses the site in build/web/site, the browser driver web/setup installed and
// Debian's chromium; serves the site on the loopback address.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../web/serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const runs = Number(option('--runs', 5));
const jsonFile = option('--json', null);
const site = option('--site', path.join(repo, 'build/web/site'));

const require = createRequire(path.join(repo, 'build/web-node/package.json'));
const { chromium } = require('playwright-core');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// One page load: ms to the first frame and the bytes that came before it.
async function load(context, url) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const bytes = new Map();
  let firstFrame = false;
  cdp.on('Network.loadingFinished', (e) => {
    if (!firstFrame) bytes.set(e.requestId, e.encodedDataLength);
  });
  cdp.on('Network.dataReceived', (e) => {
    if (!firstFrame) bytes.set(e.requestId + ':partial', (bytes.get(e.requestId + ':partial') || 0) + e.encodedDataLength);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.lwPage.firstFrameAt !== null || window.lwPage.trouble, null, { timeout: 120000 });
  firstFrame = true;
  const state = await page.evaluate(() => window.lwPage);
  if (state.trouble) throw new Error(state.trouble);
  // Finished requests count their whole transfer; unfinished ones what had come.
  let total = 0;
  for (const [id, n] of bytes) if (!id.endsWith(':partial') || !bytes.has(id.slice(0, -8))) total += n;
  await cdp.detach();
  await page.close();
  return { ms: state.firstFrameAt, bytes: total, marks: state.marks };
}

const server = await startServer(site, { port: 0 });
const url = `http://127.0.0.1:${server.address().port}/?lang=en`;
const browser = await chromium.launch({
  executablePath: process.env.LW_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
});
const viewport = { viewport: { width: 1280, height: 720 } };
try {
  const cold = [];
  const warm = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext(viewport); // a fresh, empty cache
    cold.push(await load(context, url));
    warm.push(await load(context, url)); // the same cache, filled
    await context.close();
  }
  const wasm = readdirSync(site).find((f) => /^littlewords-[0-9a-f]+\.wasm$/.test(f));
  const sizeOf = (f) => statSync(path.join(site, f)).size;
  const figures = {
    wasmBytes: sizeOf(wasm),
    wasmGzipBytes: sizeOf(wasm + '.gz'),
    bytesBeforeFirstFrameCold: median(cold.map((r) => r.bytes)),
    msToFirstFrameCold: median(cold.map((r) => r.ms)),
    msToFirstFrameWarm: median(warm.map((r) => r.ms)),
    bytesBeforeFirstFrameWarm: median(warm.map((r) => r.bytes)),
    runs,
  };
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  console.log(`wasm                          ${mb(figures.wasmBytes)}, ${mb(figures.wasmGzipBytes)} gzipped (goal <= 1.5 MB)`);
  console.log(`bytes before the first frame  ${mb(figures.bytesBeforeFirstFrameCold)} cold (goal <= 4 MB), ${mb(figures.bytesBeforeFirstFrameWarm)} warm`);
  console.log(`navigation to first frame     ${Math.round(figures.msToFirstFrameCold)} ms cold, ${Math.round(figures.msToFirstFrameWarm)} ms warm (medians of ${runs})`);
  console.log(`  cold runs: ${cold.map((r) => Math.round(r.ms)).join(', ')} ms; warm runs: ${warm.map((r) => Math.round(r.ms)).join(', ')} ms`);
  const marks = (runsOf) => {
    const names = Object.keys(runsOf[0].marks);
    return names.map((n) => `${n} ${Math.round(median(runsOf.map((r) => r.marks[n] ?? NaN)))}`).join(', ');
  };
  console.log(`  cold, ms after navigation: ${marks(cold)}`);
  console.log(`  warm, ms after navigation: ${marks(warm)}`);
  if (jsonFile) writeFileSync(jsonFile, JSON.stringify(figures, null, 2) + '\n');
} finally {
  await browser.close();
  server.close();
}
