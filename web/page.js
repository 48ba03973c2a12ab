// The page around the game: loading bar, full screen and landscape on the first
// tap, the "turn your phone" card, sound started by that tap, the game paused
// and muted while the page is hidden, tilt from the device's orientation, the
// saves in IndexedDB, and `monsterArena.run(LINE)`, the console in the page.
(function () {
  "use strict";

  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");
  const SAVE_DIR = "/saves";

  window.monsterArenaHost.attach(document.getElementById("host-layer"));

  // ---- Saves: the store's folder lives in IndexedDB. It is read before the
  // game starts, and written back after every write the store makes (the
  // store renames a complete temp file over the old one first, and one sync
  // is one IndexedDB transaction, so a page closed mid-save keeps the last
  // complete store).
  const saves = { syncs: 0, failures: 0, inFlight: false, again: false, waiters: [] };
  function syncSaves() {
    if (saves.inFlight) {
      saves.again = true;
      return;
    }
    saves.inFlight = true;
    saves.again = false;
    FS.syncfs(false, (err) => {
      saves.inFlight = false;
      if (err) {
        saves.failures++;
        console.error("saves: IndexedDB write failed", err);
      } else {
        saves.syncs++;
      }
      if (saves.again) return syncSaves();
      const w = saves.waiters.splice(0);
      for (const fn of w) fn();
    });
  }

  // ---- The game's module (emscripten's loader reads this object).
  const args = ["--data-dir", SAVE_DIR + "/monster-arena"];
  if (params.has("scene")) args.push("--scene", params.get("scene"));
  if (params.has("autoplay")) args.push("--autoplay");
  if (params.has("demo")) args.push("--demo");

  const api = {
    frameCount: 0,
    frameTimes: [],        // when the last frames were drawn (performance.now())
    firstFrameMs: null,
    started: false,
    ended: false,
    hidden: false,
    tilt: null,            // last lean from the device, degrees (null: none came)
    saves,
    host: window.monsterArenaHost,
    log: [],
  };
  let readyResolve;
  api.ready = new Promise((r) => { readyResolve = r; });

  // Runs one console command (docs/console.md) and gives its transcript lines.
  api.run = function (line) {
    if (!api.started) throw new Error("the game has not started yet");
    const out = Module.ccall("ma_console_run", "string", ["string"], [String(line)]);
    return out === "" ? [] : out.split("\n");
  };
  // Resolves once every write the store made so far is in IndexedDB.
  api.whenSaved = function () {
    if (!saves.inFlight) return Promise.resolve();
    return new Promise((r) => saves.waiters.push(r));
  };

  function setProgress(share, text) {
    const pc = Math.round(Math.max(0, Math.min(1, share)) * 100);
    fill.style.width = pc + "%";
    loading.setAttribute("aria-valuenow", String(pc));
    if (text) loadingText.textContent = text;
  }

  window.Module = {
    canvas,
    arguments: args,
    preRun: [function () {
      FS.mkdir(SAVE_DIR);
      FS.mount(IDBFS, {}, SAVE_DIR);
      addRunDependency("saves");
      FS.syncfs(true, (err) => {
        if (err) console.error("saves: cannot read IndexedDB; starting without the saved progress", err);
        removeRunDependency("saves");
      });
    }],
    print: (t) => { api.log.push(t); console.log(t); },
    printErr: (t) => { api.log.push(t); console.warn(t); },
    // emscripten reports the data file's download as "Downloading data... (done/total)".
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) setProgress(Number(m[1]) / Math.max(1, Number(m[2])), "Loading… " + Math.round(Number(m[2]) / 1048576) + " MB");
      else if (text) loadingText.textContent = text;
    },
    monitorRunDependencies: (left) => {
      if (left === 0) setProgress(1, "Starting…");
    },
    // Called by the game (web main) after each frame it drew.
    onFrame: () => {
      api.frameCount++;
      api.frameTimes.push(performance.now());
      if (api.frameTimes.length > 240) api.frameTimes.splice(0, api.frameTimes.length - 240);
      if (api.firstFrameMs === null) {
        api.firstFrameMs = performance.now();
        loading.classList.add("done");
        readyResolve();
      }
    },
    onStarted: () => { api.started = true; applyHidden(); },
    onEnded: () => { api.ended = true; document.getElementById("ended").hidden = false; },
    // Called by the game after each write of the store.
    onSaved: syncSaves,
  };
  window.monsterArenaHost.onFinish = () => { document.getElementById("ended").hidden = false; };
  document.getElementById("play-again").addEventListener("click", () => window.location.reload());
  window.addEventListener("error", (e) => api.log.push("page error: " + e.message));

  // ---- Hidden page or a phone held upright: the game pauses and its sound stops.
  const portrait = window.matchMedia("(orientation: portrait) and (pointer: coarse)");
  function applyHidden() {
    api.hidden = document.visibilityState === "hidden" || portrait.matches;
    if (api.started) Module.ccall("ma_web_set_hidden", null, ["number"], [api.hidden ? 1 : 0]);
  }
  document.addEventListener("visibilitychange", applyHidden);
  portrait.addEventListener("change", applyHidden);

  // ---- Tilt: the device's lean across the screen, as a wheel turns, in degrees.
  function onOrientation(e) {
    if (e.beta === null || e.gamma === null) return;  // a desktop's empty event: no sensor
    const b = (e.beta * Math.PI) / 180;
    const g = (e.gamma * Math.PI) / 180;
    // The device's up direction in its own axes, then the screen's right axis
    // for the way the screen is turned; down along that axis is a lean right.
    const ux = -Math.cos(b) * Math.sin(g);
    const uy = Math.sin(b);
    const angle = (((screen.orientation && screen.orientation.angle) || window.orientation || 0) * Math.PI) / 180;
    const across = -(ux * Math.cos(angle) - uy * Math.sin(angle));
    api.tilt = (Math.asin(Math.max(-1, Math.min(1, across))) * 180) / Math.PI;
    if (api.started) Module.ccall("ma_web_set_tilt", null, ["number"], [api.tilt]);
  }
  function listenForTilt() {
    window.addEventListener("deviceorientation", onOrientation);
  }

  // ---- The first tap: full screen, landscape, sound, and the tilt permission
  // where the browser asks for one. Browsers allow these only inside a tap.
  let firstTapDone = false;
  function firstTap() {
    if (firstTapDone) return;
    firstTapDone = true;
    const root = document.documentElement;
    const fs = root.requestFullscreen || root.webkitRequestFullscreen;
    if (fs && !document.fullscreenElement) {
      Promise.resolve(fs.call(root, { navigationUI: "hide" }))
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
        .catch(() => { /* not allowed here (a desktop, an embedded page): the game plays as it is */ });
    }
    const audio = window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
    if (typeof DeviceOrientationEvent !== "undefined" && typeof DeviceOrientationEvent.requestPermission === "function") {
      DeviceOrientationEvent.requestPermission()
        .then((answer) => { if (answer === "granted") listenForTilt(); })
        .catch(() => { /* refused: the game's no-accelerometer stand-in steers */ });
    }
  }
  if (!(typeof DeviceOrientationEvent !== "undefined" && typeof DeviceOrientationEvent.requestPermission === "function"))
    listenForTilt();
  for (const type of ["touchend", "mouseup", "keydown"])
    window.addEventListener(type, firstTap, { capture: true, passive: true });
  // Sound may be created after the first tap (the game opens it at start): any later tap resumes it.
  window.addEventListener("touchend", () => {
    const audio = window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
  }, { capture: true, passive: true });

  window.monsterArena = api;
})();
