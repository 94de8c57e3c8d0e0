// Screenshots of the browser build for docs/web: the main menu and level 0 under way, at a
// desktop size and at a phone's (2340x1080 pixels: 780x360 CSS pixels at three per pixel, with
// touch). Needs the build (tools/web.sh --build-only) and chromium.
//   node tools/web/screenshots.mjs [OUT_DIR]
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startServer, defaultRoot } from "./serve.mjs";
import { findChromium, launchBrowser } from "../../tests/web/browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, "../../docs/web"));
mkdirSync(out, { recursive: true });

const menu = `ads-interactive off
wait-until scene Splash 30
press Canvas/UserConsentPanel/AgreeButton
wait-until scene MainMenu 30
wait 2.5
echo shot
wait 1
quit
`;
const play = `ads-interactive off
store set UserAgreed 1
store set CurrentLevelNum 0
load GamePlay
wait-until engine game.state == Playing 60
autopilot on
wait-until engine ads.showing == false 30
wait 3.5
echo shot
wait 1
quit
`;

const shapes = [
  { name: "desktop", viewport: { width: 1280, height: 720 }, scale: 1, touch: false },
  { name: "phone", viewport: { width: 780, height: 360 }, scale: 3, touch: true },
];
const runs = [
  { name: "menu", script: menu },
  { name: "play", script: play },
];

const server = await startServer(defaultRoot, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const chromium = findChromium();
if (!chromium) throw new Error("no chromium on PATH");
const browser = await launchBrowser(chromium);
try {
  for (const shape of shapes) {
    for (const run of runs) {
      const context = await browser.newContext({
        viewport: shape.viewport,
        deviceScaleFactor: shape.scale,
        isMobile: shape.touch,
        hasTouch: shape.touch,
      });
      const page = await context.newPage();
      await page.goto(`${base}?clock=fixed&script=${encodeURIComponent(run.script)}`);
      await page.waitForFunction(() => window.stuntline.lines.some((l) => l.includes('{"echo":"shot"}')), null, {
        timeout: 600000,
        polling: 100,
      });
      const file = path.join(out, `${shape.name}-${run.name}.png`);
      await page.screenshot({ path: file });
      console.log(`web: ${file}`);
      await context.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
