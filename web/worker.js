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

const outcomes = ['converted', 'message', 'error'];

async function convert({ job, file }) {
  await files.offer(job, file, file.name + '.rtf');
  let result;
  try {
    result = convertNamed(file.name);
  } catch (crash) {
    result = { outcome: 2, message: String(crash && crash.message ? crash.message : crash) };
  }
  const output = await files.settle(result.outcome === 0);
  postMessage({ type: 'done', job, outcome: outcomes[result.outcome], message: result.message, output });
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
