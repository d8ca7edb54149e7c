// The browser's own fastest copy of a File into the page's private storage, against which the
// page's conversion is measured, in a worker as the conversion is:
// - 'blob' (Chromium's fastest): the File handed whole to a writable stream of the storage;
// - 'slices' (Firefox's fastest, where the former is slow): 8 MiB slices read with
//   FileReaderSync into one reused buffer, each written with one write of a sync access handle.
const slice = 8 * 1024 * 1024;

/** @param {FileSystemFileHandle} handle @param {File} file */
async function copyWhole(handle, file) {
  const writable = await handle.createWritable();
  await writable.write(file);
  await writable.close();
}

/** @param {FileSystemFileHandle} handle @param {File} file */
async function copyBySlices(handle, file) {
  const reader = new FileReaderSync();
  const buffer = new Uint8Array(slice);
  const access = await handle.createSyncAccessHandle();
  for (let offset = 0; offset < file.size; offset += slice) {
    const bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + slice)));
    buffer.set(bytes);
    access.write(buffer.subarray(0, bytes.length), { at: offset });
  }
  access.flush();
  access.close();
}

onmessage = async ({ data: { file, way } }) => {
  const root = await navigator.storage.getDirectory();
  const handle = await root.getFileHandle('bench-copy', { create: true });
  await (way === 'blob' ? copyWhole : copyBySlices)(handle, file);
  postMessage((await handle.getFile()).size);
  await root.removeEntry('bench-copy');
};
