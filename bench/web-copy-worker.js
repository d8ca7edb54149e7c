// The browser's own best copy of a File into the page's private storage, against which the
// page's conversion is measured: 8 MiB slices read with FileReaderSync, each written straight
// through a sync access handle, in a worker as the conversion is.
const slice = 8 * 1024 * 1024;
const reader = new FileReaderSync();

onmessage = async ({ data: file }) => {
  const root = await navigator.storage.getDirectory();
  const handle = await root.getFileHandle('bench-copy', { create: true });
  const access = await handle.createSyncAccessHandle();
  for (let offset = 0; offset < file.size; offset += slice)
    access.write(reader.readAsArrayBuffer(file.slice(offset, offset + slice)), { at: offset });
  access.flush();
  access.close();
  postMessage((await handle.getFile()).size);
  await root.removeEntry('bench-copy');
};
