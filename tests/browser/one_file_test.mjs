// The page as one file, ptrevok.html, opened from disk as a teacher hands it out: two copies in
// two read-only folders, no server, and (where the driver can switch it) no network. In the
// engine PTREVOK_ENGINE names: its policy allows exactly its own script and style; a whole
// session from the title to the end line and a fresh run, with sound from the first key; nothing
// asked of anything outside the file; the teacher's setting kept per copy where the engine keeps
// storage for files, and said not to be kept where it does not.
// Usage: node one_file_test.mjs ONE_FILE
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, until, waitForScreen, startSoundServer, engine, lacks } from './harness.mjs';
import { drive } from '../../bench/page_drive.mjs';

const oneFile = path.resolve(process.argv[2]);

// What the file's policy allows, against what the file holds: each inline script and style by
// its hash, no unsafe-inline or unsafe-eval, and nothing else from anywhere.
function checkPolicy(html) {
  const policy = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)[1];
  const directives = Object.fromEntries(policy.split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...values]) => [name, values]));
  const hashOf = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => hashOf(m[1]));
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => hashOf(m[1]));
  assert.deepEqual(directives['default-src'], ["'none'"]);
  assert.deepEqual(directives['script-src'], [...scripts, "'wasm-unsafe-eval'"]);
  assert.deepEqual(directives['style-src'], styles);
  assert.deepEqual(directives['img-src'], ['data:']);
  assert.ok(!policy.includes("'unsafe-inline'") && !policy.includes("'unsafe-eval'"), policy);
  // The one data block is the program; every other script is inline and counted above.
  assert.equal([...html.matchAll(/<script[^>]*>/g)].length, scripts.length + 1);
  assert.deepEqual(html.match(/(?:src|href)="(?!data:)[^"]*"/g), null, 'the file asks for another file');
}

// Two copies in two folders, each folder read-only as on a share; removed again by `done`.
function copies() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-one-file-'));
  const files = ['class 1', 'class 2'].map((name) => {
    fs.mkdirSync(path.join(dir, name));
    const file = path.join(dir, name, 'ptrevok.html');
    fs.copyFileSync(oneFile, file);
    fs.chmodSync(file, 0o444);
    fs.chmodSync(path.join(dir, name), 0o555);
    return file;
  });
  const done = () => {
    for (const file of files) fs.chmodSync(path.dirname(file), 0o755);
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return { urls: files.map((file) => new URL('file://' + file).href), done };
}

// From the title to the end line and a key that starts the next run: the sound turned on, one
// problem answered right, whose tune sounds, since the first key allowed sound.
async function session(page) {
  const pupil = drive(page);
  await pupil.toMenu();
  await pupil.setSound(true);
  await pupil.startMultiplication(1);
  await pupil.answer(1);
  await until(page, () => Module.ptrevokPage.tones.some((tone) => 'sounded' in tone));
  assert.ok(await page.evaluate(() => Module.ptrevokPage.tones.some((tone) => tone.sounded)),
            'no tone sounded after the first key');
  await waitForScreen(page, 'PRACTICE AGAIN');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'RESULTS', 'Press the <Enter/Return> key');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'want to quit');
  await page.keyboard.type('y');
  await until(page, () => Module.ptrevokPage.ended, [], 20000);
  await page.keyboard.press('Space');
  await waitForScreen(page, 'Dovrin-Sute Presents');
  assert.equal(await page.evaluate(() => Module.ptrevokPage.runs), 2);
}

const now = (page) => page.$eval('#now', (line) => line.textContent.split('.')[0]);

// Chromium at times loses what a document of a page opened from disk wrote to local storage,
// whatever the page: a bare file of one inline script shows it too, 1 run in 3 or 4 on a busy
// machine. A later document, reloaded or not, then finds none of it, the page's own default line
// included. A key of the test's, written beside the choice, tells that loss from the page's:
// where it is gone as well, the engine lost the storage, and the page is not asked to have kept
// the choice.
const kWitness = 'one file test witness';
const witnessed = (page) => page.evaluate((key) => localStorage.getItem(key) !== null, kWitness);

// Whether the choice held across `what`; false (said) where the engine lost the storage itself.
async function choiceKept(page, what) {
  const shown = await now(page);
  if (shown !== 'Now: Typed answers' && !await witnessed(page)) {
    console.log(`${engine} lost the local storage of a page opened from disk across ${what}; ` +
                'the page\'s choice is not asked of it');
    return false;
  }
  assert.equal(shown, 'Now: Typed answers', `the choice was not kept across ${what}`);
  return true;
}

// The teacher's choice in the first copy holds there after a reload and leaves the second copy
// at the default; where the engine keeps nothing for files, the page says so.
async function settingPerCopy(page, [first, second]) {
  await page.click('#teachers summary');
  await page.click('[data-entry-style="1"]');
  assert.equal(await now(page), 'Now: Typed answers');
  const kept = await page.$eval('#kept', (line) => line.textContent);
  if (/cannot keep/.test(kept)) {
    console.log(`${engine} keeps no storage for a page opened from disk; the page says: ${kept}`);
    return;
  }
  await page.evaluate((key) => localStorage.setItem(key, 'kept'), kWitness);
  await page.reload();
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  const reloaded = await choiceKept(page, 'a reload');
  await page.goto(second);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  assert.equal(await now(page), 'Now: Digit by digit', 'the second copy took the first one\'s choice');
  if (!reloaded) return;
  await page.goto(first);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await choiceKept(page, 'a visit to the other copy');
}

async function fromDisk() {
  checkPolicy(fs.readFileSync(oneFile, 'utf8'));
  const { urls, done } = copies();
  const sound = await startSoundServer();
  let launched;
  try {
    launched = await launch(undefined, sound.env);
    const context = await launched.browser.createBrowserContext();
    const page = await context.newPage();
    const problems = [];
    const asked = [];
    page.on('pageerror', (error) => problems.push('page error: ' + error.message));
    page.on('console', (message) => {
      if (['error', 'warn', 'warning'].includes(message.type())) problems.push(`console ${message.type()}: ${message.text()}`);
    });
    if (!lacks('offline')) {
      await page.setOfflineMode(true);
      page.on('request', (request) => { if (!urls.includes(request.url())) asked.push(request.url()); });
    }
    // (Plain WebDriver runs this only once the page has loaded.)
    await page.evaluateOnNewDocument(() => {
      window.ptrevokViolations = [];
      document.addEventListener('securitypolicyviolation', (event) => window.ptrevokViolations.push(event.violatedDirective));
    });
    await page.goto(urls[0]);
    await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
    assert.equal(await page.$eval('#served', (line) => line.hidden), true);
    await session(page);
    await settingPerCopy(page, urls);
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name)), []);
    assert.deepEqual(await page.evaluate(() => window.ptrevokViolations), []);
    if (lacks('console')) problems.push(...await page.evaluate(() => window.ptrevokConsole || []));
    assert.deepEqual(asked, [], 'requests made');
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    if (launched) {
      await launched.browser.close().catch(() => {});
      fs.rmSync(launched.userDataDir, { recursive: true, force: true });
    }
    sound.stop();
    done();
  }
}

const started = Date.now();
try {
  await fromDisk();
  console.log(`ok: the one file from disk in ${engine} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
} catch (error) {
  console.error(`FAILED: the one file from disk in ${engine}`);
  console.error(error);
  process.exit(1);
}
