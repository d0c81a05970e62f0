// The high-score folder: the browser's IndexedDB behind Emscripten's file system (read as the
// game starts, stored-folder.js), stored again whenever a save has changed it.
'use strict';

(function (page) {
  const SCORES_DIR = '/scores';
  let changed = false;
  let syncing = false;
  let syncAgain = false;

  // A save ends with a rename over the table file; a failed one deletes its temporary file.
  // Either is the moment the folder has reached a state worth keeping.
  function watchFolder() {
    const rename = FS.rename;
    const unlink = FS.unlink;
    FS.rename = function () {
      const r = rename.apply(this, arguments);
      changed = true;
      return r;
    };
    FS.unlink = function () {
      const r = unlink.apply(this, arguments);
      changed = true;
      return r;
    };
  }

  function persistIfChanged() {
    if (!changed || page.savesWait) return;
    changed = false;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    // One IndexedDB transaction: the stored folder is the old one or the new one.
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('vostrel: the high scores could not be stored:', err);
      if (syncAgain) {
        syncAgain = false;
        changed = true;
        persistIfChanged();
      }
    });
  }

  // One file of the folder stored under the name it is about to take, in one transaction.
  // Rejects with the storage's error when it refuses.
  function storeAs(fromPath, toPath) {
    return new Promise((resolve, reject) => {
      IDBFS.getDB(SCORES_DIR, (err, db) => {
        if (err) return reject(err);
        let transaction = null;
        try {
          const stat = FS.stat(fromPath);
          transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
          transaction.oncomplete = () => resolve();
          transaction.onabort = () => reject(transaction.error || new Error('the high scores were not stored'));
          transaction.objectStore(IDBFS.DB_STORE_NAME).put(
            { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(fromPath) }, PATH_FS.resolve(toPath));
        } catch (e) {
          if (transaction) transaction.abort();
          reject(e);
        }
      });
    });
  }

  Object.assign(page, { SCORES_DIR, watchFolder, persistIfChanged, storeAs });
})(vostrelPage);
