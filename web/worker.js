// The conversion, off the page's thread: the page's messages. The converter's code is
// synchronous, as on the other systems; the streams' browser back end reaches the document and
// its output through the table of files that this worker fills for each conversion
// (WorkerFiles.js), and the finished output is handed to the page. One document at a time: the
// page sends the next when this one is done.
import createQuillmark from './quillmark.js';
import { openSessionFolder } from './OutputStorage.js';
import { WorkerFiles } from './WorkerFiles.js';

let quillmark;
let files;

// Calls the module's function named with a string, and reads the string it returns.
function callWithName(call, name) {
  const size = quillmark.lengthBytesUTF8(name) + 1;
  const pointer = quillmark._malloc(size);
  quillmark.stringToUTF8(name, pointer, size);
  try {
    return quillmark.UTF8ToString(call(pointer));
  } finally {
    quillmark._free(pointer);
  }
}

// The outcome is the document's state as the page names it: converted, message or error.
async function convert({ job, file }) {
  await files.offer(job, file, callWithName(quillmark._quillmark_output_name, file.name));
  let result;
  try {
    const outcome = callWithName(quillmark._quillmark_convert, file.name);
    result = { outcome, message: quillmark.UTF8ToString(quillmark._quillmark_message()) };
  } catch (crash) {
    result = { outcome: 'error', message: String(crash && crash.message ? crash.message : crash) };
  }
  const output = await files.settle(result.outcome === 'converted');
  postMessage({ type: 'done', job, outcome: result.outcome, message: result.message, output });
}

// Loaded at once, while the page starts; the table is the module's once the page's storage is
// open.
const loaded = createQuillmark();
onmessage = async ({ data }) => {
  try {
    if (data.type === 'init') {
      files = new WorkerFiles(await openSessionFolder(data.session), (job, done) =>
        postMessage({ type: 'progress', job, done }),
      );
      quillmark = await loaded;
      quillmark.quillmarkFiles = files;
      postMessage({ type: 'ready' });
    } else if (data.type === 'convert') {
      await convert(data);
    }
  } catch (failure) {
    postMessage({ type: 'failed', message: String(failure && failure.message ? failure.message : failure) });
  }
};
