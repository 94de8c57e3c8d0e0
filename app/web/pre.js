// Runs inside the game's module before it starts (emscripten --pre-js): the save folder on
// IndexedDB, the automation script handed over by the page, and the save flushes.
//
// The save file lives in the user's data folder ($HOME/.local/share/stuntline), which here is a
// folder of emscripten's IndexedDB file system. The files are loaded from IndexedDB before the
// game starts; the game writes them in memory through SQLite; after every commit the whole folder
// is written back to IndexedDB in one transaction. A write is durable once that transaction has
// completed, a few milliseconds after the commit; one flush runs at a time, and commits made while
// it runs are taken by the next one.
var stuntlineDataRoot = "/home/web_user/.local/share";
// Set once the save folder has been read from IndexedDB (and this tab holds it). Before that, and
// after a failed read, no flush runs: writing the still-empty folder back would delete the save
// it could not read.
var stuntlineSaveLoaded = false;

Module["preRun"] = Module["preRun"] || [];
// The page that holds the save: a second tab of the game finds it held, plays from what is
// saved, and keeps its own progress in memory only, so it never writes an older state over the
// first tab's (as a second copy of the game on the desktop finds the file in use). The lock is
// the browser's, released when the tab closes.
var stuntlineSaveHeld = true;

function stuntlineHoldSave(done) {
  if (typeof navigator === "undefined" || !navigator.locks) return done();
  navigator.locks
    .request("stuntline-save", { ifAvailable: true }, function (lock) {
      if (!lock) {
        stuntlineSaveHeld = false;
        console.warn("STORE: the game is open in another tab, which keeps the save; this tab's progress is not saved");
        done();
        return;
      }
      done();
      return new Promise(function () {});  // held for the page's lifetime
    })
    .catch(function () { done(); });
}

Module["preRun"].push(function () {
  FS.mkdirTree(stuntlineDataRoot);
  FS.mount(IDBFS, {}, stuntlineDataRoot);
  addRunDependency("stuntline-save");
  stuntlineHoldSave(function () {
    FS.syncfs(true, function (err) {
      if (err) {
        // Private windows and blocked storage: the game still runs, it only cannot keep its save.
        console.warn("STORE: the browser's storage cannot be read (" + err + "); progress is kept until the page closes");
        Module["stuntlineStorageError"] = String(err);
      } else {
        stuntlineSaveLoaded = stuntlineSaveHeld;
      }
      removeRunDependency("stuntline-save");
    });
  });
  if (typeof Module["stuntlineScript"] === "string") {
    FS.mkdirTree("/run");
    FS.writeFile("/run/script.txt", Module["stuntlineScript"]);
  }
});

(function () {
  // The flush writes a snapshot of the whole save folder, taken in one go between two frames
  // (no SQLite transaction is ever open then), in one IndexedDB transaction that also deletes
  // what the folder no longer holds. emscripten's own syncfs lists the files first and reads
  // them only after an asynchronous step, in which the game may change or remove one (closing
  // the save removes its log): that would store a log that no longer belongs to its database.
  var running = false;
  var dirty = false;
  var waiters = [];
  var flushes = 0;
  var failures = 0;

  function snapshot() {
    var entries = {};
    var check = [stuntlineDataRoot];
    while (check.length) {
      var dir = check.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = PATH.join2(dir, name);
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          entries[path] = { timestamp: stat.mtime, mode: stat.mode };
          check.push(path);
        } else if (FS.isFile(stat.mode)) {
          var node = FS.lookupPath(path).node;
          // A copy: the game goes on writing into the file's own array.
          var contents = MEMFS.getFileDataAsTypedArray(node).slice();
          entries[path] = { timestamp: stat.mtime, mode: stat.mode, contents: contents };
        }
      });
    }
    return entries;
  }

  function write(entries, callback) {
    IDBFS.getDB(stuntlineDataRoot, function (err, db) {
      if (err) return callback(err);
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      } catch (e) {
        return callback(e);
      }
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      tx.oncomplete = function () { callback(null); };
      tx.onabort = function () { callback(tx.error || new Error("the transaction was aborted")); };
      var keys = store.getAllKeys();
      keys.onsuccess = function () {
        keys.result.forEach(function (key) {
          if (!Object.prototype.hasOwnProperty.call(entries, key)) store.delete(key);
        });
        Object.keys(entries).forEach(function (path) { store.put(entries[path], path); });
      };
    });
  }

  function settle() {
    if (running || dirty) return;
    var list = waiters;
    waiters = [];
    list.forEach(function (resolve) { resolve(); });
  }

  function flush() {
    if (!stuntlineSaveLoaded) return;
    dirty = true;
    if (running) return;  // the flush under way takes a new snapshot when it is done
    running = true;
    dirty = false;
    var entries;
    try {
      entries = snapshot();
    } catch (e) {
      running = false;
      failures++;
      console.warn("STORE: the save folder could not be read for the browser's storage (" + e + ")");
      settle();
      return;
    }
    write(entries, function (err) {
      running = false;
      if (err) {
        failures++;
        console.warn("STORE: the save could not be written to the browser's storage (" + err + ")");
      } else {
        flushes++;
      }
      if (dirty) flush();
      else settle();
    });
  }

  Module["stuntlineSaveCommitted"] = flush;
  // For the page and tests: resolves once every commit so far has reached IndexedDB.
  Module["stuntlineSaveSettled"] = function () {
    return new Promise(function (resolve) {
      waiters.push(resolve);
      settle();
    });
  };
  Module["stuntlineSaveStats"] = function () {
    return { flushes: flushes, failures: failures, pending: running || dirty, held: stuntlineSaveHeld };
  };
  // A tab going to the background may be closed without another chance.
  if (typeof document !== "undefined") {
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") flush();
    });
  }
})();
