// What the browser test and the browser benchmarks share: the page served from build-web/site on
// a free port of 127.0.0.1, a browser started headless with a fresh profile (Debian's Chromium,
// Firefox ESR over WebDriver BiDi, or WebKitGTK: PTREVOK_ENGINE picks), a sound server with a
// null output so the engines' audio clocks really run, and waits on conditions in the page. The
// page's Content-Security-Policy allows no eval, so a condition is compiled with the script that
// waits for it, never from a string inside the page.
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { launchWebKit } from './webkit.mjs';
import { listenInRange } from './ranges.mjs';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// Where the driver passes on no console messages, every page served runs this first: it keeps
// the page's console errors and warnings and its uncaught errors in `ptrevokConsole`.
const kConsoleRecorder = `(() => {
  const kept = window.ptrevokConsole = [];
  for (const level of ['error', 'warn']) {
    const real = console[level];
    console[level] = function (...args) {
      kept.push('console ' + level + ': ' + args.map(String).join(' '));
      return real.apply(this, args);
    };
  }
  addEventListener('error', (event) => { if (event instanceof ErrorEvent) kept.push('page error: ' + event.message); });
  addEventListener('unhandledrejection', (event) => kept.push('page error: ' + String(event.reason)));
})();`;

// Serves the site at the server's root and, as copies of the page would stand on a school's
// server, under each of `folders` too. Every request that found nothing is listed in `missing`.
// `scripts` are the test's own, by name: a page asked for with `?inject=NAME` runs that one
// before the page's scripts, in every engine alike, and reads the query from its own address.
export function serveSite(site, folders = [], scripts = {}) {
  scripts = { ...scripts, 'ptrevok-console.js': kConsoleRecorder };
  const missing = [];
  const server = http.createServer((request, response) => {
    const address = new URL(request.url, 'http://x');
    let name = address.pathname;
    const own = path.basename(name);
    if (Object.hasOwn(scripts, own)) {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      response.end(scripts[own]);
      return;
    }
    const inject = address.searchParams.get('inject');
    const folder = folders.find((f) => name.startsWith(f));
    if (folder) name = name.slice(folder.length - 1);
    const file = path.join(site, name.endsWith('/') ? name + 'index.html' : path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      missing.push(request.url);
      response.writeHead(404);
      response.end();
      return;
    }
    const type = { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' };
    const injected = [];
    if (lacks('console')) injected.push('ptrevok-console.js');
    if (inject && Object.hasOwn(scripts, inject)) injected.push(`${inject}${address.search}`);
    if (injected.length > 0 && file.endsWith('.html')) {
      response.writeHead(200, type);
      const tags = injected.map((src) => `<script src="${src}"></script>\n`).join('');
      response.end(fs.readFileSync(file, 'utf8').replace('<script src="ptrevok.js">', tags + '<script src="ptrevok.js">'));
      return;
    }
    // A request for a file that has not changed since the copy it names is answered with a 304,
    // as the usual servers do (by a tag here; ./run web's server by the date).
    const { size, mtimeMs } = fs.statSync(file);
    const tag = `"${size}-${mtimeMs}"`;
    if (request.headers['if-none-match'] === tag) {
      response.writeHead(304, { ETag: tag });
      response.end();
      return;
    }
    response.writeHead(200, { ...type, ETag: tag });
    fs.createReadStream(file).pipe(response);
  });
  return listenInRange(server).then((port) => ({ server, url: `http://127.0.0.1:${port}/`, missing }));
}

function commandPath(variable, names) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    if (fs.existsSync(`/usr/bin/${name}`)) return `/usr/bin/${name}`;
  }
  return execFileSync('sh', ['-c', `command -v ${names[0]}`], { encoding: 'utf8' }).trim();
}

// True once the socket at `file` takes a connection. Its file is there from the bind, a moment
// before the listen: a client that came in between would be refused.
export function takesConnections(file) {
  return new Promise((resolve) => {
    const probe = net.connect(file);
    probe.once('connect', () => { probe.destroy(); resolve(true); });
    probe.once('error', () => resolve(false));
  });
}

