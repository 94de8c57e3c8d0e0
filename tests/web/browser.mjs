// Finding and starting the system's chromium for the browser tests.
import { accessSync, constants } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

// STUNTLINE_CHROMIUM, else chromium (or chromium-browser) on PATH: a user's browser may live
// elsewhere than Debian's.
export function findChromium() {
  if (process.env.STUNTLINE_CHROMIUM) return process.env.STUNTLINE_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// Headless, WebGL 2 on the software renderer (no GPU here), and none of the browser's own
// network traffic, which this machine's closed network refuses.
export function launchBrowser(executablePath) {
  return chromium.launch({
    executablePath,
    headless: true,
    timeout: 60000,
    args: [
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      "--no-first-run",
      // Frames keep coming in a page nobody looks at.
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
    ],
  });
}
