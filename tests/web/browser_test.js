#!/usr/bin/env node
// The browser build played as a phone plays it: Debian's Chromium, headless,
// driven through the DevTools protocol, emulating a phone held in landscape
// (touch, pixel ratio 2.6). Real touch events land on positions the page's
// console (`monsterArena.run`) gives with `rect`; the game's state is read
// back through the same console. Waits are counted in the game's frames, never
// in fixed delays.
//
//   node tests/web/browser_test.js SITE_DIR [--shots DIR] [--report FILE]
//     --shots DIR     also save the menu, garage and arena screenshots there
//     --report FILE   also write the budgets measured on the way there (they
//                     are printed either way; none is asserted): the first
//                     visit's transfer size, its first frame, and the arena's
//                     frame time with six rivals
// The browser: $MA_CHROMIUM, else chromium on the PATH.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { decodePng } = require("./png.js");
const { start } = require("../../web/serve.js");

const PHONE = { width: 900, height: 415, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true };
const PHONE_AGENT = "Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36";

function parseArgs(argv) {
  const a = { site: null, shots: null, report: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--shots") a.shots = argv[++i];
    else if (argv[i] === "--report") a.report = argv[++i];
    else if (!a.site) a.site = argv[i];
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (!a.site) throw new Error("usage: browser_test.js SITE_DIR [--shots DIR] [--report FILE]");
  return a;
}

function findChromium() {
  if (process.env.MA_CHROMIUM) return process.env.MA_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {
        // not here
      }
    }
  throw new Error("no chromium on the PATH (install Debian's chromium, or set MA_CHROMIUM)");
}

