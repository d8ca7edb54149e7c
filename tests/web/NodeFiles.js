// The table of files that the streams' browser back end reaches (see
// platform/streams/Browser/BrowserFiles.h), made of files on the disk for the tests run under
// node: the page's worker fills the same table with the chosen File and an output in the
// page's private storage. As there, an output is written aside and takes its name when it is
// published, and one that is not is removed. The tests can make the next reads or writes fail
// as a browser's do (faults).
Module['quillmarkFiles'] = (function () {
  var fs = require('fs');
  var path = require('path');
  var open = new Map();
  var nextId = 1;
  var failure = function (name) {
    return { name: name };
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
      open.set(id, { fd: fd, name: name });
      return { id: id, size: status.size, lastModified: Math.floor(status.mtimeMs) };
    },
    readSource: function (id, offset, into) {
      var source = open.get(id);
      if (this.faults.unreadable === source.name) throw failure('NotReadableError');
      var done = 0;
      while (done < into.length) {
        var moved = fs.readSync(source.fd, into, done, into.length - done, offset + done);
        if (moved === 0) throw failure('NotReadableError');
        done += moved;
      }
    },
    closeSource: function (id) {
      fs.closeSync(open.get(id).fd);
      open.delete(id);
    },
    createOutput: function (name, replaceExisting) {
      if (!replaceExisting && fs.existsSync(name)) throw failure('EEXIST');
      var aside = path.join(path.dirname(name), '.' + path.basename(name) + '.' + nextId);
      var id = nextId++;
      open.set(id, { fd: fs.openSync(aside, 'wx'), name: name, aside: aside, published: false });
      return id;
    },
    writeOutput: function (id, offset, bytes) {
      var room = Math.max(0, Math.min(bytes.length, this.faults.roomLeft));
      if (room === 0 && bytes.length > 0) throw failure('QuotaExceededError');
      this.faults.roomLeft -= room;
      return fs.writeSync(open.get(id).fd, bytes, 0, room, offset);
    },
    flushOutput: function (id) {
      fs.fsyncSync(open.get(id).fd);
    },
    publishOutput: function (id) {
      var output = open.get(id);
      fs.renameSync(output.aside, output.name);
      output.published = true;
    },
    discardOutput: function (id) {
      fs.ftruncateSync(open.get(id).fd, 0);
    },
    closeOutput: function (id) {
      var output = open.get(id);
      fs.closeSync(output.fd);
      if (!output.published) fs.rmSync(output.aside, { force: true });
      open.delete(id);
    },

    // Whether the table holds name open as a document.
    holds: function (name) {
      for (var entry of open.values()) if (entry.name === name && !('aside' in entry)) return true;
      return false;
    },
  };
})();
