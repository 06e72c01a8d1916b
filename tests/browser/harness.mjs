// What the browser test and the browser benchmarks share: the page served from build-web/site on
// a free port of 127.0.0.1, Debian's Chromium started headless with a fresh profile, and waits
// on what the canvas shows.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export function serveSite(site) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname;
    const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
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

// Waits until the canvas shows a screen for which `predicate(text)` holds (text: 25 rows), and
// the program sits in a long wait on it, so what is drawn is what the pupil would read.
export async function waitForScreen(page, predicateSource, timeout = 20000) {
  await page.waitForFunction(
    (source) => {
      const shown = window.Module && Module.ptrevokPage && Module.ptrevokPage.shown;
      return !!shown && shown.settled && new Function('text', `return (${source});`)(shown.text);
    },
    { timeout, polling: 50 },
    predicateSource);
  return page.evaluate(() => Module.ptrevokPage.shown);
}
