// web/serve.mjs on a small folder: types, gzip twins for browsers that take
// them, caching by name, revalidation, and nothing outside the folder.
// Run by CTest; by hand: node tests/web/serve.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { startServer } from '../../web/serve.mjs';

let root;
let server;
let port;
before(async () => {
  const top = mkdtempSync(path.join(tmpdir(), 'lw-serve-'));
  root = path.join(top, 'site');
  mkdirSync(path.join(root, 'store/ThemePacks'), { recursive: true });
  writeFileSync(path.join(top, 'secret.txt'), 'outside the site');
  writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>x</title>');
  const wasm = Buffer.alloc(4000, 1);
  writeFileSync(path.join(root, 'littlewords-0123456789ab.wasm'), wasm);
  writeFileSync(path.join(root, 'littlewords-0123456789ab.wasm.gz'), gzipSync(wasm));
  writeFileSync(path.join(root, 'store/ThemePacks/packs.xml'), '<packs/>');
  server = await startServer(root, { host: '127.0.0.1', port: 0 });
  port = server.address().port;
});
after(async () => {
  await new Promise((r) => server.close(r));
  rmSync(path.dirname(root), { recursive: true, force: true });
});

function get(pathname, headers = {}, at = port) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: at, path: pathname, headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('the page is served for the folder and never cached for good', async () => {
  const res = await get('/');
  assert.equal(res.status, 200);
  assert.match(res.headers['content-type'], /^text\/html/);
  assert.equal(res.headers['cache-control'], 'no-cache');
});

test('a hashed name is kept for good, and its gzip twin goes to browsers that take gzip', async () => {
  const plain = await get('/littlewords-0123456789ab.wasm');
  assert.equal(plain.headers['content-type'], 'application/wasm');
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.equal(plain.body.length, 4000);
  assert.match(plain.headers['cache-control'], /immutable/);
  const zipped = await get('/littlewords-0123456789ab.wasm', { 'accept-encoding': 'gzip, br' });
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  assert.ok(zipped.body.length < 100);
});

test('a plain server sends every file as it is, twin or not', async () => {
  const plainServer = await startServer(root, { host: '127.0.0.1', port: 0, gzip: false });
  try {
    const res = await get('/littlewords-0123456789ab.wasm', { 'accept-encoding': 'gzip, br' }, plainServer.address().port);
    assert.equal(res.headers['content-encoding'], undefined);
    assert.equal(res.body.length, 4000);
  } finally {
    await new Promise((r) => plainServer.close(r));
  }
});

test('a versioned store file is kept for good; an unchanged file is not sent again', async () => {
  const first = await get('/store/ThemePacks/packs.xml?v=abc');
  assert.equal(first.status, 200);
  assert.match(first.headers['cache-control'], /immutable/);
  const again = await get('/store/ThemePacks/packs.xml?v=abc', { 'if-none-match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
});

test('nothing outside the folder, and missing files are 404', async () => {
  for (const p of ['/../secret.txt', '/store/../../secret.txt', '/%2e%2e/secret.txt', '/store/%2e%2e%2f%2e%2e%2fsecret.txt']) {
    const res = await get(p);
    assert.ok(res.status === 403 || res.status === 404, `${p}: ${res.status}`);
    assert.ok(!res.body.toString().includes('outside the site'), p);
  }
  assert.equal((await get('/missing.js')).status, 404);
  assert.equal((await get('/store')).status, 404, 'a folder is no file');
});
