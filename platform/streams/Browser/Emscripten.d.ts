// What the back end's JavaScript finds around it once emscripten has linked it into the wasm
// module: BrowserFiles.js as a JS library, and a --pre-js file (the tests' NodeFiles.js) that
// fills the table of files. Declared for the check of the table's contract (FileTable.d.ts).

import type { FileTable } from './FileTable';

declare global {
  // The module object, which holds the table of files.
  var Module: { quillmarkFiles: FileTable };
  // A JS library's functions, merged into the module.
  var LibraryManager: { library: object };
  function mergeInto(library: object, functions: object): void;
  // The wasm memory and the C strings in it.
  var HEAPU8: Uint8Array;
  var HEAPF64: Float64Array;
  function UTF8ToString(pointer: number): string;
  function stringToUTF8(text: string, pointer: number, size: number): void;
  // BrowserFiles.js's own, which its functions name as dependencies ($quillmarkFailed).
  var quillmarkFailure: { name: string };
  function quillmarkFailed(failure: unknown): number;
}
