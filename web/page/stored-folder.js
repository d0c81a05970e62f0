// The stored high-score folder at the game's start: the database and the folder's entries as
// index.html read them while the game's code came, written into the game's file system.
'use strict';

(function (page) {
  const SCORES_DIR = page.SCORES_DIR;

  // The database as index.html opened it, given to the file system, which then stores the
  // folder without opening it again. Resolves to the folder's entries as index.html read
  // them, or null where they are to be read afresh: nothing was read, or the database is of
  // another layout (an older build's), which is closed for the file system to open and
  // upgrade itself.
  function openedScores() {
    return Promise.resolve(window.vostrelScores).then((opened) => {
      if (!opened) return null;
      const db = opened.db;
      if (db.version !== IDBFS.DB_VERSION || !db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) {
        db.close();
        return null;
      }
      IDBFS.dbs[SCORES_DIR] = db;
      return opened.entries;
    }, () => null);
  }

  // The stored folder written into the game's file system as reading it from the database
  // would: folders before the files in them, each with its stored mode and time (so that the
  // next store sees them unchanged). Calls back with the first error.
  function populate(entries, callback) {
    let error = null;
    for (const entry of entries.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0))) {
      if (!String(entry[0]).startsWith(SCORES_DIR + '/')) continue;
      IDBFS.storeLocalEntry(entry[0], entry[1], (e) => (error = error || e));
    }
    callback(error);
  }

  Object.assign(page, { openedScores, populate });
})(vostrelPage);
