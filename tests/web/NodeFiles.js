// The table of files that the streams' browser back end reaches (declared in
// platform/streams/Browser/FileTable.d.ts), made of files on the disk for the tests run under
// node: the page's worker fills the same table with the chosen File and an output in the
// page's private storage (WorkerFiles.js). As there, an output is written aside and takes its
// name when it is published, and one that is not is removed. The tests can make the next reads
// or writes fail as a browser's do (faults).

/**
 * @typedef {import('../../platform/streams/Browser/FileTable').FileTable & {
 *   faults: {unreadable: string | null, roomLeft: number},
 *   holds(name: string): boolean,
 * }} NodeFileTable
 */

Module['quillmarkFiles'] = (/** @returns {NodeFileTable} */ function () {
  var fs = require('fs');
  var path = require('path');
  /** @type {Map<number, {fd: number, name: string}>} */
  var sources = new Map();
  /**
   * @type {Map<number, {fd: number, name: string, aside: string, replaceExisting: boolean,
   *                     published: boolean}>}
   */
  var outputs = new Map();
  var nextId = 1;
  /** @param {string} name */
  var failure = function (name) {
    return { name: name };
  };
  /** @template T @param {Map<number, T>} table @param {number} id @returns {T} */
  var entry = function (table, id) {
    var found = table.get(id);
    if (!found) throw failure('UnknownId');
    return found;
  };
  return {
    // Set by the tests: a document whose reads fail as a File changed on the disk fails, and
    // the count of bytes after which the storage is full.
    faults: { unreadable: null, roomLeft: Infinity },

    openSource: function (name) {
      var fd = fs.openSync(name, 'r');
      var status = fs.fstatSync(fd);
      if (status.isDirectory()) {
        fs.closeSync(fd);
        throw failure('EISDIR');
      }
      var id = nextId++;
      sources.set(id, { fd: fd, name: name });
      return { id: id, size: status.size, lastModified: Math.floor(status.mtimeMs) };
    },
    readSource: function (id, offset, into) {
      var source = entry(sources, id);
      if (this.faults.unreadable === source.name) throw failure('NotReadableError');
      var done = 0;
      while (done < into.length) {
        var moved = fs.readSync(source.fd, into, done, into.length - done, offset + done);
        if (moved === 0) throw failure('NotReadableError');
        done += moved;
      }
    },
    closeSource: function (id) {
      fs.closeSync(entry(sources, id).fd);
      sources.delete(id);
    },
    // As in the page, where each output is prepared once: a name being written is taken.
    createOutput: function (name, replaceExisting) {
      if (this.holds(name)) throw failure('NotPrepared');
      if (!replaceExisting && fs.existsSync(name)) throw failure('EEXIST');
      var aside = path.join(path.dirname(name), '.' + path.basename(name) + '.' + nextId);
      var id = nextId++;
      var fd = fs.openSync(aside, 'wx');
      outputs.set(id, { fd: fd, name: name, aside: aside, replaceExisting: replaceExisting, published: false });
      return id;
    },
    writeOutput: function (id, offset, bytes) {
      var room = Math.max(0, Math.min(bytes.length, this.faults.roomLeft));
      if (room === 0 && bytes.length > 0) throw failure('QuotaExceededError');
      this.faults.roomLeft -= room;
      return fs.writeSync(entry(outputs, id).fd, bytes, 0, room, offset);
    },
    flushOutput: function (id) {
      fs.fsyncSync(entry(outputs, id).fd);
    },
    // Without replacing, a file that appeared meanwhile is left alone: linked, not renamed.
    publishOutput: function (id) {
      var output = entry(outputs, id);
      if (output.replaceExisting) fs.renameSync(output.aside, output.name);
      else {
        fs.linkSync(output.aside, output.name);
        fs.unlinkSync(output.aside);
      }
      output.published = true;
    },
    discardOutput: function (id) {
      fs.ftruncateSync(entry(outputs, id).fd, 0);
    },
    closeOutput: function (id) {
      var output = entry(outputs, id);
      fs.closeSync(output.fd);
      if (!output.published) fs.rmSync(output.aside, { force: true });
      outputs.delete(id);
    },

    // Whether the table holds name: open as a document, or as an output being written.
    holds: function (name) {
      for (var source of sources.values()) if (source.name === name) return true;
      for (var output of outputs.values()) if (output.name === name && !output.published) return true;
      return false;
    },
  };
})();
