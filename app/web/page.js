// The page around the game: loading progress, the run's arguments from the address, the log,
// audio unlocking, full screen and landscape, and a small hook (window.stuntline) that tests and
// the page read. Loaded before stuntline.js, which picks up the Module object set here.
(function () {
  "use strict";
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var statusLine = document.getElementById("status");
  var bar = document.querySelector("#bar > div");
  var rotateHint = document.getElementById("rotate");

  // What a test or the page can read: the game's output lines, the frames drawn, when the first
  // one came, and the exit code once a run (a script, the autopilot campaign) has ended.
  var hook = {
    lines: [],
    frames: 0,
    started: performance.now(),
    firstFrameMs: null,
    exitCode: null,
    ready: false,
    saveSettled: function () { return Module.stuntlineSaveSettled ? Module.stuntlineSaveSettled() : Promise.resolve(); },
    saveStats: function () { return Module.stuntlineSaveStats ? Module.stuntlineSaveStats() : null; },
  };
  window.stuntline = hook;

  // The run's arguments: the address may name a first scene, a seed, the offline switch, the
  // autopilot campaign, the fixed clock, or an automation script (its text, URL-encoded). They
  // only steer the game as its own flags do on the desktop.
  var args = [];
  var script = params.get("script");
  if (script !== null) args.push("--script", "/run/script.txt");
  if (params.get("scene")) args.push("--scene", params.get("scene"));
  if (params.get("seed") && /^[0-9]+$/.test(params.get("seed"))) args.push("--seed", params.get("seed"));
  if (params.get("offline") === "1") args.push("--offline");
  if (params.get("autoplay") === "1") args.push("--autoplay");
  if (params.get("clock") === "fixed") args.push("--fixed-clock");
  args.push("--content", "/content");

  function keep(line) {
    hook.lines.push(line);
    if (hook.lines.length > 20000) hook.lines.splice(0, 10000);
  }

  function setStatus(text) {
    if (!text) return;
    // emscripten reports downloads as "Downloading data... (got/total)".
    var m = text.match(/\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/);
    if (m) {
      bar.style.width = Math.round((100 * parseFloat(m[1])) / parseFloat(m[2])) + "%";
      statusLine.textContent = "Loading…";
    } else {
      statusLine.textContent = text;
    }
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    stuntlineScript: script === null ? undefined : script,
    print: function (text) {
      keep(text);
      console.log(text);
    },
    // The engine's log: one line per message, its level in brackets.
    printErr: function (text) {
      keep(text);
      if (/^\[error\]/.test(text)) console.error(text);
      else if (/^\[warning\]/.test(text)) console.warn(text);
      else console.log(text);
    },
    setStatus: setStatus,
    monitorRunDependencies: function (left) {
      if (left === 0) bar.style.width = "100%";
    },
    onRuntimeInitialized: function () {
      hook.ready = true;
    },
    onAbort: function (what) {
      loading.classList.remove("hidden");
      statusLine.textContent = "The game stopped: " + what;
    },
    stuntlineFrameDone: function () {
      hook.frames++;
      if (hook.firstFrameMs === null) {
        hook.firstFrameMs = performance.now() - hook.started;
        loading.classList.add("hidden");
        rotateHint.classList.add("armed");
      }
    },
    stuntlineRunEnded: function (code) {
      hook.exitCode = code;
      console.log("stuntline: the run ended with exit code " + code);
    },
  };

  if (!window.WebGL2RenderingContext) {
    statusLine.textContent = "This browser has no WebGL 2, which the game needs.";
  }
  window.addEventListener("error", function (e) {
    statusLine.textContent = "The game could not start: " + e.message;
  });

  // Browsers start audio suspended until the player touches the page.
  function unlockAudio() {
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (context && context.state === "suspended") context.resume();
    if (context && context.state === "running") {
      ["pointerdown", "touchend", "keydown"].forEach(function (type) {
        window.removeEventListener(type, unlockAudio, true);
      });
    }
  }
  ["pointerdown", "touchend", "keydown"].forEach(function (type) {
    window.addEventListener(type, unlockAudio, true);
  });

  // On a phone the game takes the whole screen, turned to landscape where the browser allows it,
  // at the first tap (full screen is only granted inside one). On a desktop F11 does it, as in
  // the desktop build.
  function goFullscreen() {
    var stage = document.getElementById("stage");
    if (document.fullscreenElement || !document.fullscreenEnabled || !stage.requestFullscreen) return;
    stage
      .requestFullscreen({ navigationUI: "hide" })
      .then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      })
      .catch(function () {});
  }
  if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) {
    window.addEventListener("touchend", goFullscreen, true);
  }
  canvas.addEventListener("pointerdown", function () { canvas.focus(); });
})();
