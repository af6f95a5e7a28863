// Figures of the web build in headless chromium on this machine, in one table:
//   - the .wasm's size, plain and gzipped
//   - bytes fetched from navigation to the first frame (what came over the
//     wire), from a server that sends gzip twins and from a plain static
//     server that sends every file as it is
//   - time from navigation to the first frame, cold (an empty cache), in the
//     throttled profile (10 Mbit/s down, 40 ms latency, the CPU slowed 4x, as
//     DevTools throttles), from both servers; and unthrottled, cold and warm
//     (the same browser again)
//   each the median of N runs.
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

// The throttled profile.
const throttled = { latency: 40, downloadThroughput: (10e6 / 8), uploadThroughput: (5e6 / 8), cpu: 4 };

// One page load: ms to the first frame and the bytes that came before it.
async function load(context, url, profile = null) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (profile) {
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: profile.latency,
      downloadThroughput: profile.downloadThroughput,
      uploadThroughput: profile.uploadThroughput,
    });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile.cpu });
  }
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

const servers = { gzip: await startServer(site, { port: 0 }), plain: await startServer(site, { port: 0, gzip: false }) };
const urlOf = (server) => `http://127.0.0.1:${server.address().port}/?lang=en`;
const browser = await chromium.launch({
  executablePath: process.env.LW_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
});
const viewport = { viewport: { width: 1280, height: 720 } };
// N cold loads (a fresh, empty cache each), and after each a warm one when asked.
async function series(url, profile, withWarm = false) {
  const cold = [];
  const warm = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext(viewport);
    cold.push(await load(context, url, profile));
    if (withWarm) warm.push(await load(context, url, profile));
    await context.close();
  }
  return { cold, warm };
}
try {
  const fast = await series(urlOf(servers.gzip), null, true);
  const fastPlain = await series(urlOf(servers.plain), null);
  const slow = await series(urlOf(servers.gzip), throttled);
  const slowPlain = await series(urlOf(servers.plain), throttled);
  const wasm = readdirSync(site).find((f) => /^littlewords-[0-9a-f]+\.wasm$/.test(f));
  const sizeOf = (f) => statSync(path.join(site, f)).size;
  const med = (list, key) => median(list.map((r) => r[key]));
  const figures = {
    wasmBytes: sizeOf(wasm),
    wasmGzipBytes: sizeOf(wasm + 'z'),
    bytesBeforeFirstFrameGzip: med(fast.cold, 'bytes'),
    bytesBeforeFirstFramePlain: med(fastPlain.cold, 'bytes'),
    msToFirstFrameThrottledGzip: med(slow.cold, 'ms'),
    msToFirstFrameThrottledPlain: med(slowPlain.cold, 'ms'),
    msToFirstFrameCold: med(fast.cold, 'ms'),
    msToFirstFrameWarm: med(fast.warm, 'ms'),
    bytesBeforeFirstFrameWarm: med(fast.warm, 'bytes'),
    runs,
  };
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  const s = (n) => (n / 1000).toFixed(2) + ' s';
  const rows = [
    ['wasm', `${mb(figures.wasmBytes)} plain, ${mb(figures.wasmGzipBytes)} gzipped`, '<= 1.2 MB gzipped'],
    ['bytes before the first frame, gzip server', mb(figures.bytesBeforeFirstFrameGzip), '<= 1.8 MB'],
    ['bytes before the first frame, plain server', mb(figures.bytesBeforeFirstFramePlain), '<= 1.8 MB'],
    ['first frame, throttled, gzip server', s(figures.msToFirstFrameThrottledGzip), '<= 2.0 s'],
    ['first frame, throttled, plain server', s(figures.msToFirstFrameThrottledPlain), '<= 2.0 s'],
    ['first frame, unthrottled, cold / warm', `${s(figures.msToFirstFrameCold)} / ${s(figures.msToFirstFrameWarm)}`, ''],
    ['bytes before the first frame, warm', mb(figures.bytesBeforeFirstFrameWarm), ''],
  ];
  const width = Math.max(...rows.map((r) => r[0].length));
  const valueWidth = Math.max(...rows.map((r) => r[1].length));
  console.log(`Little Words on the web: medians of ${runs} runs (throttled: 10 Mbit/s, 40 ms, CPU 4x)`);
  for (const [what, value, goal] of rows)
    console.log(`  ${what.padEnd(width)}  ${value.padEnd(valueWidth)}  ${goal ? 'goal ' + goal : ''}`.trimEnd());
  const marks = (runsOf) => {
    const names = Object.keys(runsOf[0].marks);
    return names.map((n) => `${n} ${Math.round(median(runsOf.map((r) => r.marks[n] ?? NaN)))}`).join(', ');
  };
  console.log(`  throttled, gzip server, ms after navigation: ${marks(slow.cold)}`);
  console.log(`  throttled, plain server, ms after navigation: ${marks(slowPlain.cold)}`);
  if (jsonFile) writeFileSync(jsonFile, JSON.stringify(figures, null, 2) + '\n');
} finally {
  await browser.close();
  for (const server of Object.values(servers)) server.close();
}
