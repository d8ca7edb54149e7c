// The web page's benchmark, in headless Chromium and Firefox: node bench/web.mjs SITE ROUNDS [MIB]
// - its weight: what a first visit downloads, gzipped;
// - the time from navigation to usable (controls enabled) and to ready (nothing more fetched), on
//   the first visit and on later ones (served by the service worker);
// - converting a document of MIB MiB (1024 unless told) into the page's private storage, against
//   the browser's own fastest copy of the same File there (web-copy-worker.js), round by round in
//   the same page; and, for reference, cp and sync of the same file on the disk.
import { cpSync, closeSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, writeSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serveSite } from '../scripts/serve-site.mjs';
import { launch } from '../tests/web/browsers.mjs';

const [siteFolder, roundsText = '5', mibText = '1024'] = process.argv.slice(2);
const rounds = Number(roundsText);
const mib = Number(mibText);
const work = mkdtempSync(join(tmpdir(), 'quillmark-web-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;
const speed = (time) => `${((mib / time) * 1000).toFixed(0)} MiB/s`;

// Each browser's fastest own copy (measured on this machine kind): Chromium hands the File whole
// to a writable stream, which is slow in Firefox; Firefox reads 8 MiB slices into one buffer.
const fastestCopy = { chromium: 'blob', firefox: 'slices' };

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
const documentPath = join(work, 'large.pwd');
{
  const chunk = Buffer.alloc(8 * 1024 * 1024, 'quillmark ');
  const file = openSync(documentPath, 'w');
  for (let written = 0; written < mib * 1024 * 1024; written += chunk.length)
    writeSync(file, chunk, 0, Math.min(chunk.length, mib * 1024 * 1024 - written));
  writeSync(file, '{\\pwd', 0, 'latin1');
  closeSync(file);
}

// cp and sync of the same file on the disk, for reference.
function copyOnTheDisk() {
  const start = performance.now();
  execFileSync('cp', [documentPath, join(work, 'copy.pwd')]);
  execFileSync('sync');
  const time = performance.now() - start;
  rmSync(join(work, 'copy.pwd'));
  return time;
}

async function measure(kind) {
  const { browser, close } = await launch(kind);
  try {
    await measureIn(kind, browser);
  } finally {
    await close();
  }
}

async function measureIn(kind, browser) {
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
        (made, way) =>
          new Promise((done) => {
            const worker = new Worker('web-copy-worker.js');
            const start = performance.now();
            worker.onmessage = () => {
              done(performance.now() - start);
              worker.terminate();
            };
            worker.postMessage({ file: made.files[0], way });
          }),
        input,
        fastestCopy[kind],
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
    console.log(`  ${kind} round ${round}: conversion ${ms(converted)}, copy ${ms(copied)}, ratio ${(converted / copied).toFixed(2)}`);
    await page.close();
  }
  const [firstVisit, ...later] = ready;
  console.log(`${kind}: navigation to usable (the converter loaded, the controls enabled): first visit ${ms(firstVisit[0])}, ` +
    `later visits median ${ms(median(later.map((times) => times[0])))}`);
  console.log(`${kind}: navigation to ready (the service worker settled, nothing more fetched): first visit ${ms(firstVisit[1])} ` +
    `(installs it), later visits median ${ms(median(later.map((times) => times[1])))}`);
  console.log(`${kind}: ${mib} MiB document: conversion median ${ms(median(conversions))} (${speed(median(conversions))}), ` +
    `the browser's fastest own copy (${fastestCopy[kind]}) median ${ms(median(copies))} (${speed(median(copies))}); ` +
    `ratio median ${median(ratios).toFixed(2)} (goal: at most 1.5)`);
}

const site = await serveSite(served);
try {
  weigh();
  for (const kind of ['chromium', 'firefox']) await measure(kind);
  const disk = [];
  for (let round = 0; round < rounds; round++) disk.push(copyOnTheDisk());
  console.log(`For reference, cp and sync of the same file on the disk: median ${ms(median(disk))} (${speed(median(disk))})`);
} finally {
  await site.close();
  rmSync(work, { recursive: true, force: true });
}
