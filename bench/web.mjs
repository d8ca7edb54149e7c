// The web page's benchmark, in one headless Chromium run: node bench/web.mjs SITE ROUNDS
// - its weight: what a first visit downloads, gzipped;
// - the time from navigation to usable (controls enabled) and to ready (nothing more fetched), on
//   the first visit and on later ones (served by the service worker);
// - converting a 256 MiB document into the page's private storage, against the browser's own
//   best copy of the same File there (web-copy-worker.js), round by round in the same page.
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serveSite } from '../scripts/serve-site.mjs';
import { launch } from '../tests/web/browsers.mjs';

const [siteFolder, roundsText = '5'] = process.argv.slice(2);
const rounds = Number(roundsText);
const work = mkdtempSync(join(tmpdir(), 'quillmark-web-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

function weigh() {
  let all = 0;
  let code = 0;
  for (const name of readdirSync(siteFolder)) {
    const gzipped = gzipSync(readFileSync(join(siteFolder, name)), { level: 9 }).length;
    all += gzipped;
    if (/\.(html|js|wasm)$/.test(name) && name !== 'sw.js') code += gzipped;
  }
  console.log(`Page weight, gzipped: HTML, JS and wasm ${(code / 1000).toFixed(1)} KB (goal: at most 60 KB); ` +
    `with the style sheet, icons, manifest and service worker ${(all / 1000).toFixed(1)} KB`);
}

// The bench's copy worker is served from the page's origin, as the page's CSP requires.
const served = join(work, 'site');
cpSync(siteFolder, served, { recursive: true });
cpSync(new URL('web-copy-worker.js', import.meta.url), join(served, 'web-copy-worker.js'));
const size = 256 * 1024 * 1024;
const documentPath = join(work, 'large.pwd');
const bytes = Buffer.alloc(size, 'quillmark ');
bytes.write('{\\pwd', 0, 'latin1');
writeFileSync(documentPath, bytes);

const site = await serveSite(served);
const { browser, close } = await launch('chromium');
try {
  weigh();
  const ready = [];
  const ratios = [];
  const conversions = [];
  const copies = [];
  for (let round = 0; round <= rounds; round++) {
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
    ready.push(
      await page.evaluate(() => ['quillmark-usable', 'quillmark-ready'].map((name) => performance.getEntriesByName(name)[0].startTime)),
    );
    if (round === 0) {
      // The first visit installs the service worker: its time is told apart, and no document
      // is converted before the page is served as it will be from then on.
      await page.close();
      continue;
    }
    const input = await page.evaluateHandle(() => {
      const made = document.createElement('input');
      made.type = 'file';
      made.hidden = true;
      document.body.append(made);
      return made;
    });
    await input.uploadFile(documentPath);
    const copy = () =>
      page.evaluate(
        (made) =>
          new Promise((done) => {
            const worker = new Worker('web-copy-worker.js');
            const start = performance.now();
            worker.onmessage = () => {
              done(performance.now() - start);
              worker.terminate();
            };
            worker.postMessage(made.files[0]);
          }),
        input,
      );
    // As a drop: the page converts it at once; timed until its row says it is converted.
    const convert = () =>
      page.evaluate(
        (made) =>
          new Promise((done, failed) => {
            const list = document.getElementById('files');
            const start = performance.now();
            const watch = new MutationObserver(() => {
              const row = list.lastElementChild;
              if (!row || row.dataset.state === 'converting' || row.dataset.state === 'waiting') return;
              watch.disconnect();
              if (row.dataset.state === 'converted') done(performance.now() - start);
              else failed(new Error(row.textContent));
            });
            watch.observe(list, { subtree: true, attributes: true, childList: true });
            const transfer = new DataTransfer();
            transfer.items.add(made.files[0]);
            document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
          }),
        input,
      );
    // Alternated, so that neither always runs on a warmer cache.
    const [first, second] = round % 2 ? [copy, convert] : [convert, copy];
    const a = await first();
    const b = await second();
    const [copied, converted] = round % 2 ? [a, b] : [b, a];
    copies.push(copied);
    conversions.push(converted);
    ratios.push(converted / copied);
    console.log(`  round ${round}: conversion ${ms(converted)}, copy ${ms(copied)}, ratio ${(converted / copied).toFixed(2)}`);
    await page.close();
  }
  const [firstVisit, ...later] = ready;
  console.log(`Navigation to usable (the converter loaded, the controls enabled): first visit ${ms(firstVisit[0])}, ` +
    `later visits median ${ms(median(later.map((times) => times[0])))}`);
  console.log(`Navigation to ready (the service worker settled, nothing more fetched): first visit ${ms(firstVisit[1])} ` +
    `(installs it), later visits median ${ms(median(later.map((times) => times[1])))}`);
  const mib = size / 1024 / 1024;
  console.log(`256 MiB document: conversion median ${ms(median(conversions))} (${(mib / median(conversions) * 1000).toFixed(0)} MiB/s), ` +
    `the browser's own copy median ${ms(median(copies))}; ratio median ${median(ratios).toFixed(2)} (goal: at most 1.2)`);
} finally {
  await close();
  await site.close();
  rmSync(work, { recursive: true, force: true });
}
