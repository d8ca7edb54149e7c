// What the page's tests do with a page: choose and drop documents, read its rows, wait for them,
// download an output, list the page's private storage, and record the requests it makes.
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';

// Resolves once the condition holds, asking again every 50 ms.
export async function until(condition, what, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((again) => setTimeout(again, 50));
  }
}

// The rows as the page shows them: name, state, message, whether it offers a download.
export function rows(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.row')].map((row) => ({
      name: row.dataset.name,
      state: row.dataset.state,
      message: row.querySelector('.message').textContent,
      download: !!row.querySelector('a.download'),
    })),
  );
}

export async function settledRows(page, count) {
  return until(async () => {
    const shown = await rows(page);
    const done = shown.filter((row) => ['converted', 'message', 'error', 'cancelled'].includes(row.state));
    return shown.length === count && done.length === count && shown;
  }, `${count} rows to settle`, 200);
}

export async function choose(page, paths) {
  const picker = await page.$('#picker');
  await picker.uploadFile(...paths);
}

// As a file manager's drop: a DataTransfer holding the files, dropped on the page.
export async function drop(page, paths) {
  const input = await page.evaluateHandle(() => {
    const made = document.createElement('input');
    made.type = 'file';
    made.multiple = true;
    made.hidden = true;
    document.body.append(made);
    return made;
  });
  await input.uploadFile(...paths);
  await page.evaluate((made) => {
    const transfer = new DataTransfer();
    for (const file of made.files) transfer.items.add(file);
    made.remove();
    const zone = document.getElementById('drop');
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, input);
}

export function sha256(bytesOrPath) {
  if (Buffer.isBuffer(bytesOrPath)) return Promise.resolve(createHash('sha256').update(bytesOrPath).digest('hex'));
  return new Promise((done, failed) => {
    const hash = createHash('sha256');
    createReadStream(bytesOrPath).on('data', (chunk) => hash.update(chunk)).on('end', () => done(hash.digest('hex'))).on('error', failed);
  });
}

// Clicks the row's Download and resolves to the path of the finished file.
export async function download(page, downloads, name, size) {
  const saved = join(downloads, `${name}.rtf`);
  rmSync(saved, { force: true });
  await page.click(`.row[data-name="${name}"] a.download`);
  return until(() => existsSync(saved) && statSync(saved).size === size && saved, `${name}.rtf downloaded`, 200);
}

// Every file in the page's private storage, by its path there.
// A folder that the page removes meanwhile (a cancelled document's) makes the walk start again.
export function storedFiles(page) {
  return page.evaluate(async () => {
    async function walk(folder, prefix, names) {
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'file') names.push(prefix + name);
        else await walk(handle, `${prefix}${name}/`, names);
      }
      return names;
    }
    for (;;) {
      try {
        return await walk(await navigator.storage.getDirectory(), '', []);
      } catch (failure) {
        if (failure.name !== 'NotFoundError') throw failure;
      }
    }
  });
}

// Requests that leave the page: anything but blob: and data: addresses, as the browser reports
// them, and every request the server was asked for.
export function recordRequests(page, site) {
  const seen = [];
  const listener = (request) => {
    if (!/^(blob|data):/.test(request.url())) seen.push(request.url());
  };
  page.on('request', listener);
  const fromServer = site.requests.length;
  return () => {
    page.off('request', listener);
    return [...seen, ...site.requests.slice(fromServer)];
  };
}
