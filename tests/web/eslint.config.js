// ESLint's rules for every JavaScript file of the project, by where it runs. Run from the top of
// the project (the web tests' web_javascript_lint):
//   node tests/web/node_modules/eslint/bin/eslint.js -c tests/web/eslint.config.js .
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['**/node_modules/', 'build*/', 'bench-data/'] },
  js.configs.recommended,
  // The page, its worker and their modules: ES modules in a browser.
  {
    files: ['web/**/*.js', 'platform/streams/Browser/WorkerFiles.js', 'platform/streams/Browser/OutputStorage.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser } },
  },
  {
    files: ['web/worker.js', 'platform/streams/Browser/WorkerFiles.js', 'bench/web-copy-worker.js'],
    languageOptions: { globals: { ...globals.worker } },
  },
  // Linked into the wasm module by emscripten: a JS library, and the tests' --pre-js table.
  {
    files: ['platform/streams/Browser/BrowserFiles.js', 'tests/web/NodeFiles.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        Module: 'writable',
        mergeInto: 'readonly',
        LibraryManager: 'readonly',
        HEAPU8: 'readonly',
        HEAPF64: 'readonly',
        UTF8ToString: 'readonly',
        stringToUTF8: 'readonly',
        // BrowserFiles.js's own, named as its functions' dependencies.
        quillmarkFailure: 'readonly',
        quillmarkFailed: 'readonly',
      },
    },
  },
  { files: ['tests/web/NodeFiles.js'], languageOptions: { globals: { ...globals.node } } },
  // The tests, the benchmark and the scripts under node; the functions they run in a page see
  // the browser's names.
  {
    files: ['**/*.mjs', 'tests/web/eslint.config.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