// A PulseAudio server of the test's own, in a fresh directory, with one null output and no
// other client: every engine plays into it, so their audio clocks run as on a school's
// computer. `stop()` ends it, by its pid.
export async function startSoundServer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-pulse-'));
  const socket = path.join(dir, 'native');
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: path.join(dir, 'run') };
  const server = spawn(commandPath('PTREVOK_PULSEAUDIO', ['pulseaudio']), [
    '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=false', '--log-target=stderr',
    '-L', 'module-null-sink sink_name=silent', '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
  ], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  for (let tries = 0; !(await takesConnections(socket)); tries++) {
    if (tries > 200 || server.exitCode !== null) throw new Error('the sound server did not start:\n' + log);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  return {
    env: { PULSE_SERVER: `unix:${socket}` },
    stop() {
      if (server.exitCode === null) server.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The engine the tests drive, and what its driver cannot do: such checks are skipped, by name.
export const engine = process.env.PTREVOK_ENGINE || 'chromium';
const kLacks = {
  chromium: [],
  // WebDriver BiDi here has no touch emulation, no network switch and no raw key events, and its
  // keys never reach the browser's own controls (headless Firefox keeps them, past a page's last
  // control).
  firefox: ['touch', 'offline', 'raw keys', 'devtools', 'browser controls'],
  // Plain WebDriver: no touch, no network switch, no raw keys, no scripts before a page's own,
  // no console messages, one page at a time; a file's address after other sessions can hang it.
  // Its session keeps no HTTP cache that a service worker's fetches could be answered from.
  webkit: ['touch', 'offline', 'raw keys', 'tabs', 'storage faults', 'files', 'console', 'devtools', 'http cache'],
};
export const lacks = (feature) => (kLacks[engine] || []).includes(feature);

// Keys by the names the DevTools protocol knows that WebDriver BiDi's keyboard does not.
function withKeyNames(browser) {
  const kNames = { Space: ' ' };
  const adapt = (page) => {
    const keyboard = page.keyboard;
    for (const method of ['press', 'down', 'up']) {
      const real = keyboard[method].bind(keyboard);
      keyboard[method] = (key, ...rest) => real(kNames[key] || key, ...rest);
    }
    return page;
  };
  const adaptContext = (context) => {
    const newPage = context.newPage.bind(context);
    context.newPage = async (...args) => adapt(await newPage(...args));
    return context;
  };
  const createBrowserContext = browser.createBrowserContext.bind(browser);
  browser.createBrowserContext = async (...args) => adaptContext(await createBrowserContext(...args));
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...args) => adapt(await newPage(...args));
  return browser;
}

// A browser with a profile of its own; `profile` may be passed to keep storage across launches.
// `env` adds to the browser's environment (the sound server's address).
export async function launch(profile, env = {}) {
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), `ptrevok-${engine}-`));
  const environment = { ...process.env, ...env };
  if (engine === 'webkit') return { browser: await launchWebKit(environment), userDataDir };
  if (engine === 'firefox') {
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: commandPath('PTREVOK_FIREFOX', ['firefox-esr', 'firefox']),
      headless: true, userDataDir, env: environment, defaultViewport: { width: 1024, height: 860 },
      // A case's longest wait is 20 s in the page: a command unanswered for a minute has stalled.
      protocolTimeout: 60000,
      extraPrefsFirefox: {
        // The strictest rule for sound: Web Audio too waits for a gesture.
        'media.autoplay.default': 1, 'media.autoplay.block-webaudio': true,
        'media.autoplay.blocking_policy': 1,
      },
    });
    return { browser: withKeyNames(browser), userDataDir };
  }
  const args = ['--headless=new', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${userDataDir}`,
    // Pages driven side by side each run as if in front.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: commandPath('PTREVOK_CHROMIUM', ['chromium']), headless: true, args, env: environment,
    // puppeteer mutes the browser by default, and nothing would reach the sound server.
    ignoreDefaultArgs: ['--mute-audio'],
    defaultViewport: { width: 1024, height: 860 },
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
      if (performance.now() > deadline) throw new Error(${JSON.stringify('timed out: ' + String(test) + ' with ' + JSON.stringify(args))});
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  })()`);
}

// Waits until the canvas shows a screen holding every one of `parts` (text: 25 rows), and the
// program sits in a long wait on it, so what is drawn is what the pupil would read.
// A wait that fails says first what it wanted and what the screen showed.
export async function waitForScreen(page, ...parts) {
  try {
    return await until(page, (wanted) => {
      const shown = window.Module && Module.ptrevokPage && Module.ptrevokPage.shown;
      return !!shown && shown.settled && wanted.every((part) => shown.text.includes(part)) && shown;
    }, [parts]);
  } catch (error) {
    // A driver that stopped answering would leave this question unanswered too.
    if (error.name === 'ProtocolError') throw error;
    const now = await page.evaluate(() => window.Module && Module.ptrevokPage && Module.ptrevokPage.shown).catch(() => null);
    const text = now ? now.text.split('\n').map((line) => line.trim()).filter(Boolean).join(' | ') : 'nothing';
    throw new Error(`no screen with ${JSON.stringify(parts)}; shown${now && !now.settled ? ' (not settled)' : ''}: ${text}`, { cause: error });
  }
}
