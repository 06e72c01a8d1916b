// What the browser test and the browser benchmarks share: the page served from build-web/site on
// a free port of 127.0.0.1, Debian's Chromium started headless with a fresh profile, and waits
// on conditions in the page. The page's Content-Security-Policy allows no eval, so a condition is
// compiled with the script that waits for it, never from a string inside the page.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// Serves the site at the server's root and, as copies of the page would stand on a school's
// server, under each of `folders` too. Every request that found nothing is listed in `missing`.
export function serveSite(site, folders = []) {
  const missing = [];
  const server = http.createServer((request, response) => {
    let name = new URL(request.url, 'http://x').pathname;
    const folder = folders.find((f) => name.startsWith(f));
    if (folder) name = name.slice(folder.length - 1);
    const file = path.join(site, name.endsWith('/') ? name + 'index.html' : path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      missing.push(request.url);
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/`, missing });
    });
  });
}

function chromiumPath() {
  if (process.env.PTREVOK_CHROMIUM) return process.env.PTREVOK_CHROMIUM;
  if (fs.existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// A browser with a profile of its own; `profile` may be passed to keep storage across launches.
export async function launch(profile) {
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${userDataDir}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, defaultViewport: { width: 1024, height: 860 },
  });
  return { browser, userDataDir };
}

// Waits until `test(...args)`, run in the page, gives something true, and returns it; fails after
// `timeout` ms. The condition is looked at again every few milliseconds.
export function until(page, test, args = [], timeout = 20000) {
  return page.evaluate(`(async () => {
    const test = (${test});
    const args = ${JSON.stringify(args)};
    const deadline = performance.now() + ${timeout};
    for (;;) {
      const value = await test(...args);
      if (value) return value;
      if (performance.now() > deadline) throw new Error(${JSON.stringify('timed out: ' + String(test))});
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  })()`);
}

// Waits until the canvas shows a screen holding every one of `parts` (text: 25 rows), and the
// program sits in a long wait on it, so what is drawn is what the pupil would read.
export function waitForScreen(page, ...parts) {
  return until(page, (wanted) => {
    const shown = window.Module && Module.ptrevokPage && Module.ptrevokPage.shown;
    return !!shown && shown.settled && wanted.every((part) => shown.text.includes(part)) && shown;
  }, [parts]);
}
