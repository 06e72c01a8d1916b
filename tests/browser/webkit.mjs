// The driver seam for WebKitGTK: WebKitWebDriver drives MiniBrowser under an Xvfb display of its
// own, over plain WebDriver, behind the few calls of puppeteer's Browser and Page that the
// page's test makes. Each page is a browser session of its own (its own storage), one at a time.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { spawn } from 'node:child_process';
import { displayChoices, listenInRange } from './ranges.mjs';

const kMiniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/libexec/webkit2gtk-4.1/MiniBrowser'];
// WebDriver's codes for the keys the test presses by name.
const kKeys = {
  Enter: '\uE007', Backspace: '\uE003', Tab: '\uE004', Escape: '\uE00C', Space: ' ', Control: '\uE009',
  Shift: '\uE008', Alt: '\uE00A', ArrowUp: '\uE013', ArrowDown: '\uE015', ArrowLeft: '\uE012',
  ArrowRight: '\uE014', Home: '\uE011', End: '\uE010', Insert: '\uE016', Delete: '\uE017',
};

const freePort = async () => {
  const probe = net.createServer();
  const port = await listenInRange(probe);
  return new Promise((resolve) => probe.close(() => resolve(port)));
};

async function started(what, ready, child, log) {
  for (let tries = 0; !(await ready()); tries++) {
    if (tries > 200 || child.exitCode !== null) throw new Error(`${what} did not start:\n${log()}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

class Keyboard {
  constructor(page) { this.page = page; }
  async send(actions) {
    await this.page.command('POST', 'actions', { actions: [{ type: 'key', id: 'keys', actions }] });
  }
  down(key) { return this.send([{ type: 'keyDown', value: kKeys[key] || key }]); }
  up(key) { return this.send([{ type: 'keyUp', value: kKeys[key] || key }]); }
  press(key) {
    const value = kKeys[key] || key;
    return this.send([{ type: 'keyDown', value }, { type: 'keyUp', value }]);
  }
  type(text) {
    return this.send([...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]));
  }
}

class WebKitPage {
  constructor(browser, context, session) {
    this.browser = browser;
    this.context = context;
    this.session = session;
    this.keyboard = new Keyboard(this);
    this.address = 'about:blank';
    this.onLoad = [];
  }
  async command(method, what, body) {
    const response = await fetch(`${this.browser.driver}/session/${this.session}/${what}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body ? JSON.stringify(body) : undefined,
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${what}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  }
  on() { /* plain WebDriver passes on no console messages */ }
  // Plain WebDriver runs nothing before a page's own scripts: these run as each page has loaded.
  evaluateOnNewDocument(code, ...args) { this.onLoad.push([code, args]); }
  async loaded() {
    for (const [code, args] of this.onLoad) await this.evaluate(code, ...args);
  }
  get problems() { return this.browser.problems; }
  set problems(list) { this.browser.problems = list; }
  async emulate({ viewport }) {
    await this.command('POST', 'window/rect', { width: viewport.width, height: viewport.height });
  }
  async goto(url) {
    this.address = url;
    await this.command('POST', 'url', { url });
    await this.loaded();
  }
  async reload() {
    await this.command('POST', 'refresh', {});
    await this.loaded();
  }
  url() { return this.address; }
  async title() { return this.command('GET', 'title'); }
  bringToFront() {}
  browserContext() { return this.context; }
  // A function with its arguments, or an expression, run in the page; a promise is awaited.
  evaluate(code, ...args) {
    const script = typeof code === 'function' ? `return (${code}).apply(null, arguments)` : `return ${code}`;
    return this.command('POST', 'execute/sync', { script, args });
  }
  async $eval(selector, code, ...args) {
    return this.evaluate(`(${code})(document.querySelector(${JSON.stringify(selector)}), ...${JSON.stringify(args)})`);
  }
  async $$eval(selector, code, ...args) {
    return this.evaluate(`(${code})([...document.querySelectorAll(${JSON.stringify(selector)})], ...${JSON.stringify(args)})`);
  }
  async focus(selector) {
    await this.evaluate(`document.querySelector(${JSON.stringify(selector)}).focus()`);
  }
  async click(selector) {
    const found = await this.command('POST', 'element', { using: 'css selector', value: selector });
    await this.command('POST', `element/${Object.values(found)[0]}/click`, {});
  }
  async close() {
    await this.command('DELETE', '');
  }
}

class WebKitContext {
  constructor(browser) { this.browser = browser; this.pages = []; }
  async newPage() {
    const session = await this.browser.newSession();
    const page = new WebKitPage(this.browser, this, session);
    this.pages.push(page);
    return page;
  }
  async close() {
    for (const page of this.pages) await page.close().catch(() => {});
    this.pages = [];
  }
}

class WebKitBrowser {
  constructor(driver, children, dir) {
    this.driver = driver;
    this.children = children;
    this.dir = dir;
    this.problems = [];
  }
  async newSession() {
    const answer = await fetch(`${this.driver}/session`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {
          binary: kMiniBrowser.find((file) => fs.existsSync(file)),
          // Safari's rule: media plays only from a gesture.
          args: ['--automation', '--media-playback-requires-user-gesture=true'],
        },
      } } }),
    }).then((response) => response.json());
    if (!answer.value.sessionId) throw new Error('no WebKit session: ' + JSON.stringify(answer.value));
    return answer.value.sessionId;
  }
  async createBrowserContext() { return new WebKitContext(this); }
  async newPage() { return (await this.createBrowserContext()).newPage(); }
  async userAgent() { return ''; }
  async close() {
    for (const child of this.children.reverse()) if (child.exitCode === null) child.kill('SIGTERM');
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

// Xvfb on a display of its own (the first of the test's range that is free), added to
// `children`; the display's number.
async function startXvfb(children) {
  const choices = displayChoices();
  for (const [index, choice] of choices.entries()) {
    let xlog = '';
    const xvfb = spawn('Xvfb', [...choice, '-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(xvfb);
    let display = '';
    xvfb.stdout.on('data', (chunk) => { display += chunk; });
    xvfb.stderr.on('data', (chunk) => { xlog += chunk; });
    try {
      await started('Xvfb', () => display.includes('\n'), xvfb, () => xlog);
      return display;
    } catch (error) {
      if (index === choices.length - 1) throw error;  // a number taken: the next one
    }
  }
}

// Xvfb on a display of its own, and WebKitWebDriver on a free port, both ended by close().
export async function launchWebKit(env) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-webkit-'));
  const children = [];
  const display = await startXvfb(children);
  const port = await freePort();
  let output = '';
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...env, DISPLAY: `:${display.trim()}`, HOME: dir, XDG_RUNTIME_DIR: dir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  children.push(driver);
  const browser = new WebKitBrowser(`http://127.0.0.1:${port}`, children, dir);
  const collect = (chunk) => { output += chunk; };
  driver.stdout.on('data', collect);
  driver.stderr.on('data', collect);
  await started('WebKitWebDriver', () => fetch(`${browser.driver}/status`).then((r) => r.ok, () => false),
    driver, () => output);
  return browser;
}
