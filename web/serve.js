#!/usr/bin/env node
// Serves the browser build (build/web) on this machine only, with the types
// browsers insist on (application/wasm streams, the manifest's own type) and
// the build's precompressed copies (.br, .gz) to browsers that take them.
//
//   node web/serve.js DIR [PORT]      (./scripts/web.sh --serve [PORT])
// As a module: start(dir, port) -> Promise<{server, port, url, bytesSent}>.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".txt": "text/plain; charset=utf-8",
};
// Compressed copies are looked for in this order when the browser accepts them.
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];

function fileFor(root, urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath.split("?")[0]);
  } catch {
    return null;
  }
  if (rel.endsWith("/")) rel += "index.html";
  const file = path.resolve(root, "." + path.posix.normalize("/" + rel));
  // Nothing outside the served folder, whatever the path says.
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

function start(dir, port = 0, host = "127.0.0.1") {
  const root = path.resolve(dir);
  const stats = { bytesSent: 0, requests: [] };
  const server = http.createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" });
      res.end();
      return;
    }
    const file = fileFor(root, req.url);
    let st = null;
    try {
      st = file && fs.statSync(file);
    } catch {
      st = null;
    }
    if (!st || !st.isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" });
      res.end("not found\n");
      return;
    }
    const headers = {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    };
    let body = file;
    const accepted = String(req.headers["accept-encoding"] || "");
    for (const [name, ext] of ENCODINGS) {
      if (!new RegExp(`(^|[,\\s])${name}($|[,;\\s])`).test(accepted)) continue;
      try {
        if (fs.statSync(file + ext).isFile()) {
          body = file + ext;
          headers["Content-Encoding"] = name;
          break;
        }
      } catch {
        // no such copy: try the next one
      }
    }
    headers["Vary"] = "Accept-Encoding";
    headers["Content-Length"] = fs.statSync(body).size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    stats.bytesSent += headers["Content-Length"];
    stats.requests.push({ url: req.url, bytes: headers["Content-Length"], encoding: headers["Content-Encoding"] || "" });
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const p = server.address().port;
      resolve({ server, port: p, url: `http://${host}:${p}/`, stats });
    });
  });
}

module.exports = { start, TYPES };

if (require.main === module) {
  const dir = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: serve.js DIR [PORT]");
    process.exit(2);
  }
  if (!fs.existsSync(path.join(dir, "index.html"))) {
    console.error(`serve.js: ${dir} has no index.html (build it with ./scripts/web.sh)`);
    process.exit(1);
  }
  start(dir, port).then(
    ({ url }) => console.log(`serving ${path.resolve(dir)} at ${url} (Ctrl+C stops)`),
    (e) => {
      console.error(`serve.js: ${e.message}`);
      process.exit(1);
    },
  );
}
