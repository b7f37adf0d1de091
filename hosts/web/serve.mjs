// A static server for the web build that compresses its answers as a real
// host would (Brotli where the browser takes it, else gzip), so what the tests
// and scripts/web bench measure is what a player downloads.
//   node hosts/web/serve.mjs DIR [PORT]     (PORT 0 or none: a free one)
// Also imported by tests/web/harness.mjs (serveBuild).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webp': 'image/webp', '.svg': 'image/svg+xml',
  '.mp3': 'audio/mpeg',
};
// Already compressed: sent as they are.
const STORED = new Set(['.png', '.webp', '.mp3']);

// Compressed bodies, by file, encoding and modification time, made once.
const cache = new Map();
function compressed(file, stat, encoding, body) {
  const key = `${file}\n${encoding}\n${stat.mtimeMs}\n${stat.size}`;
  let hit = cache.get(key);
  if (!hit) {
    hit = encoding === 'br'
      // Brotli's higher qualities take seconds over the shared pack for little gain.
      ? zlib.brotliCompressSync(body, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: body.length > 2e6 ? 5 : 9,
                                                [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length}})
      : zlib.gzipSync(body, {level: 9});
    cache.set(key, hit);
  }
  return hit;
}

function pickEncoding(accepted) {
  const names = String(accepted || '').split(',').map((s) => s.trim().split(';')[0]);
  if (names.includes('br')) return 'br';
  if (names.includes('gzip')) return 'gzip';
  return null;
}

// Answers every request from the files under dir; options.noStore sends
// "Cache-Control: no-store" (tests that must see every fetch), otherwise
// "no-cache" with an ETag, so a reload asks again and gets 304 when nothing changed.
export function handler(dir, options = {}) {
  dir = path.resolve(dir);
  return (req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404).end();
        return;
      }
      const ext = path.extname(file);
      const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
      const headers = {'Content-Type': TYPES[ext] || 'application/octet-stream', 'Vary': 'Accept-Encoding',
                       'Cache-Control': options.noStore ? 'no-store' : 'no-cache', 'ETag': tag};
      if (!options.noStore && req.headers['if-none-match'] === tag) {
        res.writeHead(304, headers).end();
        return;
      }
      fs.readFile(file, (readErr, body) => {
        if (readErr) {
          res.writeHead(500).end();
          return;
        }
        const encoding = STORED.has(ext) ? null : pickEncoding(req.headers['accept-encoding']);
        if (encoding) {
          body = compressed(file, stat, encoding, body);
          headers['Content-Encoding'] = encoding;
        }
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers);
        res.end(req.method === 'HEAD' ? undefined : body);
      });
    });
  };
}

// Serves dir on 127.0.0.1:port (0: a free port); resolves to {url, close}.
export async function serveBuild(dir, port = 0, options = {}) {
  const server = http.createServer(handler(dir, options));
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const close = () => {
    server.close();
    server.closeAllConnections();  // kept-alive ones too: a test going offline means it
  };
  return {url: `http://127.0.0.1:${server.address().port}/`, close};
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, portText] = process.argv.slice(2);
  const port = Number(portText || 0);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: serve.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    const {url} = await serveBuild(dir, port);
    console.log(`web: serving ${url} (Ctrl-C stops)`);
  } catch (e) {
    console.error(`web: cannot serve on port ${port}: ${e.message}`);
    process.exit(1);
  }
}
