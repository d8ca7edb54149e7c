// The table of files through which the streams' browser back end reaches its files: the wasm
// module finds it as Module.quillmarkFiles and calls it from BrowserFiles.js, one synchronous
// call for each call of BrowserFiles.h. The page's worker fills it with the document the user
// chose and the output prepared for it in the page's private storage (WorkerFiles.js); the tests
// under node with files on the disk (tests/web/NodeFiles.js). Both are checked against this
// declaration, and so is the caller.
//
// Ids are the table's own, counted from 1, one series for documents and outputs alike. A method
// that fails throws a Failure, which BrowserFiles.js catches and hands to the back end by its
// name; a name the back end does not know is an I/O error.

export interface Failure {
  // A browser's DOMException name ("NotReadableError", "QuotaExceededError", "NotFoundError"),
  // node's error code ("ENOENT", "EEXIST", "ENOSPC", "EISDIR"), or "NotPrepared".
  name: string;
}

export interface OpenedSource {
  id: number;
  size: number;
  lastModified: number; // milliseconds since 1970, as File.lastModified
}

export interface FileTable {
  // The document registered under name, held until closeSource.
  openSource(name: string): OpenedSource;
  // Fills into with the bytes from offset, all of them, or throws.
  readSource(id: number, offset: number, into: Uint8Array): void;
  closeSource(id: number): void;

  // The output registered under name, written aside until it is published.
  createOutput(name: string, replaceExisting: boolean): number;
  // Writes bytes at offset; returns how many it took, fewer only when the storage is full.
  writeOutput(id: number, offset: number, bytes: Uint8Array): number;
  flushOutput(id: number): void;
  // The finished output takes its name: it may now be offered.
  publishOutput(id: number): void;
  // An output given up: emptied, so that nothing of it is offered or kept.
  discardOutput(id: number): void;
  closeOutput(id: number): void;
}
