// The table of files (FileTable.d.ts) as the page's worker fills it: the document the user chose
// or dropped, read with FileReaderSync, and the output prepared for it in the page's private
// storage, written through a sync access handle. A worker may read a File and write the storage
// synchronously, as the converter's code needs, but a sync access handle can only be had
// asynchronously: the output is prepared before the conversion begins, and let go after it.
import { openJobFolder, removeJob } from './OutputStorage.js';

// The page's own progress bars are told at most this often, in bytes written.
const progressStep = 1024 * 1024;

/**
 * @typedef {import('./FileTable').FileTable} FileTable
 * @typedef {import('./FileTable').OpenedSource} OpenedSource
 * @typedef {import('./FileTable').Failure} Failure
 * @typedef {{job: number, handle?: FileSystemFileHandle, access?: FileSystemSyncAccessHandle,
 *            failure?: Failure}} PreparedOutput
 */

/** @param {string} name @returns {Failure} */
function failure(name) {
  return { name };
}

// An id the table never gave, or gave up: the back end's mistake, an I/O error to it.
const unknownId = failure('UnknownId');

/** @implements {FileTable} */
export class WorkerFiles {
  /**
   * @param {FileSystemDirectoryHandle} sessionFolder the page's folder of outputs
   * @param {(job: number, done: number) => void} onProgress told of the bytes written so far
   */
  constructor(sessionFolder, onProgress) {
    this.sessionFolder = sessionFolder;
    this.onProgress = onProgress;
    this.reader = new FileReaderSync();
    /** @type {Map<string, File>} the documents of this conversion, by name */
    this.chosen = new Map();
    /** @type {Map<string, PreparedOutput>} their outputs, by name, until created */
    this.prepared = new Map();
    /** @type {Map<number, File>} */
    this.sources = new Map();
    /** @type {Map<number, PreparedOutput & {told: number}>} */
    this.outputs = new Map();
    this.nextId = 1;
    /** @type {PreparedOutput | null} */
    this.current = null;
  }

  /**
   * Before a conversion: the document under its own name, and its output's file under
   * outputName, in the document's folder, with its sync access handle; or why that could not be
   * had, which the back end then reports as the output's creation failing.
   * @param {number} job the page's id of the document
   * @param {File} file
   * @param {string} outputName
   */
  async offer(job, file, outputName) {
    /** @type {PreparedOutput} */
    let prepared;
    try {
      const folder = await openJobFolder(this.sessionFolder, job);
      const handle = await folder.getFileHandle(outputName, { create: true });
      prepared = { job, handle, access: await handle.createSyncAccessHandle() };
    } catch (refused) {
      prepared = { job, failure: failure(/** @type {{name?: string}} */ (refused)?.name ?? String(refused)) };
    }
    this.current = prepared;
    this.chosen.set(file.name, file);
    this.prepared.set(outputName, prepared);
  }

  /**
   * After the conversion: the output, for the page to offer, when it was converted; otherwise
   * its folder is removed.
   * @param {boolean} converted
   * @returns {Promise<File | null>}
   */
  async settle(converted) {
    const prepared = this.current;
    this.current = null;
    this.chosen.clear();
    this.prepared.clear();
    if (!prepared) return null;
    // An output the conversion never took (a document that was not one, or too short); closing
    // one that it took and closed already does nothing.
    prepared.access?.close();
    if (converted && prepared.handle) return prepared.handle.getFile();
    await removeJob(this.sessionFolder, prepared.job);
    return null;
  }

  /** @param {string} name @returns {OpenedSource} */
  openSource(name) {
    const file = this.chosen.get(name);
    if (!file) throw failure('ENOENT');
    const id = this.nextId++;
    this.sources.set(id, file);
    return { id, size: file.size, lastModified: file.lastModified };
  }

  /** @param {number} id @param {number} offset @param {Uint8Array} into */
  readSource(id, offset, into) {
    const file = this.sources.get(id);
    if (!file) throw unknownId;
    let bytes;
    try {
      bytes = this.reader.readAsArrayBuffer(file.slice(offset, offset + into.length));
    } catch {
      // Each browser names it its own way (Firefox: NS_ERROR_FILE_NOT_FOUND for a removed file);
      // whatever the name, the File can no longer be read.
      throw failure('NotReadableError');
    }
    // A File whose file on the disk was cut short since it was chosen.
    if (bytes.byteLength !== into.length) throw failure('NotReadableError');
    into.set(new Uint8Array(bytes));
  }

  /** @param {number} id */
  closeSource(id) {
    this.sources.delete(id);
  }

  /** @param {string} name @returns {number} */
  createOutput(name) {
    const prepared = this.prepared.get(name);
    if (!prepared) throw failure('NotPrepared');
    if (prepared.failure) throw prepared.failure;
    this.prepared.delete(name);
    const id = this.nextId++;
    this.outputs.set(id, { ...prepared, told: 0 });
    return id;
  }

  /** @param {number} id @param {number} offset @param {Uint8Array} bytes @returns {number} */
  writeOutput(id, offset, bytes) {
    const output = this.outputOf(id);
    const written = this.accessOf(output).write(bytes, { at: offset });
    const done = offset + written;
    if (done - output.told >= progressStep) {
      output.told = done;
      this.onProgress(output.job, done);
    }
    return written;
  }

  /** @param {number} id */
  flushOutput(id) {
    this.accessOf(this.outputOf(id)).flush();
  }

  // The page is handed the output once the conversion has returned: nothing to do here.
  publishOutput() {}

  // Emptied at once; the storage drops the file itself once the conversion has returned.
  /** @param {number} id */
  discardOutput(id) {
    this.accessOf(this.outputOf(id)).truncate(0);
  }

  /** @param {number} id */
  closeOutput(id) {
    this.accessOf(this.outputOf(id)).close();
    this.outputs.delete(id);
  }

  /** @param {number} id */
  outputOf(id) {
    const output = this.outputs.get(id);
    if (!output) throw unknownId;
    return output;
  }

  /** @param {PreparedOutput} output */
  accessOf(output) {
    if (!output.access) throw unknownId;
    return output.access;
  }
}
