// What every browser test needs: the built page served on a free 127.0.0.1 port, a headless
// Chromium found on this machine, and a page whose own errors fail the test.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_DIR = process.env.WEB_DIR || path.join(ROOT, 'build', 'web');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.json': 'application/json',
};

// Serves `dir` as a static host would, plus the two headers that give the page shared memory.
function serve(dir = WEB_DIR) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.join(dir, decodeURIComponent(url.pathname));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404).end(); return; }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
        'Cache-Control': 'no-store',
      });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r))});
    });
  });
}

// CHROMIUM names the browser; otherwise the first of the usual names on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'chrome']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* not here */ }
    }
  }
  throw new Error('no Chromium found: install chromium (scripts/setup) or set CHROMIUM to its path');
}

function launch() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'];
  // Chromium refuses to start its sandbox as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: findChromium(), headless: true, args,
                           userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'tarsel-chromium-'))});
}

// A page on the served site; uncaught errors in the page are collected in page.errors.
async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (msg) => { if (msg.type() === 'error') page.errors.push(msg.text()); });
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

// Empties the page's origin-private folder, which stands in for a folder the user opened,
// makes the subfolders named in `folders` there, and makes it the page's folder. The editor
// starts over in it first; a box it still shows from the last folder is answered.
async function useOriginPrivateFolder(page, folders = []) {
  await page.evaluate(async (folders) => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, {recursive: true});
    for (const path of folders) {
      let dir = root;
      for (const part of path.split('/')) dir = await dir.getDirectoryHandle(part, {create: true});
    }
    for (let attempt = 0; attempt < 5; ++attempt) {
      if (await window.tarsel.useFolder(root)) return;
      const button = document.querySelector('.pk-box .pk-box-buttons button');
      if (button) button.click();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('the page would not open the folder');
  }, folders);
}

// The files of the origin-private folder, its subfolders' too: {path: Buffer}.
async function readOriginPrivateFolder(page) {
  const files = await page.evaluate(async () => {
    const out = {};
    const walk = async (dir, prefix) => {
      for await (const [name, handle] of dir.entries()) {
        if (handle.kind === 'directory') {
          await walk(handle, `${prefix}${name}/`);
          continue;
        }
        const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        out[prefix + name] = btoa(binary);
      }
    };
    await walk(await navigator.storage.getDirectory(), '');
    return out;
  });
  return Object.fromEntries(Object.entries(files).map(([name, b64]) => [name, Buffer.from(b64, 'base64')]));
}

module.exports = {ROOT, WEB_DIR, serve, findChromium, launch, openPage, useOriginPrivateFolder, readOriginPrivateFolder};
