// Serves the browser build on 127.0.0.1 with the MIME types a page needs (wasm above all: the
// browser compiles it while it downloads only when it comes as application/wasm), compressed with
// gzip when the browser accepts it.
//   node tools/web/serve.mjs [--root DIR] [--port N]   (port 0: any free port; the address is printed)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const defaultRoot = path.resolve(here, "../../build/web/app");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".ico": "image/x-icon",
};
// Only the page's own files: nothing else of the build folder is served.
const served = new Set(["index.html", "page.js", "stuntline.js", "stuntline.wasm", "stuntline.data"]);
const compressed = new Map();  // file -> { mtimeMs, body }

async function body(file, gzip) {
  const info = await stat(file);
  if (!gzip) return { data: await readFile(file), info };
  const cached = compressed.get(file);
  if (cached && cached.mtimeMs === info.mtimeMs) return { data: cached.body, info };
  const data = gzipSync(await readFile(file), { level: 6 });
  compressed.set(file, { mtimeMs: info.mtimeMs, body: data });
  return { data, info };
}

// Starts serving `root` on 127.0.0.1:`port` (0: a free port); resolves to the server once it
// listens (server.address().port is the port).
export function startServer(root = defaultRoot, port = 0) {
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== "GET" && req.method !== "HEAD") {
        res.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
      }
      const url = new URL(req.url, "http://127.0.0.1");
      let name = decodeURIComponent(url.pathname).replace(/^\/+/, "");
      if (name === "") name = "index.html";
      if (!served.has(name)) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const file = path.join(root, name);
      const type = types[path.extname(name)] || "application/octet-stream";
      const gzip = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
      const { data } = await body(file, gzip);
      const headers = { "Content-Type": type, "Content-Length": data.length, "Cache-Control": "no-cache" };
      if (gzip) headers["Content-Encoding"] = "gzip";
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : data);
    } catch (err) {
      const missing = err && err.code === "ENOENT";
      res.writeHead(missing ? 404 : 500, { "Content-Type": "text/plain" }).end(missing ? "not built\n" : "server error\n");
    }
  });

  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = path.resolve(option("--root", defaultRoot));
  const server = await startServer(root, Number(option("--port", "8080")));
  console.log(`web: serving ${root} at http://127.0.0.1:${server.address().port}/`);
}
