// Saves that reach the browser's storage before the game goes on.
//
// Where the browser can hold the game's code while a promise settles (WebAssembly's promise
// integration), a save's file steps wait for the storage. Its temporary file is created under
// a lock that every tab of the site shares, once the stored folder has been read afresh: the
// save starts from another tab's latest table. The rename that puts the new table in place
// returns once the folder is stored; one the storage refuses is undone and is the rename's
// error, as a full disk is on the desktop: the game's own box, the entry left open, the old
// table whole. Elsewhere the folder is stored after the step.
'use strict';

(function (page) {
  const TEMP_FILE = 'vostrel.$$$';
  const O_CREAT = 0o100;
  const O_DIRECTORY = 0o200000;
  const O_NOFOLLOW = 0o400000;
  const ENOSPC = 51;
  const EIO = 29;
  let releaseSaveLock = null;

  // A save's temporary: the name, with a tail of its own.
  const isTemp = (path) => path.split('/').pop().toLowerCase().startsWith(TEMP_FILE);
  const syncfs = (populate) => new Promise((resolve, reject) => FS.syncfs(populate, (e) => (e ? reject(e) : resolve())));

  function saveLock() {
    if (releaseSaveLock || !navigator.locks) return Promise.resolve();
    return new Promise((granted) =>
      navigator.locks.request('vostrel-scores', () => new Promise((release) => {
        releaseSaveLock = release;
        granted();
      })));
  }

  // A save is over with the step it ran in.
  function endSave() {
    if (releaseSaveLock) releaseSaveLock();
    releaseSaveLock = null;
  }

  // The syscalls a save goes through, made to wait for the storage where it is their file.
  // A save's first open in a step (the lock on the table, or on its folder before the first
  // save, or its temporary) takes the lock and reads the stored folder afresh.
  function openForSave(path, flags, varargs) {
    const locks = (flags & O_NOFOLLOW && !(flags & O_CREAT)) || flags & O_DIRECTORY || (flags & O_CREAT && isTemp(UTF8ToString(path)));
    if (!page.inStep || releaseSaveLock || !locks) return ___syscall_open(path, flags, varargs);
    return saveLock()
      .then(() => syncfs(true))
      .catch((e) => console.warn('vostrel: the stored high scores could not be read again:', e))
      .then(() => ___syscall_open(path, flags, varargs));
  }

  function renameForSave(from, to) {
    const fromPath = UTF8ToString(from);
    if (!isTemp(fromPath)) return ___syscall_rename(from, to);
    // Stored first, renamed once stored: a refusal leaves the page's folder as it was.
    return page.storeAs(fromPath, UTF8ToString(to)).then(() => ___syscall_rename(from, to), (e) => {
      console.warn('vostrel: the high scores could not be stored:', e);
      return e && e.name === 'QuotaExceededError' ? -ENOSPC : -EIO;
    });
  }

  // Given the game's imports before it is instantiated. The exports that reach the file
  // system (the start, which reads the table, and the step, which may save it) are found by
  // the names Emscripten gave them.
  let fileExports = null;
  function savesWaitForStorage(imports) {
    const name = (stub) => (/\["asm"\]\["([^"]+)"\]/.exec(String(stub)) || [])[1];
    const names = { _main: name(Module._main), _vostrel_step: name(Module._vostrel_step) };
    if (typeof WebAssembly.Suspending !== 'function' || typeof WebAssembly.promising !== 'function' ||
        !names._main || !names._vostrel_step)
      return imports;
    fileExports = names;
    const env = imports.a || imports.env;
    for (const name of Object.keys(env)) {
      if (env[name] === ___syscall_open) env[name] = new WebAssembly.Suspending(openForSave);
      else if (env[name] === ___syscall_rename) env[name] = new WebAssembly.Suspending(renameForSave);
    }
    return imports;
  }

  // Once instantiated, before the game can start: the syscalls above may only be reached from
  // within a promising export.
  function stepWaitsForStorage(instance) {
    if (!fileExports) return;
    for (const name of Object.keys(fileExports)) Module[name] = WebAssembly.promising(instance.exports[fileExports[name]]);
    page.savesWait = page.state.savesWait = true;
  }

  Object.assign(page, { endSave, savesWaitForStorage, stepWaitsForStorage });
})(vostrelPage);
