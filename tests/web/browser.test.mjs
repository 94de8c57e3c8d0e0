// The browser build in a real browser: Debian's chromium, headless, WebGL 2 on its software
// renderer, driven through playwright-core. The game is the one tools/web.sh builds
// (build/web/app, or STUNTLINE_WEB_APP); runs are driven by automation scripts passed in the
// address, as a player's bug report would be.
//   node --test tests/web/browser.test.mjs   (tools/web/test.sh builds first; tools/test.sh runs both)
// When no browser can start, every test is skipped and one line says why.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startServer } from "../../tools/web/serve.mjs";
import { findChromium, launchBrowser } from "./browser.mjs";
import { pixelStats } from "./pixels.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const appDir = process.env.STUNTLINE_WEB_APP || path.join(repo, "build/web/app");
const outDir = path.join(repo, "build/web/test-output");
const script = (name) => readFileSync(path.join(here, "scripts", name), "utf8");

let server = null;
let base = "";
let browser = null;
let skipReason = null;

before(async () => {
  server = await startServer(appDir, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = findChromium();
  if (!chromium) {
    skipReason = "no chromium on PATH (install Debian's chromium, or set STUNTLINE_CHROMIUM)";
  } else {
    try {
      browser = await launchBrowser(chromium);
    } catch (err) {
      skipReason = `${chromium} does not start: ${String(err.message || err).split("\n")[0]}`;
    }
  }
  if (skipReason) console.log(`web tests: skipped: the browser cannot start (${skipReason})`);
  mkdirSync(outDir, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
});

// A page of the game in its own browser context (its own IndexedDB, so its own save), with
// everything the page reports kept for the test to check.
async function openGame(t, { context = null, viewport = { width: 1280, height: 720 }, mobile = false, query = "" } = {}) {
  const ctx =
    context ||
    (await browser.newContext({
      viewport,
      // A phone's CSS size; one pixel per CSS pixel keeps the software renderer quick.
      deviceScaleFactor: 1,
      isMobile: mobile,
      hasTouch: mobile,
    }));
  if (!context) t.after(() => ctx.close());
  const page = await ctx.newPage();
  const seen = { errors: [], lines: [] };
  page.on("console", (m) => {
    if (m.type() === "error") seen.errors.push(m.text());
    seen.lines.push(m.text());
  });
  page.on("pageerror", (e) => seen.errors.push(`page error: ${e.message}`));
  await page.goto(base + query);
  return { page, ctx, seen };
}

// A driven run: the script, on the fixed clock (1/60 s a frame however fast the machine
// draws), so the autopilot and the script's waits see the same frames on any machine.
function withScript(text) {
  return "?clock=fixed&script=" + encodeURIComponent(text);
}

// Waits for the run's end; a script's failed expectations come back as {"fail": ...} lines.
async function runEnds(page, seen, timeoutMs) {
  await page.waitForFunction(() => window.stuntline.exitCode !== null, null, { timeout: timeoutMs, polling: 250 });
  const code = await page.evaluate(() => window.stuntline.exitCode);
  const failures = seen.lines.filter((l) => l.startsWith('{"fail"'));
  return { code, failures };
}

async function waitForLine(page, text, timeoutMs) {
  await page.waitForFunction((t) => window.stuntline.lines.some((l) => l.includes(t)), text, {
    timeout: timeoutMs,
    polling: 100,
  });
}

function skipIfNoBrowser(t) {
  if (skipReason) {
    t.skip(skipReason);
    return true;
  }
  return false;
}

test("the page loads, draws frames at the canvas's full pixel size and logs no error", async (t) => {
  if (skipIfNoBrowser(t)) return;
  const { page, seen } = await openGame(t);
  await page.waitForFunction(() => window.stuntline.frames >= 60, null, { timeout: 120000, polling: 100 });
  const state = await page.evaluate(() => ({
    firstFrameMs: window.stuntline.firstFrameMs,
    canvas: [document.getElementById("canvas").width, document.getElementById("canvas").height],
    css: [window.innerWidth, window.innerHeight],
    loadingHidden: document.getElementById("loading").classList.contains("hidden"),
  }));
  console.log(`web tests: first frame after ${Math.round(state.firstFrameMs)} ms`);
  assert.deepEqual(seen.errors, []);
  assert.deepEqual(state.canvas, state.css, "the canvas is as large as the page (device-pixel ratio 1)");
  assert.ok(state.loadingHidden, "the loading screen gives way to the game");
  assert.ok(seen.lines.some((l) => l.includes("RENDER: window backend") && l.includes("WebGL 2")), "the game draws with WebGL 2");
});

test("consent, main menu, showroom and level 0 to the finish by the autopilot; the course is drawn; a reload keeps the coins", async (t) => {
  if (skipIfNoBrowser(t)) return;
  // Smaller than a desktop window: the software renderer on a 2-core machine draws it faster.
  const ctx = await browser.newContext({ viewport: { width: 640, height: 360 } });
  t.after(() => ctx.close());
  const { page, seen } = await openGame(t, { context: ctx, query: withScript(script("level0.script")) });

  // The script says "shot" with the car on the course under the autopilot.
  await waitForLine(page, '{"echo":"shot"}', 600000);
  const png = await page.screenshot();
  writeFileSync(path.join(outDir, "level0.png"), png);
  const stats = await pixelStats(page, png);
  // A course: many colours, no single colour over most of the frame, and some bright (lit) and
  // some dark pixels; a blank or one-colour canvas fails every one of these.
  assert.ok(stats.distinctColours > 500, `only ${stats.distinctColours} distinct colours`);
  assert.ok(stats.largestColourShare < 0.5, `one colour covers ${(stats.largestColourShare * 100).toFixed(0)}% of the frame`);
  assert.ok(stats.brightShare > 0.02 && stats.darkShare > 0.01, `light ${stats.brightShare}, dark ${stats.darkShare}`);

  const run = await runEnds(page, seen, 900000);
  assert.deepEqual(run.failures, []);
  assert.equal(run.code, 0);
  assert.deepEqual(seen.errors, []);

  // Once the last commit has reached IndexedDB, a new page load of the same browser finds it.
  await page.evaluate(() => window.stuntline.saveSettled());
  const check = "expect store Coins == 250\nexpect store LevelsCompleted == 1\nexpect store Level0Complete == 1\nquit\n";
  await page.close();  // the tab goes, and with it the save it held
  const again = await openGame(t, { context: ctx, query: withScript(check) });
  const reloaded = await runEnds(again.page, again.seen, 120000);
  assert.deepEqual(reloaded.failures, []);
  assert.equal(reloaded.code, 0);

  // The same check in a browser without that save fails: the check reads the save, not a default.
  const fresh = await openGame(t, { query: withScript(check) });
  const empty = await runEnds(fresh.page, fresh.seen, 120000);
  assert.equal(empty.code, 1);
  assert.ok(empty.failures.some((l) => l.includes("Coins")), empty.failures.join("\n"));
});

test("a write is in IndexedDB once its flush settles, and a damaged save is moved aside, not lost", async (t) => {
  if (skipIfNoBrowser(t)) return;
  const ctx = await browser.newContext({ viewport: { width: 640, height: 360 } });
  t.after(() => ctx.close());
  const write = await openGame(t, { context: ctx, query: withScript("store set Coins 777\nquit\n") });
  assert.equal((await runEnds(write.page, write.seen, 120000)).code, 0);
  await write.page.evaluate(() => window.stuntline.saveSettled());
  const stats = await write.page.evaluate(() => window.stuntline.saveStats());
  assert.ok(stats.flushes >= 1 && stats.failures === 0 && !stats.pending, JSON.stringify(stats));

  // With the game's tab closed, overwrite the stored save file in IndexedDB with garbage, as a
  // broken disk might, from a page of the same origin that is not the game.
  await write.page.close();
  const other = await ctx.newPage();
  await other.goto(base + "not-the-game");
  await other.evaluate(async () => {
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open("/home/web_user/.local/share");
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const tx = db.transaction(["FILE_DATA"], "readwrite");
    const files = tx.objectStore("FILE_DATA");
    const key = "/home/web_user/.local/share/stuntline/save.db";
    const entry = await new Promise((resolve) => {
      const g = files.get(key);
      g.onsuccess = () => resolve(g.result);
    });
    entry.contents = new TextEncoder().encode("this is not a database, and it is long enough to look like one.".repeat(80));
    entry.timestamp = new Date();
    files.put(entry, key);
    // The log would bring the old contents back over the garbage; a damaged file stands alone.
    files.delete(key + "-wal");
    await new Promise((resolve) => (tx.oncomplete = resolve));
    db.close();
  });
  await other.close();

  const check = "expect store Coins == 0\nexpect log moved it to\nquit\n";
  const after = await openGame(t, { context: ctx, query: withScript(check) });
  const run = await runEnds(after.page, after.seen, 120000);
  assert.deepEqual(run.failures, []);
  assert.equal(run.code, 0);
  // The damaged file was kept beside the fresh save, in lasting storage too.
  await after.page.evaluate(() => window.stuntline.saveSettled());
  const names = await after.page.evaluate(async () => {
    const db = await new Promise((resolve) => {
      const r = indexedDB.open("/home/web_user/.local/share");
      r.onsuccess = () => resolve(r.result);
    });
    const keys = await new Promise((resolve) => {
      const k = db.transaction(["FILE_DATA"]).objectStore("FILE_DATA").getAllKeys();
      k.onsuccess = () => resolve(k.result);
    });
    db.close();
    return keys;
  });
  assert.ok(names.some((n) => /save\.db\.damaged/.test(n) || /damaged/.test(n)), names.join(", "));
});

test("a second tab of the game plays from the save but never writes over the first tab's", async (t) => {
  if (skipIfNoBrowser(t)) return;
  const ctx = await browser.newContext({ viewport: { width: 640, height: 360 } });
  t.after(() => ctx.close());
  const first = await openGame(t, { context: ctx, query: withScript("store set Coins 40\nwait 600\n") });
  await first.page.waitForFunction(() => window.stuntline.saveStats() && window.stuntline.saveStats().flushes >= 1, null, {
    timeout: 120000,
    polling: 100,
  });
  const second = await openGame(t, { context: ctx, query: withScript("expect store Coins == 40\nstore set Coins 5\nquit\n") });
  const run = await runEnds(second.page, second.seen, 120000);
  assert.deepEqual(run.failures, [], "the second tab reads the first tab's save");
  assert.equal(run.code, 0);
  const stats = await second.page.evaluate(() => window.stuntline.saveStats());
  assert.equal(stats.held, false);
  assert.equal(stats.flushes, 0);
  assert.ok(second.seen.lines.some((l) => l.includes("open in another tab")));
  await second.page.close();
  await first.page.close();

  const check = await openGame(t, { context: ctx, query: withScript("expect store Coins == 40\nquit\n") });
  const after = await runEnds(check.page, check.seen, 120000);
  assert.deepEqual(after.failures, []);
  assert.equal(after.code, 0);
});

test("touch drives the car in a phone-sized viewport: the throttle pedal and, with a second finger, steering", async (t) => {
  if (skipIfNoBrowser(t)) return;
  const viewport = { width: 844, height: 390 };
  const { page, seen, ctx } = await openGame(t, { viewport, mobile: true, query: withScript(script("touch.script")) });
  await waitForLine(page, '{"echo":"touch-ready"}', 300000);
  const rect = (name) => {
    const line = seen.lines.find((l) => l.startsWith('{"screenRect"') && l.includes(`TouchButtons/${name}"`));
    assert.ok(line, `no screen-rect line for ${name}`);
    const r = JSON.parse(line);
    // Drawable pixels from the bottom-left corner to CSS pixels from the top-left.
    const sx = viewport.width / r.screen[0];
    const sy = viewport.height / r.screen[1];
    return { x: (r.x + r.width / 2) * sx, y: viewport.height - (r.y + r.height / 2) * sy };
  };
  const throttle = rect("Throttle");
  const right = rect("Right");
  const cdp = await ctx.newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const finger = (p, id) => ({ x: Math.round(p.x), y: Math.round(p.y), id, radiusX: 8, radiusY: 8, force: 1 });

  await touch("touchStart", [finger(throttle, 1)]);
  await waitForLine(page, '{"echo":"steer-ready"}', 300000);
  await touch("touchStart", [finger(throttle, 1), finger(right, 2)]);
  await page.screenshot({ path: path.join(outDir, "phone-touch.png") });
  await waitForLine(page, '{"echo":"steered"}', 300000);
  await touch("touchEnd", []);

  const run = await runEnds(page, seen, 120000);
  assert.deepEqual(run.failures, []);
  assert.equal(run.code, 0);
  const cars = seen.lines.filter((l) => l.startsWith('{"car"')).map((l) => JSON.parse(l));
  assert.equal(cars.length, 3, seen.lines.slice(-20).join("\n"));
  const [start, driven, steered] = cars.map((c) => c.position);
  assert.ok(driven[2] - start[2] > 3, `the throttle moved the car ${driven[2] - start[2]} m forward`);
  assert.ok(steered[0] - driven[0] > 0.5, `steering right moved the car ${steered[0] - driven[0]} m to the right`);
  assert.deepEqual(seen.errors, []);
});
