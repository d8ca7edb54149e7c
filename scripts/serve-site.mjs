// Serves a static site on 127.0.0.1, as any static web host would, with the types browsers
// need (a .wasm file must be application/wasm to be compiled as it downloads), and the headers
// that the site's `_headers` file gives its paths, as the hosts that read one do.
//   node scripts/serve-site.mjs FOLDER [PORT]
// Prints the address, then serves until it is stopped. Tests import serveSite and see every
// request the site was asked for.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The rules of a `_headers` file: a path (`*` matches anything) on a line of its own, then the
// headers for it on the indented lines after it, `Name: value`.
function readHeaderRules(folder) {
  let text;
  try {
    text = readFileSync(join(folder, '_headers'), 'utf8');
  } catch {
    return [];
  }
  const rules = [];
  for (const line of text.split('\n')) {
    if (!line.trim() || line.trim().startsWith('#')) continue;
    if (!/^\s/.test(line)) {
      const pattern = line.trim().replace(/[.+?^${}()|[\]\\]/g, '\\$&').replaceAll('*', '.*');
      rules.push({ path: new RegExp(`^${pattern}$`), headers: {} });
    } else if (rules.length) {
      const [, name, value] = line.trim().match(/^([^:]+):\s*(.*)$/) ?? [];
      if (name) rules.at(-1).headers[name] = value;
    }
  }
  return rules;
}

// Resolves to {url, requests, close()}; requests lists "METHOD /path" as they come.
// With {headers: false} it sends none of the site's headers, as a host that reads no `_headers`.
export function serveSite(folder, port = 0, { headers = true } = {}) {
  const requests = [];
  const rules = headers ? readHeaderRules(folder) : [];
  const server = createServer(async (request, response) => {
    requests.push(`${request.method} ${request.url}`);
    const asked = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const path = asked.endsWith('/') ? `${asked}index.html` : asked;
    const file = normalize(join(folder, path));
    try {
      if (!file.startsWith(normalize(folder))) throw new Error('outside the site');
      if (path === '/_headers') throw new Error('the host reads it, and serves it to no one');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ...Object.assign({}, ...rules.filter((rule) => rule.path.test(asked)).map((rule) => rule.headers)),
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('Not found');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      const close = () =>
        new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        });
      resolve({ url, requests, close });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  const { url } = await serveSite(folder, Number(port ?? 0));
  console.log(url);
}
