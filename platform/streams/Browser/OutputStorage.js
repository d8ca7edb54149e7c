// Where the outputs live in the page's private storage (OPFS): outputs/<session>/<job>/<name>.
// Each open page is a session with a folder of its own, which a lock marks as in use for as long
// as the page is open, since a download may read an output at any time; each document converted
// has a folder of its own in it, so that two documents of one name never meet. The page holds
// the lock and removes what pages that are gone left; its worker writes the outputs.

const outputsFolder = 'outputs';

/** @param {string} session */
function lockName(session) {
  return `quillmark-outputs-${session}`;
}

async function openOutputsFolder() {
  const root = await navigator.storage.getDirectory();
  return root.getDirectoryHandle(outputsFolder, { create: true });
}

/**
 * Resolves once the page holds its session's lock, which it keeps until it is closed.
 * @param {string} session
 * @returns {Promise<void>}
 */
export function holdSession(session) {
  return new Promise((held) => {
    navigator.locks.request(lockName(session), () => {
      held();
      return new Promise(() => {});
    });
  });
}

/**
 * Removes the folders of the sessions whose pages are gone (their locks free).
 * @param {string} session this page's own
 */
export async function removeEndedSessions(session) {
  const outputs = await openOutputsFolder();
  for await (const name of outputs.keys()) {
    if (name === session) continue;
    await navigator.locks.request(lockName(name), { ifAvailable: true }, async (lock) => {
      if (lock) await outputs.removeEntry(name, { recursive: true }).catch(() => {});
    });
  }
}

/**
 * @param {string} session
 * @returns {Promise<FileSystemDirectoryHandle>}
 */
export async function openSessionFolder(session) {
  return (await openOutputsFolder()).getDirectoryHandle(session, { create: true });
}

/**
 * The folder of one document's output.
 * @param {FileSystemDirectoryHandle} sessionFolder
 * @param {number} job
 */
export function openJobFolder(sessionFolder, job) {
  return sessionFolder.getDirectoryHandle(String(job), { create: true });
}

/**
 * Removes what one document left. A worker's hold on its output ends a little after the worker
 * is stopped: given attempts, it is tried that many times, 100 ms apart.
 * @param {FileSystemDirectoryHandle} sessionFolder
 * @param {number} job
 * @param {number} [attempts]
 */
export async function removeJob(sessionFolder, job, attempts = 1) {
  for (let attempt = 1; ; attempt++) {
    try {
      await sessionFolder.removeEntry(String(job), { recursive: true });
      return;
    } catch (failure) {
      if (failure instanceof DOMException && failure.name === 'NotFoundError') return;
      if (attempt >= attempts) return;
      await new Promise((retry) => setTimeout(retry, 100));
    }
  }
}
