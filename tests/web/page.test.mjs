// The page end to end, in Debian's headless Chromium or Firefox ESR (QUILLMARK_BROWSER), on the
// site that the web build assembled (QUILLMARK_SITE), served on 127.0.0.1. Screenshots go to
// QUILLMARK_ARTEFACTS.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serveSite } from '../../scripts/serve-site.mjs';
import { launch } from './browsers.mjs';
import { choose, download, drop, recordRequests, rows, settledRows, sha256, storedFiles, until } from './pageSupport.mjs';

const kind = process.env.QUILLMARK_BROWSER ?? 'chromium';
const siteFolder = process.env.QUILLMARK_SITE;
const artefacts = process.env.QUILLMARK_ARTEFACTS;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const notADocument = 'This file is not "Pocket PC Word" format!';
const long = { timeout: 240_000 };

let site;
let browser;
let downloads;
let close;
let documents; // a folder of the tests' documents

function makeDocument(name, bytes) {
  const file = join(documents, name);
  writeFileSync(file, bytes);
  return file;
}

function converted(bytes) {
  return Buffer.concat([Buffer.from('{\\rtf'), bytes.subarray(5)]);
}

// A page of the site, once it is ready; it is closed when the test ends, however it ends.
async function openPage(t, viewport) {
  const page = await browser.newPage();
  t.after(() => page.close().catch(() => {}));
  await page.bringToFront();
  if (viewport) await page.setViewport(viewport);
  await page.goto(site.url);
  await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
  return page;
}

