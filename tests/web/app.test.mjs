// The page as an installed app and the headers its site sends, in Debian's headless Chromium or
// Firefox ESR (QUILLMARK_BROWSER), on the site that the web build assembled (QUILLMARK_SITE),
// served on 127.0.0.1 with the headers of its `_headers` file, as ./run web serves it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serveSite } from '../../scripts/serve-site.mjs';
import { launch } from './browsers.mjs';
import { download, settledRows, until } from './pageSupport.mjs';

const kind = process.env.QUILLMARK_BROWSER ?? 'chromium';
const siteFolder = process.env.QUILLMARK_SITE;
const noLaunchQueue = kind === 'chromium' ? false : 'Firefox has no launchQueue, file handlers nor installability report';

let site; // the site in a folder of its own, with a worker that tries another origin
let other; // another origin, which lets any page read it and frames the site
let browser;
let downloads;
let close;
let folder;

// A worker of the site's that fetches the other origin and says whether it could: a worker's
// policy is only what its own script's response headers say.
const probeWorker = `fetch(new URL('/open', self.location.search.slice(1))).then(
  (response) => response.text().then((text) => postMessage(text)),
  (failure) => postMessage(failure.name),
);`;

function serveOther() {
  const server = createServer((request, response) => {
    if (request.url.startsWith('/frame?')) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><title>Framing</title><iframe src="${decodeURIComponent(request.url.slice(7))}"></iframe>`);
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
    response.end('fetched');
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      }),
    ),
  );
}

async function openPage(t, url = site.url) {
  const page = await browser.newPage();
  t.after(() => page.close().catch(() => {}));
  await page.goto(url);
  return page;
}

// What each worker of the site gets when it fetches the other origin: the response's text, or
// the failure's name. A worker the test adds to the site, in every browser; in Chromium, whose
// workers the test can reach, the page's own worker and its service worker too.
async function workerFetches(t, at) {
  const fetchOther = (url) => fetch(url).then((response) => response.text(), (failure) => failure.name);
  const probePage = await openPage(t, `${at.url}probe.html`);
  const outcomes = {
    probe: await probePage.evaluate(
      (other) =>
        new Promise((done) => {
          const worker = new Worker(`probe-worker.js?${other}`);
          worker.onmessage = ({ data }) => done(data);
          worker.onerror = (event) => done(`worker error: ${event.message}`);
        }),
      other.url,
    ),
  };
  if (kind === 'chromium') {
    const page = await openPage(t, at.url);
    await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
    const converter = await until(() => page.workers().find((worker) => worker.url().endsWith('/worker.js')), "the page's worker");
    outcomes.converter = await converter.evaluate(fetchOther, other.url);
    const target = await browser.waitForTarget((candidate) => candidate.type() === 'service_worker' && candidate.url().startsWith(at.url));
    outcomes.serviceWorker = await (await target.worker()).evaluate(fetchOther, other.url);
  }
  return outcomes;
}

// Whether the site's page shows inside a frame of the other origin.
async function framedPageShows(t, at) {
  const page = await openPage(t, `${other.url}frame?${encodeURIComponent(at.url)}`);
  const frame = page.frames().find((candidate) => candidate !== page.mainFrame());
  assert.ok(frame, 'the framing page has its frame');
  return frame.evaluate(() => document.getElementById('open') !== null).catch(() => false);
}

describe(`the installed app and the headers in ${kind}`, () => {
  before(async () => {
    assert.ok(siteFolder, 'QUILLMARK_SITE names the built site');
    folder = mkdtempSync(join(tmpdir(), 'quillmark-site-'));
    cpSync(siteFolder, folder, { recursive: true });
    writeFileSync(join(folder, 'probe-worker.js'), probeWorker);
    // A page under the site's policy that starts the probe: its script is the site's own.
    writeFileSync(join(folder, 'probe.html'), '<!doctype html><title>Probe</title>');
    site = await serveSite(folder);
    other = await serveOther();
    ({ browser, downloads, close } = await launch(kind));
  });
  after(async () => {
    await close?.();
    await site?.close();
    await other?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test("the manifest's icons are PNG files of the sizes it declares, and kept for offline use", async () => {
    const manifest = await (await fetch(`${site.url}manifest.webmanifest`)).json();
    const serviceWorker = readFileSync(join(siteFolder, 'sw.js'), 'utf8');
    const pngs = manifest.icons.filter((icon) => icon.type === 'image/png');
    assert.deepEqual(pngs.map((icon) => [icon.sizes, icon.purpose ?? 'any']), [
      ['64x64', 'any'],
      ['192x192', 'any'],
      ['512x512', 'any'],
      ['512x512', 'maskable'],
    ]);
    for (const icon of pngs) {
      const response = await fetch(new URL(icon.src, site.url));
      assert.equal(response.status, 200, icon.src);
      const png = Buffer.from(await response.arrayBuffer());
      assert.ok(png.subarray(0, 8).equals(Buffer.from('89504e470d0a1a0a', 'hex')), `${icon.src} is a PNG`);
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
      assert.ok(serviceWorker.includes(`'${icon.src}'`), `the service worker keeps ${icon.src}`);
    }
  });

  test('Chromium finds the app installable and takes its file handlers', { skip: noLaunchQueue }, async (t) => {
    const page = await openPage(t);
    await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    // A file handler Chromium cannot take (a MIME type or extension it refuses) is an error here.
    const { errors, manifest } = await client.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    assert.equal(manifest.id, site.url);
    assert.deepEqual(manifest.launchHandler, { clientMode: 'kFocusExisting' });
  });

  // The system's launch of the installed app with a file is simulated: the page's consumer is
  // caught as the page gives it to launchQueue, and called with what a launch hands it, a file
  // handle (here one of the page's private storage, the only kind a page can make).
  test('a document the app is launched with is converted, as a drop is', { skip: noLaunchQueue }, async (t) => {
    const page = await browser.newPage();
    t.after(() => page.close().catch(() => {}));
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'launchQueue', {
        value: { setConsumer: (consumer) => (window.quillmarkLaunchConsumer = consumer) },
      });
    });
    await page.goto(site.url);
    await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
    const text = '{\\pwd launched}';
    await page.evaluate(async (text) => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('launched', { create: true });
      const handle = await folder.getFileHandle('launched.pwd', { create: true });
      const writable = await handle.createWritable();
      await writable.write(text);
      await writable.close();
      await window.quillmarkLaunchConsumer({ targetURL: location.href, files: [handle] });
    }, text);
    assert.deepEqual(await settledRows(page, 1), [{ name: 'launched.pwd', state: 'converted', message: '', download: true }]);
    const saved = await download(page, downloads, 'launched.pwd', text.length);
    assert.equal(readFileSync(saved, 'latin1'), text.replace('{\\pwd', '{\\rtf'));
  });

  test("the site's pages and workers get its policy as headers", async () => {
    const policy = readFileSync(join(siteFolder, 'index.html'), 'utf8').match(/Content-Security-Policy" content="([^"]+)"/)[1];
    for (const path of ['', 'index.html', 'worker.js', 'sw.js', 'quillmark.js']) {
      const response = await fetch(`${site.url}${path}`);
      assert.equal(response.headers.get('content-security-policy'), `${policy}; frame-ancestors 'none'`, path);
    }
    assert.equal((await fetch(`${site.url}_headers`)).status, 404);
    // The README gives the same header to the hosts that read no `_headers` file.
    const readme = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
    assert.ok(readme.includes(`Content-Security-Policy: ${policy}; frame-ancestors 'none'`), 'README lists the header');
  });

  // Each against the same site served without its headers, where the refusal must not show.
  test("the site's workers cannot fetch another origin", async (t) => {
    const refused = await workerFetches(t, site);
    assert.ok(Object.values(refused).every((outcome) => outcome === 'TypeError'), JSON.stringify(refused));
    const bare = await serveSite(folder, 0, { headers: false });
    t.after(() => bare.close());
    const fetched = await workerFetches(t, bare);
    assert.deepEqual(Object.keys(fetched), Object.keys(refused));
    assert.ok(Object.values(fetched).every((outcome) => outcome === 'fetched'), JSON.stringify(fetched));
  });

  test('another origin cannot frame the page', async (t) => {
    assert.equal(await framedPageShows(t, site), false);
    const bare = await serveSite(folder, 0, { headers: false });
    t.after(() => bare.close());
    assert.equal(await until(() => framedPageShows(t, bare), 'the page in the frame', 30), true);
  });
});