function chromiumArgs(profile) {
  const args = [
    // WebGL 2 without a GPU: ANGLE on SwiftShader, as the machines here have it.
    "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-default-apps", "--mute-audio", `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root (containers, CI).
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

class Failure extends Error {}
function check(ok, what) {
  if (!ok) throw new Failure(what);
}

// Colours of a screenshot region, as shares of its pixels.
function shares(img, box, tests) {
  const out = {};
  for (const k of Object.keys(tests)) out[k] = 0;
  let n = 0;
  const x0 = Math.max(0, Math.round(box.x)), y0 = Math.max(0, Math.round(box.y));
  const x1 = Math.min(img.width, Math.round(box.x + box.w)), y1 = Math.min(img.height, Math.round(box.y + box.h));
  for (let y = y0; y < y1; y += 2)
    for (let x = x0; x < x1; x += 2) {
      const o = (y * img.width + x) * 4;
      const r = img.rgba[o], g = img.rgba[o + 1], b = img.rgba[o + 2];
      for (const [k, fn] of Object.entries(tests)) if (fn(r, g, b)) out[k]++;
      n++;
    }
  for (const k of Object.keys(out)) out[k] = n ? out[k] / n : 0;
  return out;
}
const MENU_COLOURS = {
  navy: (r, g, b) => r < 70 && g < 75 && b < 95 && b >= r,         // the backdrop
  yellow: (r, g, b) => r > 200 && g > 150 && b < 100,              // the title, the hazard stripe
  green: (r, g, b) => g > 140 && g > r + 40 && g > b + 40,         // the play button
};

class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  run(line) {
    return this.page.evaluate((l) => window.monsterArena.run(l), line);
  }
  // The answer of a query line ("active mainmenu" -> "1"); errors fail the test.
  async answer(query) {
    const lines = await this.run(query);
    const hit = lines.find((l) => l.startsWith(query + " "));
    check(hit !== undefined, `no answer to "${query}": ${JSON.stringify(lines)}`);
    return hit.slice(query.length + 1);
  }
  frames() {
    return this.page.evaluate(() => window.monsterArena.frameCount);
  }
  async framesLater(n) {
    const target = (await this.frames()) + n;
    // A safety net for a game that stopped drawing, not a time limit on a slow machine.
    await this.page.waitForFunction((t) => window.monsterArena.frameCount >= t, { timeout: 900000, polling: "raf" }, target);
  }
  // Steps frames until fn() holds; fails after `frames` frames.
  async until(what, fn, frames = 900) {
    const end = (await this.frames()) + frames;
    for (;;) {
      if (await fn()) return;
      check((await this.frames()) < end, `${what}: not within ${frames} frames`);
      await this.framesLater(5);
    }
  }
  async settled() {
    await this.until("the host's full-screen advert closes", () =>
      this.page.evaluate(() => !window.monsterArenaHost.coversGame()), 1200);
  }
  async rect(p) {
    const [x, y, w, h] = (await this.answer("rect " + p)).split(" ").map(Number);
    return { x, y, w, h };
  }
  // The centre of a UI element in the page's CSS pixels (rect answers in device pixels).
  async centre(p) {
    const r = await this.rect(p);
    const ratio = await this.page.evaluate(() => window.devicePixelRatio);
    return { x: (r.x + r.w / 2) / ratio, y: (r.y + r.h / 2) / ratio };
  }
  touch(type, points) {
    return this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  }
  async tap(p) {
    const c = await this.centre(p);
    await this.touch("touchStart", [{ x: c.x, y: c.y, id: 1 }]);
    await this.framesLater(2);
    await this.touch("touchEnd", []);
    await this.framesLater(2);
  }
  async screenshot(file) {
    const buf = Buffer.from(await this.page.screenshot({ type: "png" }));
    if (file) fs.writeFileSync(file, buf);
    return decodePng(buf);
  }
  async where(p) {
    return (await this.answer("where " + p)).split(" ").map(Number);
  }
}

async function openGame(page) {
  await page.waitForFunction(() => window.monsterArena && window.monsterArena.firstFrameMs !== null, { timeout: 120000 });
  const t = await page.evaluate(() => window.monsterArena.firstFrameMs);
  await page.waitForFunction(() => window.monsterArena.started, { timeout: 120000 });
  return t;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const site = path.resolve(args.site);
  check(fs.existsSync(path.join(site, "monster-arena.wasm")), `${site} has no browser build (./scripts/web.sh builds it)`);
  if (args.shots) fs.mkdirSync(args.shots, { recursive: true });
  const shot = (name) => (args.shots ? path.join(args.shots, name) : null);

  const server = await start(site, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ma-browser-"));
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args: chromiumArgs(profile), userDataDir: profile,
    protocolTimeout: 900000,
  });
  const errors = [];
  const report = [];
  let page = null;
  try {
    page = await browser.newPage();
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("console", (m) => {
      // The browser's own notes on how it treats touches are not the page's errors.
      if (m.type() === "error" && !/^Ignored attempt to cancel a touch/.test(m.text())) errors.push(m.text());
    });
    await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
    const cdp = await page.createCDPSession();
    const game = new Game(page, cdp);

    // First visit: what it costs, and the menu drawn in its colours.
    await page.goto(server.url + "index.html?ads=auto", { waitUntil: "load" });
    const firstFrame = await openGame(page);
    const firstBytes = server.stats.bytesSent;
    report.push(`browser first visit: ${(firstBytes / 1048576).toFixed(2)} MB transferred, compressed (budget 6 MB)`);
    report.push(`browser first frame: ${(firstFrame / 1000).toFixed(2)} s after navigation (budget 3 s)`);
    check((await game.answer("scene")) === "0", "the game starts on the menu");
    const size = await page.evaluate(() => [window.Module.canvas.width, window.Module.canvas.height]);
    // Whole device pixels: the last may be lost to rounding.
    check(Math.abs(size[0] - PHONE.width * PHONE.deviceScaleFactor) <= 1 &&
      Math.abs(size[1] - PHONE.height * PHONE.deviceScaleFactor) <= 1,
      `the canvas fills the screen at the pixel ratio: ${size}`);
    const play = await game.rect("mainmenu/PlayBtn");
    let menu = null;
    await game.until("the menu draws in its colours", async () => {
      const img = await game.screenshot(shot("menu.png"));
      const all = shares(img, { x: 0, y: 0, w: img.width, h: img.height }, MENU_COLOURS);
      const button = shares(img, play, MENU_COLOURS);
      menu = { all, button };
      return all.navy > 0.3 && all.yellow > 0.01 && button.green > 0.5;
    }, 600);

    // Real touches on the positions the console gives: the garage, the missions, a mission.
    await game.settled();
    await game.tap("mainmenu/PlayBtn");
    await game.until("the garage opens", async () => (await game.answer("active VehicalSelection")) === "1");
    await game.settled();
    await game.framesLater(30);
    if (args.shots) await game.screenshot(shot("garage.png"));
    await game.tap("VehicalSelection/NextBtn");
    await game.until("the mission list opens", async () => (await game.answer("active LevelSelection")) === "1");
    await game.settled();
    await game.framesLater(30);
    await game.tap("LevelSelection/Panel1/Mission0");
    await game.until("the mission starts", async () => (await game.answer("scene")) === "1", 1800);
    await game.settled();
    // The camera's tour: a tap on the view skips it; then the briefing waits for its close button.
    await game.until("the briefing shows", async () => {
      if ((await game.answer("active objPanal")) === "1") return true;
      await game.touch("touchStart", [{ x: PHONE.width / 2, y: PHONE.height * 0.3, id: 1 }]);
      await game.framesLater(1);
      await game.touch("touchEnd", []);
      return false;
    }, 1800);
    await game.framesLater(20);
    await game.tap("objPanal/Close");
    await game.until("the drive controls show", async () =>
      (await game.answer("active objPanal")) === "0" && (await game.answer("active gamePlayBtn/gasButton")) === "1");

    // Two fingers: GAS and NITRO held together; the truck drives off and boosts.
    const gas = await game.centre("gamePlayBtn/gasButton");
    const nos = await game.centre("gamePlayBtn/nosButton");
    const from = await game.where("PlayerTruck");
    await game.touch("touchStart", [{ x: gas.x, y: gas.y, id: 1 }]);
    await game.framesLater(2);
    await game.touch("touchStart", [{ x: gas.x, y: gas.y, id: 1 }, { x: nos.x, y: nos.y, id: 2 }]);
    await game.framesLater(30);
    const thruster = await game.answer("axis Thruster");
    await game.framesLater(60);
    const to = await game.where("PlayerTruck");
    if (args.shots) await game.screenshot(shot("arena.png"));
    await game.touch("touchEnd", []);
    await game.framesLater(2);
    const moved = Math.hypot(to[0] - from[0], to[2] - from[2]);
    check(thruster === "1", `NITRO held by the second finger fires the thrusters (axis Thruster ${thruster})`);
    check(moved > 3, `GAS held by the first finger drives the truck (moved ${moved.toFixed(2)} m)`);

    // A ram buzzes the phone: the game makes the page's vibrate call (watched from the page).
    await page.evaluate(() => {
      window.vibrations = [];
      navigator.vibrate = (ms) => window.vibrations.push(ms) > 0;
    });
    await game.run("place Enemy0 0 1.75 0 90");
    await game.run("place PlayerTruck 0 1.75 -8 0");
    await game.run("velocity PlayerTruck 0 0 14");
    await game.until("a ram vibrates the phone", () => page.evaluate(() => window.vibrations.length > 0), 300);
    const buzz = await page.evaluate(() => window.vibrations[0]);
    check(typeof buzz === "number" && buzz > 0 && buzz <= 300, `a short buzz for a ram (${buzz} ms)`);

    // A rewarded video from the page's host pays 1000 coins, and a reload keeps them.
    await game.run("load 0");
    await game.until("the menu is back", async () => (await game.answer("active mainmenu")) === "1");
    await game.settled();
    await game.framesLater(30);
    await game.tap("mainmenu/ShopBtn");
    await game.until("the coin shop opens", async () => (await game.answer("active shopobj/Window")) === "1");
    await game.framesLater(30);
    const before = Number(await game.answer("text shopobj/Window/youhave"));
    await game.tap("shopobj/Window/VideoBtn");
    await game.until("the page's host shows the rewarded video", () =>
      page.evaluate(() => window.monsterArenaHost.shown.rewardVideo && window.monsterArenaHost.shown.rewardVideo.has(101)), 300);
    await game.until("the video pays", async () => Number(await game.answer("text shopobj/Window/youhave")) === before + 1000, 1800);
    const sent = await page.evaluate(() => window.monsterArenaHost.sent);
    check(sent.some((s) => s.startsWith("onAdComplete ") && s.includes('"param":"101"')), `the host reported the completed video: ${sent}`);
    const coinsKey = (await game.run("prefs")).find((l) => l.startsWith("pref PlayerCoins "));
    check(coinsKey === `pref PlayerCoins ${before + 1000}`, `the store holds the coins: ${coinsKey}`);
    await game.framesLater(3);
    await page.evaluate(() => window.monsterArena.whenSaved());
    check((await page.evaluate(() => window.monsterArena.saves.failures)) === 0, "every save reached IndexedDB");

    await page.reload({ waitUntil: "load" });
    await openGame(page);
    const kept = (await game.run("prefs")).find((l) => l.startsWith("pref PlayerCoins "));
    check(kept === `pref PlayerCoins ${before + 1000}`, `after a reload the coins are still there: ${kept}`);

    // Held upright the page shows its card and the game waits; turned back it goes on.
    await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false });
    await page.waitForFunction(() => window.monsterArena.hidden, { timeout: 60000 });
    const card = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    check(card === "flex", `held upright, the page asks to turn the phone (card display ${card})`);
    const still = await page.evaluate(() => new Promise((done) => {
      const at = window.monsterArena.frameCount;
      let n = 0;
      const tick = () => (++n < 30 ? requestAnimationFrame(tick) : done(window.monsterArena.frameCount - at));
      requestAnimationFrame(tick);
    }));
    check(still <= 1, `the game waits while the phone is upright (${still} frames drawn over 30 of the page's)`);
    await page.setViewport(PHONE);
    await page.waitForFunction(() => !window.monsterArena.hidden, { timeout: 60000 });
    await game.framesLater(5);

    // The budget's arena: the mission with six rivals, its frames timed by the page.
    await game.run("setpref MS 4");
    await game.run("load 1");
    await game.until("the six-rival mission starts", async () => (await game.answer("scene")) === "1", 1800);
    await game.settled();
    await game.framesLater(10);
    await game.framesLater(60);
    const ms = await page.evaluate(() => {
      const t = window.monsterArena.frameTimes.slice(-61);
      return (t[t.length - 1] - t[0]) / (t.length - 1);
    });
    const canvas = await page.evaluate(() => [window.Module.canvas.width, window.Module.canvas.height].join("x"));
    report.push(`browser arena, six rivals: ${ms.toFixed(1)} ms a frame at ${canvas} (headless Chromium, SwiftShader)`);
    check(errors.length === 0, `the page reported errors: ${errors.join(" | ")}`);
    for (const r of report) console.log("budget: " + r);
    if (args.report) fs.writeFileSync(args.report, report.map((r) => r + "\n").join(""));
    console.log("browser test passed");
  } catch (e) {
    // What the page and its host saw, for the log of a failed run.
    try {
      const seen = await page.evaluate(() => ({
        calls: window.monsterArenaHost.calls.slice(-12).map((c) => c.method + " " + JSON.stringify(c.args)),
        sent: window.monsterArenaHost.sent.slice(-12),
        log: window.monsterArena.log.slice(-25),
      }));
      console.error("host calls:\n  " + seen.calls.join("\n  ") + "\nhost reports:\n  " + seen.sent.join("\n  ") +
        "\npage log:\n  " + seen.log.join("\n  "));
    } catch {
      // the page is gone: nothing more to tell
    }
    throw e;
  } finally {
    await browser.close();
    server.server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e instanceof Failure ? "browser test failed: " + e.message : e);
  process.exit(1);
});
