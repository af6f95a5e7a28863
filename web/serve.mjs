// Serves the built site (web/pack-site) over HTTP, the way a plain static web
// server would: the right types, a `.gz` twin sent to browsers that take
// gzip, long caching for names that carry a hash or a version, revalidation
// for the rest. --plain (gzip: false) never sends a twin: every file as it
// is, like the plainest static server.
//
//   node web/serve.mjs SITE_DIR [--host ADDRESS] [--port N] [--plain]
//
// Listens on the loopback address unless --host names another (0.0.0.0 for
// every address, so a tablet on the home network can open it); --port 0 takes
// any free port. Prints one line naming the address to open.
import { createServer } from 'node:http';
import { createReadStream, promises as fsp } from 'node:fs';
import { networkInterfaces } from 'node:os';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ogg': 'audio/ogg',
  '.wav': 'audio/wav',
  '.xml': 'application/xml; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.bin': 'application/octet-stream',
};

export function startServer(root, { host = '127.0.0.1', port = 8080, gzip = true } = {}) {
  root = path.resolve(root);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://x');
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = path.resolve(root, '.' + rel);
      if (file !== root && !file.startsWith(root + path.sep)) return send(res, 403, 'Forbidden');
      if (req.method !== 'GET' && req.method !== 'HEAD') return send(res, 405, 'Method not allowed');
      let stat;
      try {
        stat = await fsp.stat(file);
      } catch {
        return send(res, 404, 'Not found');
      }
      if (!stat.isFile()) return send(res, 404, 'Not found');

      let body = file;
      const headers = {
        'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Vary': 'Accept-Encoding',
      };
      if (gzip && /gzip/.test(req.headers['accept-encoding'] || '')) {
        try {
          const gz = await fsp.stat(file + '.gz');
          body = file + '.gz';
          stat = gz;
          headers['Content-Encoding'] = 'gzip';
        } catch {
          // no twin: the file as it is
        }
      }
      const versioned = /-[0-9a-f]{12}\.[a-z]+$/.test(file) || url.searchParams.has('v');
      headers['Cache-Control'] = versioned ? 'public, max-age=31536000, immutable' : 'no-cache';
      const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
      headers['ETag'] = etag;
      headers['Last-Modified'] = stat.mtime.toUTCString();
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers);
        return res.end();
      }
      headers['Content-Length'] = stat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') return res.end();
      createReadStream(body).pipe(res);
    } catch (e) {
      send(res, 500, String(e));
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

function send(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text + '\n');
}

// The addresses a device on the same network could use.
function lanAddresses() {
  const out = [];
  for (const list of Object.values(networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

async function main() {
  const args = process.argv.slice(2);
  let root = null;
  let host = '127.0.0.1';
  let port = 8080;
  let gzip = true;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--host') host = args[++i];
    else if (args[i] === '--plain') gzip = false;
    else if (args[i] === '--port') port = Number(args[++i]);
    else if (!root) root = args[i];
    else throw new Error(`unknown argument '${args[i]}'`);
  }
  if (!root || !host || !Number.isInteger(port)) {
    console.error('usage: node web/serve.mjs SITE_DIR [--host ADDRESS] [--port N] [--plain]');
    process.exit(2);
  }
  const server = await startServer(root, { host, port, gzip });
  const { port: actual } = server.address();
  const shown = host === '0.0.0.0' || host === '::' ? lanAddresses()[0] || 'localhost' : host;
  console.log(`Little Words is at http://${shown.includes(':') ? `[${shown}]` : shown}:${actual}/ (Ctrl+C stops it)`);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((e) => {
    console.error(`web/serve.mjs: ${e.message}`);
    process.exit(1);
  });
}