describe(`the page in ${kind}`, () => {
  before(async () => {
    assert.ok(siteFolder, 'QUILLMARK_SITE names the built site');
    site = await serveSite(siteFolder);
    documents = mkdtempSync(join(tmpdir(), 'quillmark-documents-'));
    ({ browser, downloads, close } = await launch(kind));
  });
  after(async () => {
    await close?.();
    await site?.close();
    rmSync(documents, { recursive: true, force: true });
  });

  test('one chosen document is downloaded byte for byte, with no request after the page is ready', async (t) => {
    const bytes = Buffer.concat([Buffer.from('{\\pwd'), Buffer.from([...Array(256).keys()]), Buffer.from('}\r\n\x1a')]);
    const file = makeDocument('memo.pwd', bytes);
    const page = await openPage(t);
    const requests = recordRequests(page, site);
    await choose(page, [file]);
    assert.deepEqual(await rows(page), [{ name: 'memo.pwd', state: 'opened', message: '', download: false }]);
    await page.click('#convert');
    assert.deepEqual(await settledRows(page, 1), [{ name: 'memo.pwd', state: 'converted', message: '', download: true }]);
    const saved = await download(page, downloads, 'memo.pwd', bytes.length);
    assert.ok(readFileSync(saved).equals(converted(bytes)));
    assert.deepEqual(requests(), []);
    await page.close();
  });

  test('three dropped, the middle one not a document: two outputs and one message', async (t) => {
    const first = Buffer.from('{\\pwd first}');
    const third = Buffer.from('{\\pwd third, a little longer}');
    const paths = [makeDocument('first.pwd', first), makeDocument('notes.txt', '{\\rtf1 already RTF}'), makeDocument('third.pwd', third)];
    const page = await openPage(t);
    const requests = recordRequests(page, site);
    await drop(page, paths);
    assert.deepEqual(await settledRows(page, 3), [
      { name: 'first.pwd', state: 'converted', message: '', download: true },
      { name: 'notes.txt', state: 'message', message: notADocument, download: false },
      { name: 'third.pwd', state: 'converted', message: '', download: true },
    ]);
    assert.ok(readFileSync(await download(page, downloads, 'first.pwd', first.length)).equals(converted(first)));
    assert.ok(readFileSync(await download(page, downloads, 'third.pwd', third.length)).equals(converted(third)));
    assert.deepEqual(requests(), []);
    await page.close();
  });

  test('a document under five bytes: "Stream read error", and nothing kept', async (t) => {
    const page = await openPage(t);
    const stored = await storedFiles(page);
    await choose(page, [makeDocument('short.pwd', '{\\p')]);
    await page.click('#convert');
    assert.deepEqual(await settledRows(page, 1), [{ name: 'short.pwd', state: 'error', message: 'Stream read error', download: false }]);
    assert.deepEqual(await storedFiles(page), stored);
    await page.close();
  });

  test('a document removed after it was chosen cannot be opened', async (t) => {
    const page = await openPage(t);
    const file = makeDocument('gone.pwd', '{\\pwd soon gone}');
    await choose(page, [file]);
    rmSync(file);
    await page.click('#convert');
    const [row] = await settledRows(page, 1);
    assert.equal(row.state, 'error');
    assert.equal(row.message, 'Cannot open file "gone.pwd". It was changed or removed after it was chosen');
    await page.close();
  });

  // Chromium's quota is set for the site through the DevTools protocol; Firefox's only for the
  // whole profile, so it gets a browser of its own whose storage is small.
  test('storage full: the write error, and nothing left in storage', long, async (t) => {
    const size = 48 * 1024 * 1024;
    const bytes = Buffer.alloc(size, 'full ');
    bytes.write('{\\pwd', 0, 'latin1');
    const file = makeDocument('full.pwd', bytes);
    let small = null;
    let page;
    if (kind === 'chromium') {
      page = await openPage(t);
      const client = await page.createCDPSession();
      await client.send('Storage.overrideQuotaForOrigin', { origin: new URL(site.url).origin, quotaSize: 8 * 1024 * 1024 });
    } else {
      small = await launch(kind, { firefoxPrefs: { 'dom.quotaManager.temporaryStorage.fixedLimit': 20 * 1024 } });
      page = await small.browser.newPage();
      await page.goto(site.url);
      await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
    }
    try {
      const stored = await storedFiles(page);
      await choose(page, [file]);
      await page.click('#convert');
      assert.deepEqual(await settledRows(page, 1), [
        { name: 'full.pwd', state: 'error', message: 'Stream write error (No space left on device)', download: false },
      ]);
      assert.deepEqual(await storedFiles(page), stored);
    } finally {
      await page.close();
      await small?.close();
      rmSync(file);
    }
  });

  test('a large document can be cancelled, and the next one still converts', long, async (t) => {
    const size = 192 * 1024 * 1024;
    const bytes = Buffer.alloc(size, 'cancel ');
    bytes.write('{\\pwd', 0, 'latin1');
    const after = Buffer.from('{\\pwd after}');
    const page = await openPage(t);
    const stored = await storedFiles(page);
    await choose(page, [makeDocument('cancelled.pwd', bytes), makeDocument('after.pwd', after)]);
    await page.click('#convert');
    await page.waitForFunction(() => document.querySelector('.row progress')?.value > 0, { timeout: 120_000, polling: 20 });
    await page.click('.row[data-name="cancelled.pwd"] button.cancel');
    assert.deepEqual((await settledRows(page, 2)).map((row) => [row.name, row.state]), [
      ['cancelled.pwd', 'cancelled'],
      ['after.pwd', 'converted'],
    ]);
    // What the ended conversion wrote goes once its worker's hold on it has gone.
    await until(async () => {
      const now = await storedFiles(page);
      return !now.some((name) => name.endsWith('/cancelled.pwd.rtf')) && now.length === stored.length + 1;
    }, 'the cancelled output to be removed');
    assert.ok(readFileSync(await download(page, downloads, 'after.pwd', after.length)).equals(converted(after)));
    await page.close();
  });

  test('a 256 MiB document converts byte for byte, its progress bar moving', long, async (t) => {
    const size = 256 * 1024 * 1024;
    const bytes = Buffer.allocUnsafe(size);
    // Each MiB differs, so that a slice out of place shows.
    for (let mib = 0; mib < 256; mib++) bytes.fill(`${mib} quillmark `, mib * 1024 * 1024, (mib + 1) * 1024 * 1024);
    bytes.write('{\\pwd', 0, 'latin1');
    const file = makeDocument('large.pwd', bytes);
    const expected = await sha256(converted(bytes));
    const page = await openPage(t);
    await choose(page, [file]);
    // Sampled in the page as the conversion runs, until the row is settled.
    const sampling = page.evaluate(
      () =>
        new Promise((done) => {
          const seen = new Set();
          const sample = setInterval(() => {
            const bar = document.querySelector('.row progress');
            if (bar) seen.add(bar.value);
            if (document.querySelector('.row').dataset.state !== 'converting' && seen.size > 0) {
              clearInterval(sample);
              done({ values: [...seen], max: bar ? bar.max : null });
            }
          }, 10);
        }),
    );
    await page.click('#convert');
    const progress = await sampling;
    const moving = progress.values.filter((value) => value > 0 && value < size);
    assert.ok(moving.length >= 2, `the bar showed ${JSON.stringify(progress.values)}`);
    assert.deepEqual((await settledRows(page, 1)).map((row) => row.state), ['converted']);
    const saved = await download(page, downloads, 'large.pwd', size);
    assert.equal(await sha256(saved), expected);
    rmSync(saved);
    rmSync(file);
    await page.close();
  });

  test('the keyboard alone reaches the controls, and Enter converts', async (t) => {
    const bytes = Buffer.from('{\\pwd typed}');
    const page = await openPage(t);
    const focused = () => page.evaluate(() => document.activeElement.id);
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'open');
    // Enter on Open shows the browser's file picker, for several documents.
    const choosing = page.waitForFileChooser({ timeout: 30_000 });
    // The browser is asked to catch the picker apart from the key, and may take the key first
    // (the picker then opens for real and headless Chromium cancels it): a round trip to the
    // page after the request makes sure it has taken effect.
    await page.evaluate(() => true);
    await page.keyboard.press('Enter');
    const chooser = await choosing;
    assert.ok(chooser.isMultiple());
    await chooser.accept([makeDocument('typed.pwd', bytes)]);
    await until(async () => (await rows(page)).length === 1, "the chosen document's row");
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'convert');
    await page.keyboard.press('Enter');
    assert.deepEqual((await settledRows(page, 1)).map((row) => row.state), ['converted']);
    // Tab reaches the row's Download too, and Enter takes it.
    await until(async () => {
      await page.keyboard.press('Tab');
      return page.evaluate(() => document.activeElement.classList.contains('download'));
    }, 'the Download link to take the focus', 30);
    const saved = join(downloads, 'typed.pwd.rtf');
    rmSync(saved, { force: true });
    await page.keyboard.press('Enter');
    await until(() => existsSync(saved) && statSync(saved).size === bytes.length, 'typed.pwd.rtf downloaded');
    assert.ok(readFileSync(saved).equals(converted(bytes)));
    await page.close();
  });

  test('an accessibility engine finds no violation, in light and dark, and on a phone', async (t) => {
    const phone = { width: 360, height: 640, deviceScaleFactor: 2 };
    // Firefox over BiDi cannot switch the colour scheme, nor emulate a phone beyond its size.
    const screens =
      kind === 'chromium'
        ? [['light'], ['dark'], ['phone', { ...phone, isMobile: true, hasTouch: true }]]
        : [['light'], ['phone', phone]];
    for (const [screen, viewport] of screens) {
      const page = await openPage(t, viewport);
      await drop(page, [makeDocument('a.pwd', '{\\pwd a}'), makeDocument('b.txt', 'plain')]);
      await settledRows(page, 2);
      if (kind === 'chromium') await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: screen === 'light' ? 'light' : 'dark' }]);
      await page.evaluate(axeSource);
      const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
      const violations = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      assert.deepEqual(violations, [], screen);
      if (artefacts) {
        mkdirSync(artefacts, { recursive: true });
        await page.screenshot({ path: join(artefacts, `web-page-${kind}-${screen}.png`) });
      }
      await page.close();
    }
  });

  test('outputs stay while their page is open, and go when a later page starts', async (t) => {
    const first = await openPage(t);
    await drop(first, [makeDocument('kept.pwd', '{\\pwd kept}')]);
    await settledRows(first, 1);
    const held = await storedFiles(first);
    assert.equal(held.filter((name) => name.endsWith('/kept.pwd.rtf')).length, 1, held.join(', '));
    const second = await openPage(t);
    assert.deepEqual(await storedFiles(second), held);
    await first.close();
    await second.close();
    // A closed page's lock is let go a moment after it is closed (in Firefox): a page started
    // before that keeps its outputs, one started after removes them.
    await until(async () => {
      const third = await openPage(t);
      const stored = await storedFiles(third);
      await third.close();
      return !stored.some((name) => name.endsWith('/kept.pwd.rtf'));
    }, 'a later page to remove the closed pages\' outputs');
  });

  test('the server stopped, the page reloaded: it still converts', async (t) => {
    const page = await openPage(t);
    // Installed and serving: the page says it is ready only then.
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => true)));
    await site.close();
    try {
      await page.reload();
      await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
      const bytes = Buffer.from('{\\pwd offline}');
      await choose(page, [makeDocument('offline.pwd', bytes)]);
      await page.click('#convert');
      assert.deepEqual((await settledRows(page, 1)).map((row) => [row.state, row.message]), [['converted', '']]);
      assert.ok(readFileSync(await download(page, downloads, 'offline.pwd', bytes.length)).equals(converted(bytes)));
    } finally {
      site = await serveSite(siteFolder, Number(new URL(site.url).port));
    }
    await page.close();
  });
});
