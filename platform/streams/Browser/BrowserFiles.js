// The browser back end's calls into the table of files, Module.quillmarkFiles (FileTable.d.ts):
// the worker fills it with the chosen document and the output prepared for it, the tests under
// node with files on the disk. Every call catches what the table throws and returns -1, keeping
// the failure's name for BrowserFiles.cpp to read and turn into an error (a JS exception would
// pass straight through the wasm frames above it and skip their clean-up).
mergeInto(LibraryManager.library, {
  // The name of the last failure: a browser's DOMException name, or node's error code.
  $quillmarkFailure: { name: '' },
  $quillmarkFailed__deps: ['$quillmarkFailure'],
  /** @param {unknown} failure @returns {number} */
  $quillmarkFailed: function (failure) {
    var e = /** @type {{name?: string, code?: string} | null} */ (failure);
    quillmarkFailure.name = String((e && e.name !== 'Error' ? e.name : e && e.code) || '');
    return -1;
  },

  quillmark_failure_name__deps: ['$quillmarkFailure'],
  /** @param {number} buffer @param {number} size */
  quillmark_failure_name: function (buffer, size) {
    stringToUTF8(quillmarkFailure.name, buffer, size);
  },

  quillmark_open_source__deps: ['$quillmarkFailed'],
  /** @param {number} name @param {number} facts */
  quillmark_open_source: function (name, facts) {
    try {
      var source = Module['quillmarkFiles'].openSource(UTF8ToString(name));
      HEAPF64[facts >> 3] = source.size;
      HEAPF64[(facts >> 3) + 1] = source.lastModified;
      return source.id;
    } catch (e) {
      return quillmarkFailed(e);
    }
  },

  quillmark_read_source__deps: ['$quillmarkFailed'],
  /** @param {number} id @param {number} offset @param {number} buffer @param {number} count */
  quillmark_read_source: function (id, offset, buffer, count) {
    try {
      Module['quillmarkFiles'].readSource(id, offset, HEAPU8.subarray(buffer, buffer + count));
      return 0;
    } catch (e) {
      return quillmarkFailed(e);
    }
  },

  /** @param {number} id */
  quillmark_close_source: function (id) {
    try {
      Module['quillmarkFiles'].closeSource(id);
    } catch {
      // Let go all the same: nothing is left to do with it.
    }
  },

  quillmark_create_output__deps: ['$quillmarkFailed'],
  /** @param {number} name @param {number} replaceExisting */
  quillmark_create_output: function (name, replaceExisting) {
    try {
      return Module['quillmarkFiles'].createOutput(UTF8ToString(name), !!replaceExisting);
    } catch (e) {
      return quillmarkFailed(e);
    }
  },

  quillmark_write_output__deps: ['$quillmarkFailed'],
  /** @param {number} id @param {number} offset @param {number} buffer @param {number} count */
  quillmark_write_output: function (id, offset, buffer, count) {
    try {
      var bytes = HEAPU8.subarray(buffer, buffer + count);
      var written = Module['quillmarkFiles'].writeOutput(id, offset, bytes);
      if (written !== count) throw { name: 'QuotaExceededError' };
      return 0;
    } catch (e) {
      return quillmarkFailed(e);
    }
  },

  quillmark_finish_output__deps: ['$quillmarkFailed'],
  /** @param {number} id @param {number} step */
  quillmark_finish_output: function (id, step) {
    try {
      var files = Module['quillmarkFiles'];
      if (step === 0) files.flushOutput(id);
      else files.publishOutput(id);
      return 0;
    } catch (e) {
      return quillmarkFailed(e);
    }
  },

  /** @param {number} id @param {number} discard */
  quillmark_end_output: function (id, discard) {
    var files = Module['quillmarkFiles'];
    // Each step is taken whatever the one before did: nothing is left to do with a failure.
    try {
      if (discard) files.discardOutput(id);
    } catch {
      // Closed all the same; the page's storage drops what was not published.
    }
    try {
      files.closeOutput(id);
    } catch {
      // Let go all the same.
    }
  },
});
