// The browser back end's calls into the table of files, Module.quillmarkFiles (FileTable.d.ts):
// the worker fills it with the chosen document and the output prepared for it,
// the tests under node with files on the disk. Every call catches what the table throws and
// returns it as a negative code, since a JS exception would pass straight through the wasm
// frames above it and skip their clean-up.
mergeInto(LibraryManager.library, {
  // The codes BrowserFiles.cpp turns into error codes, by the browser's or node's name of a failure.
  /** @param {unknown} failure @returns {number} */
  $quillmarkErrorCode: function (failure) {
    var e = /** @type {{name?: string, code?: string} | null} */ (failure);
    var name = e && e.name !== 'Error' ? e.name : e && e.code;
    switch (name) {
      case 'NotReadableError': // a chosen file changed or removed after it was chosen
      case 'NotFoundError':
        return -1;
      case 'NotPrepared':
        return -2;
      case 'QuotaExceededError':
      case 'ENOSPC':
        return -3;
      case 'ENOENT':
        return -4;
      case 'EEXIST':
        return -5;
      case 'EISDIR':
        return -7;
      default:
        return -6;
    }
  },

  quillmark_open_source__deps: ['$quillmarkErrorCode'],
  /** @param {number} name @param {number} facts */
  quillmark_open_source: function (name, facts) {
    try {
      var source = Module['quillmarkFiles'].openSource(UTF8ToString(name));
      HEAPF64[facts >> 3] = source.size;
      HEAPF64[(facts >> 3) + 1] = source.lastModified;
      return source.id;
    } catch (e) {
      return quillmarkErrorCode(e);
    }
  },

  quillmark_read_source__deps: ['$quillmarkErrorCode'],
  /** @param {number} id @param {number} offset @param {number} buffer @param {number} count */
  quillmark_read_source: function (id, offset, buffer, count) {
    try {
      Module['quillmarkFiles'].readSource(id, offset, HEAPU8.subarray(buffer, buffer + count));
      return 0;
    } catch (e) {
      return quillmarkErrorCode(e);
    }
  },

  /** @param {number} id */
  quillmark_close_source: function (id) {
    try {
      Module['quillmarkFiles'].closeSource(id);
    } catch (e) {}
  },

  quillmark_create_output__deps: ['$quillmarkErrorCode'],
  /** @param {number} name @param {number} replaceExisting */
  quillmark_create_output: function (name, replaceExisting) {
    try {
      return Module['quillmarkFiles'].createOutput(UTF8ToString(name), !!replaceExisting);
    } catch (e) {
      return quillmarkErrorCode(e);
    }
  },

  quillmark_write_output__deps: ['$quillmarkErrorCode'],
  /** @param {number} id @param {number} offset @param {number} buffer @param {number} count */
  quillmark_write_output: function (id, offset, buffer, count) {
    try {
      var bytes = HEAPU8.subarray(buffer, buffer + count);
      var written = Module['quillmarkFiles'].writeOutput(id, offset, bytes);
      return written === count ? 0 : -3;
    } catch (e) {
      return quillmarkErrorCode(e);
    }
  },

  quillmark_finish_output__deps: ['$quillmarkErrorCode'],
  /** @param {number} id @param {number} step */
  quillmark_finish_output: function (id, step) {
    try {
      var files = Module['quillmarkFiles'];
      if (step === 0) files.flushOutput(id);
      else files.publishOutput(id);
      return 0;
    } catch (e) {
      return quillmarkErrorCode(e);
    }
  },

  /** @param {number} id @param {number} discard */
  quillmark_end_output: function (id, discard) {
    var files = Module['quillmarkFiles'];
    try {
      if (discard) files.discardOutput(id);
    } catch (e) {}
    try {
      files.closeOutput(id);
    } catch (e) {}
  },
});
