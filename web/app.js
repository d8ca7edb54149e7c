// The page: the window's two steps, Open and Convert, for any number of documents at once, each
// with a row of its own; documents dropped on the page are converted at once, as on the window.
// The conversion runs in worker.js, so the page stays responsive and a large document can be
// cancelled.

import { holdSession, openSessionFolder, removeEndedSessions, removeJob } from './OutputStorage.js';

const $ = (id) => document.getElementById(id);
// A document at least this large shows its progress and can be cancelled.
const largeDocument = 4 * 1024 * 1024;
const session = crypto.randomUUID();

const rows = []; // {job, file, state, element, output}
let nextJob = 1;
let worker = null;
let workerReady = null;
let running = null; // the row being converted

function startWorker() {
  worker = new Worker('worker.js', { type: 'module' });
  workerReady = new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === 'ready') resolve();
      else if (data.type === 'failed' && !running) reject(new Error(data.message));
      else onWorkerMessage(data);
    };
    worker.onerror = (event) => reject(new Error(event.message || 'The converter could not start'));
  });
  worker.postMessage({ type: 'init', session });
  return workerReady;
}

function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}

const statusText = {
  opened: 'Opened: press Convert',
  waiting: 'Waiting',
  converting: 'Converting…',
  converted: 'Converted',
  message: 'Not converted',
  error: 'Not converted',
  cancelled: 'Cancelled',
};

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function addRow(file, state) {
  const row = { job: nextJob++, file, state, output: null };
  const item = element('li', 'row');
  item.dataset.name = file.name;
  const name = element('div', 'name', file.name + ' ');
  name.append(element('span', 'size', `(${sizeText(file.size)})`));
  row.status = element('span', 'status');
  row.tools = element('div', 'tools');
  row.tools.append(row.status);
  row.message = element('p', 'message');
  row.message.setAttribute('role', 'status');
  item.append(name, row.tools, row.message);
  row.element = item;
  $('files').append(item);
  rows.push(row);
  setState(row, state);
  return row;
}

function setState(row, state, message = '') {
  row.state = state;
  row.element.dataset.state = state;
  row.status.textContent = statusText[state];
  row.message.textContent = message;
}

function showProgress(row) {
  row.progress = element('progress');
  row.progress.max = row.file.size;
  row.progress.value = 0;
  row.progress.setAttribute('aria-label', `Converting ${row.file.name}`);
  row.cancel = element('button', 'cancel', 'Cancel');
  row.cancel.type = 'button';
  row.cancel.setAttribute('aria-label', `Cancel ${row.file.name}`);
  row.cancel.addEventListener('click', () => cancel(row));
  row.tools.append(row.cancel);
  row.element.append(row.progress);
}

function hideProgress(row) {
  row.progress?.remove();
  row.cancel?.remove();
  row.progress = row.cancel = null;
}

function offerDownload(row, output) {
  row.output = output;
  const link = element('a', 'download', 'Download');
  link.href = URL.createObjectURL(output);
  link.download = output.name;
  link.setAttribute('aria-label', `Download ${output.name}`);
  row.tools.append(link);
  updateButtons();
}

// One document at a time, in the order given.
function convertNext() {
  if (running) return;
  const row = rows.find((candidate) => candidate.state === 'waiting');
  if (!row) return;
  running = row;
  setState(row, 'converting');
  if (row.file.size >= largeDocument) showProgress(row);
  workerReady.then(() => worker.postMessage({ type: 'convert', job: row.job, file: row.file }));
}

function onWorkerMessage(data) {
  const row = running;
  // A failure of the worker's own (not of the conversion) has no document's id: it ends the
  // document under way all the same.
  if (!row || (data.type !== 'failed' && data.job !== row.job)) return;
  if (data.type === 'progress') {
    if (row.progress) row.progress.value = data.done;
    return;
  }
  if (data.type !== 'done' && data.type !== 'failed') return;
  running = null;
  hideProgress(row);
  setState(row, data.outcome ?? 'error', data.message);
  if (data.output) offerDownload(row, data.output);
  convertNext();
}

// The worker is busy inside the conversion and cannot be asked to stop: it is ended, and
// a new one takes the documents after this one.
function cancel(row) {
  if (running !== row) return;
  worker.terminate();
  running = null;
  hideProgress(row);
  setState(row, 'cancelled');
  // What it left, once the stopped worker's hold on it has ended (within 5 s).
  openSessionFolder(session).then((folder) => removeJob(folder, row.job, 50));
  startWorker().then(convertNext, showStartFailure);
}

