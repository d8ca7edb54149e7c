// The conversion, off the page's thread. The converter's code is synchronous, as on the other
// systems, and a worker may read a File and write the page's private storage (OPFS)
// synchronously: this worker holds the table of files through which the streams' browser back
// end reaches the document and its output, prepares that output before the conversion begins
// (a sync access handle can only be had asynchronously) and hands the finished output to the
// page. One document at a time: the page sends the next when this one is done.
import createQuillmark from './quillmark.js';

const reader = new FileReaderSync();
// The page's own progress bars are told at most this often, in bytes written.
const progressStep = 1024 * 1024;

// What the back end calls (platform/streams/Browser/BrowserFiles.js); ids are this table's.
const files = {
  chosen: new Map(), // name -> File, for this conversion
  prepared: new Map(), // output name -> {access, job} or {failure}
  sources: new Map(),
  outputs: new Map(),
  nextId: 1,

  openSource(name) {
    const file = this.chosen.get(name);
    if (!file) throw { name: 'ENOENT' };
    const id = this.nextId++;
    this.sources.set(id, file);
    return { id, size: file.size, lastModified: file.lastModified };
  },
  readSource(id, offset, into) {
    const file = this.sources.get(id);
    let bytes;
    try {
      bytes = reader.readAsArrayBuffer(file.slice(offset, offset + into.length));
    } catch (failure) {
      // Each browser names it its own way (Firefox: NS_ERROR_FILE_NOT_FOUND for a removed file);
      // whatever the name, the File can no longer be read.
      throw { name: 'NotReadableError' };
    }
    // A File whose file on the disk was cut short since it was chosen.
    if (bytes.byteLength !== into.length) throw { name: 'NotReadableError' };
    into.set(new Uint8Array(bytes));
  },
  closeSource(id) {
    this.sources.delete(id);
  },
  createOutput(name) {
    const prepared = this.prepared.get(name);
    if (!prepared) throw { name: 'NotPrepared' };
    if (prepared.failure) throw prepared.failure;
    this.prepared.delete(name);
    const id = this.nextId++;
    this.outputs.set(id, { ...prepared, told: 0 });
    return id;
  },
  writeOutput(id, offset, bytes) {
    const output = this.outputs.get(id);
    const written = output.access.write(bytes, { at: offset });
    const done = offset + written;
    if (done - output.told >= progressStep) {
      output.told = done;
      postMessage({ type: 'progress', job: output.job, done });
    }
    return written;
  },
  flushOutput(id) {
    this.outputs.get(id).access.flush();
  },
  // The page is handed the output once the conversion has returned: nothing to do here.
  publishOutput() {},
  // Emptied at once; the page's storage drops the file itself once the conversion has returned.
  discardOutput(id) {
    this.outputs.get(id).access.truncate(0);
  },
  closeOutput(id) {
    this.outputs.get(id).access.close();
    this.outputs.delete(id);
  },
};

let quillmark;
let sessionFolder;

function convertNamed(name) {
  const size = quillmark.lengthBytesUTF8(name) + 1;
  const pointer = quillmark._malloc(size);
  quillmark.stringToUTF8(name, pointer, size);
  try {
    const outcome = quillmark._quillmark_convert(pointer);
    return { outcome, message: quillmark.UTF8ToString(quillmark._quillmark_message()) };
  } finally {
    quillmark._free(pointer);
  }
}

// The output's file, in a folder of the document's own so that two documents of one name
// never meet, and its sync access handle; or why it could not be had, for the back end to
// report as the output's creation failing.
async function prepareOutput(job, outputName) {
  try {
    const folder = await sessionFolder.getDirectoryHandle(String(job), { create: true });
    const handle = await folder.getFileHandle(outputName, { create: true });
    return { job, handle, access: await handle.createSyncAccessHandle() };
  } catch (failure) {
    return { job, failure: { name: failure.name } };
  }
}

const outcomes = ['converted', 'message', 'error'];

async function convert({ job, file }) {
  const outputName = file.name + '.rtf';
  const prepared = await prepareOutput(job, outputName);
  files.chosen.set(file.name, file);
  files.prepared.set(outputName, prepared);
  let result;
  try {
    result = convertNamed(file.name);
  } catch (crash) {
    result = { outcome: 2, message: String(crash && crash.message ? crash.message : crash) };
  } finally {
    files.chosen.clear();
    files.prepared.clear();
    // An output the conversion never took (a document that was not one, or too short); closing
    // one that it took and closed already does nothing.
    if (prepared.access) prepared.access.close();
  }
  let output = null;
  if (result.outcome === 0) output = await prepared.handle.getFile();
  else await sessionFolder.removeEntry(String(job), { recursive: true }).catch(() => {});
  postMessage({ type: 'done', job, outcome: outcomes[result.outcome], message: result.message, output });
}

const loaded = createQuillmark({ quillmarkFiles: files });
onmessage = async ({ data }) => {
  try {
    if (data.type === 'init') {
      const outputs = await (await navigator.storage.getDirectory()).getDirectoryHandle('outputs', {
        create: true,
      });
      sessionFolder = await outputs.getDirectoryHandle(data.session, { create: true });
      quillmark = await loaded;
      postMessage({ type: 'ready' });
    } else if (data.type === 'convert') {
      await convert(data);
    }
  } catch (failure) {
    postMessage({ type: 'failed', message: String(failure && failure.message ? failure.message : failure) });
  }
};
