// Serves the web build's folder (the page, the game's script, wasm and data) and nothing else.
//   node web/serve.mjs --root build/web/site [--host 127.0.0.1] [--port 8080]
// Port 0 takes any free port; the line printed says which.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// Only the kinds of file a build puts there are served.
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

/** Starts serving `root`; resolves to { server, url } once listening. */
export function serve({ root, host = '127.0.0.1', port = 8080 }) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    const refuse = (code, text) => {
      response.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(text + '\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(405, 'Only GET and HEAD');
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return refuse(400, 'Bad path');
    }
    if (name.endsWith('/')) name += 'index.html';
    // Every part of the path is a plain name: no "..", no hidden files, no NUL, no backslash tricks.
    const parts = name.split('/').filter((p) => p !== '');
    if (parts.some((p) => p.startsWith('.') || p.includes('\0') || p.includes('\\'))) return refuse(404, 'Not found');
    const type = TYPES[path.extname(name)];
    if (!type) return refuse(404, 'Not found');
    let file;
    try {
      // Resolved through links, the file must still be inside the served folder.
      file = fs.realpathSync(path.join(base, ...parts));
      if (!file.startsWith(base + path.sep) || !fs.statSync(file).isFile()) return refuse(404, 'Not found');
    } catch {
      return refuse(404, 'Not found');
    }
    const size = fs.statSync(file).size;
    response.writeHead(200, {
      'Content-Type': type,
      'Content-Length': size,
      // A rebuilt game is picked up on reload.
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    });
    if (request.method === 'HEAD') return response.end();
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      const shown = address.family === 'IPv6' ? `[${address.address}]` : address.address;
      resolve({ server, url: `http://${shown}:${address.port}/` });
    });
  });
}

function parseArguments(argv) {
  const options = { root: null, host: '127.0.0.1', port: 8080 };
  for (let i = 0; i < argv.length; ++i) {
    const [key, inline] = argv[i].split(/=(.*)/s, 2);
    const value = () => (inline !== undefined ? inline : argv[++i]);
    if (key === '--root') options.root = value();
    else if (key === '--host') options.host = value();
    else if (key === '--port') options.port = Number(value());
    else if (key === '--help' || key === '-h') {
      console.log('usage: serve [--host ADDRESS] [--port PORT]   (default 127.0.0.1:8080; port 0: any free port)');
      process.exit(0);
    } else {
      console.error(`serve: unknown option ${argv[i]} (try --help)`);
      process.exit(2);
    }
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
    console.error('serve: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  return options;
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = parseArguments(process.argv.slice(2));
  options.root ??= path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'build', 'web', 'site');
  serve(options).then(
    ({ url }) => {
      console.log(`Oxygen Run is served at ${url} (Ctrl-C stops it)`);
      if (options.host === '127.0.0.1' || options.host === 'localhost') {
        console.log('Only this machine can open it; for a phone on the same network: --host 0.0.0.0');
      }
    },
    (e) => {
      console.error(`serve: cannot listen on ${options.host}:${options.port}: ${e.message}`);
      process.exit(1);
    },
  );
}