function openChosen(files, state) {
  for (const file of files) addRow(file, state);
  updateButtons();
}

// Documents dropped on the page, or opened with the installed app, are converted at once.
function convertDropped(files) {
  openChosen(files, 'waiting');
  convertNext();
}

// The installed app opens the .pwd files the system hands it (its manifest's file handlers),
// in the window already open where there is one. The browser keeps them until the page takes
// them, which it does once its converter has started.
function takeLaunchedFiles() {
  if (!('launchQueue' in window)) return;
  window.launchQueue.setConsumer(async (launch) => {
    if (launch.files.length) convertDropped(await Promise.all(launch.files.map((handle) => handle.getFile())));
  });
}

function updateButtons() {
  $('save-all').disabled = !rows.some((row) => row.output);
}

async function saveAll() {
  let folder;
  try {
    folder = await window.showDirectoryPicker({ mode: 'readwrite' });
  } catch {
    return; // no folder chosen
  }
  for (const row of rows.filter((candidate) => candidate.output)) {
    try {
      const handle = await folder.getFileHandle(row.output.name, { create: true });
      await row.output.stream().pipeTo(await handle.createWritable());
    } catch (failure) {
      row.message.textContent = `Not saved to the folder: ${failure.message}`;
    }
  }
}

function showStartFailure(failure) {
  $('state').textContent = `The converter could not start in this browser: ${failure.message}`;
}

function setUpControls() {
  const picker = $('picker');
  $('open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    // Open, as on the window, only holds what was chosen: Convert converts it.
    openChosen(picker.files, 'opened');
    picker.value = '';
  });
  $('convert').addEventListener('click', () => {
    for (const row of rows) if (row.state === 'opened') setState(row, 'waiting');
    convertNext();
  });
  if ('showDirectoryPicker' in window) {
    $('save-all').hidden = false;
    $('save-all').addEventListener('click', saveAll);
  }
  const drop = $('drop');
  // Anywhere on the page takes a drop of files; the zone shows where.
  document.addEventListener('dragover', (event) => {
    if (!event.dataTransfer.types.includes('Files')) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) drop.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    // Folders are left out: only files can be documents.
    const files = [...event.dataTransfer.items]
      .filter((item) => item.kind === 'file' && !item.webkitGetAsEntry()?.isDirectory)
      .map((item) => item.getAsFile());
    convertDropped(files);
  });
}

// Offline: the service worker keeps the page and the converter; it is settled (installed and
// serving) before the page says it is ready, so nothing is fetched after that.
// A browser also checks for a new service worker by itself after a page has loaded (Firefox
// does so once the load event has passed): that check is waited for too, as it is queued ahead
// of the one asked for here.
async function settleServiceWorker() {
  if (!('serviceWorker' in navigator)) return;
  try {
    const registration = await navigator.serviceWorker.register('sw.js');
    const firstVisit = !registration.active;
    await navigator.serviceWorker.ready;
    // On the first visit the new worker takes the page over once it is active. (A page loaded
    // past it on purpose, by a forced reload, stays without it.)
    if (firstVisit && !navigator.serviceWorker.controller)
      await new Promise((taken) =>
        navigator.serviceWorker.addEventListener('controllerchange', taken, { once: true }),
      );
    // A page the worker served is checked after its load (Firefox); the first is not.
    if (firstVisit) return;
    if (document.readyState !== 'complete')
      await new Promise((loaded) => addEventListener('load', loaded, { once: true }));
    // Offline it cannot check, which is no failure.
    await registration.update().catch(() => {});
  } catch (failure) {
    console.warn('Offline use is not available here:', failure);
  }
}

// The controls work as soon as the converter has loaded. The page is ready, fetching nothing
// more, once the service worker is settled too: the browser's own check for a new one takes up
// to a few seconds after the load event.
async function start() {
  setUpControls();
  await holdSession(session);
  const offline = settleServiceWorker();
  await Promise.all([removeEndedSessions(session), startWorker()]);
  $('open').disabled = $('convert').disabled = false;
  $('state').textContent = '';
  takeLaunchedFiles();
  performance.mark('quillmark-usable');
  await offline;
  performance.mark('quillmark-ready');
  document.documentElement.dataset.ready = 'true';
}

start().catch(showStartFailure);
