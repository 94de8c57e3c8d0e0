// Runs inside the game's module before it starts (emscripten --pre-js): the save folder on
// IndexedDB, the automation script handed over by the page, and the save flushes.
//
// The save file lives in the user's data folder ($HOME/.local/share/stuntline), which here is a
// folder of emscripten's IndexedDB file system. The files are loaded from IndexedDB before the
// game starts; the game writes them in memory through SQLite; after every commit the whole folder
// is written back to IndexedDB in one transaction. A write is durable once that transaction has
// completed, a few milliseconds after the commit; one flush runs at a time, and commits made while
// it runs are taken by the next.
var stuntlineDataRoot = "/home/web_user/.local/share";
// Set once the save folder has been read from IndexedDB. Before that, and after a failed read, no
// flush runs: writing the still-empty folder back would delete the save it could not read.
var stuntlineSaveLoaded = false;

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdirTree(stuntlineDataRoot);
  FS.mount(IDBFS, {}, stuntlineDataRoot);
  addRunDependency("stuntline-save");
  FS.syncfs(true, function (err) {
    if (err) {
      // Private windows and blocked storage: the game still runs, it only cannot keep its save.
      console.warn("STORE: the browser's storage cannot be read (" + err + "); progress is kept until the page closes");
      Module["stuntlineStorageError"] = String(err);
    } else {
      stuntlineSaveLoaded = true;
    }
    removeRunDependency("stuntline-save");
  });
  if (typeof Module["stuntlineScript"] === "string") {
    FS.mkdirTree("/run");
    FS.writeFile("/run/script.txt", Module["stuntlineScript"]);
  }
});

(function () {
  var running = false;
  var again = false;
  var waiters = [];
  var flushes = 0;
  var failures = 0;

  function settle() {
    if (running || again) return;
    var list = waiters;
    waiters = [];
    list.forEach(function (resolve) { resolve(); });
  }

  function flush() {
    if (!stuntlineSaveLoaded) return;
    if (running) {
      again = true;
      return;
    }
    running = true;
    again = false;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) {
        failures++;
        console.warn("STORE: the save could not be written to the browser's storage (" + err + ")");
      } else {
        flushes++;
      }
      if (again) flush();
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
    return { flushes: flushes, failures: failures, pending: running || again };
  };
  // A tab going to the background may be closed without another chance.
  if (typeof document !== "undefined") {
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") flush();
    });
  }
})();
