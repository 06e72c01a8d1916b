// The page heard through Orca, as a blind pupil hears it: a private X server (Xvfb) with a window
// manager, a session bus with the accessibility bus on it, speech-dispatcher whose only output
// module writes what it is given to a file, Orca, and a headed Chromium. Keys are real X key
// events (xdotool), so they pass Orca first, as a keyboard's do; Orca is left in the mode it
// chooses and never told to change it. What Orca spoke is read from its debug log.
// Usage: node orca_test.mjs SITE_DIR [TRANSCRIPT_FILE]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { serveSite, until, waitForScreen, startSoundServer, takesConnections } from './harness.mjs';

const [site, transcriptFile] = process.argv.slice(2).map((p) => path.resolve(p));
let work = '';  // a case's own directory
const started = [];  // every process the test started, ended by their pid at the end

function start(command, args, env, name) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.log = '';
  child.stdout.on('data', (chunk) => { child.log += chunk; });
  child.stderr.on('data', (chunk) => { child.log += chunk; });
  child.name = name || command;
  started.push(child);
  return child;
}

// Waits until `ready()` gives something true, looking again every 50 ms; fails after `ms`,
// saying what was awaited and what `child` (a process that should have made it true) printed.
async function waitFor(what, ready, ms = 30000, child = null) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await ready();
    if (value) return value;
    if (child && child.exitCode !== null) throw new Error(`${child.name} ended (${child.exitCode}) before ${what}:\n${child.log}`);
    if (Date.now() > deadline) throw new Error(`no ${what} after ${ms / 1000} s${child ? ':\n' + child.log : ''}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A private X server on a free display; its number comes back on a pipe.
async function startX() {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  x.name = 'Xvfb';
  x.log = '';
  x.stderr.on('data', (chunk) => { x.log += chunk; });
  started.push(x);
  let number = '';
  x.stdio[3].on('data', (chunk) => { number += chunk; });
  await waitFor('display number from Xvfb', () => number.includes('\n'), 30000, x);
  return `:${number.trim()}`;
}

// A session bus of the test's own; the accessibility bus is started on it, as a desktop does.
async function startBuses(env) {
  const bus = start('dbus-daemon', ['--session', '--nofork', '--print-address=1',
    `--address=unix:path=${path.join(work, 'bus')}`], env, 'dbus-daemon');
  const address = await waitFor('session bus address', () => bus.log.match(/^unix:[^\n]*/m)?.[0], 30000, bus);
  const withBus = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
  const launcher = start('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], withBus, 'at-spi-bus-launcher');
  // The launcher answers on the session bus once the accessibility bus is up.
  await waitFor('accessibility bus', () => {
    try {
      return execFileSync('dbus-send', ['--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
        'org.a11y.Bus.GetAddress'], { env: withBus, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).includes('unix:');
    } catch {
      return false;
    }
  }, 30000, launcher);
  return withBus;
}

// speech-dispatcher with one output module, the generic one, whose "synthesiser" appends each
// message to a file: nothing needs a sound card, and what reached the speech server is kept.
// Its audio (for sound icons) goes to a null sink of the test's own sound server.
async function startSpeech(env, sound) {
  const conf = path.join(work, 'speechd');
  fs.mkdirSync(path.join(conf, 'modules'), { recursive: true });
  const captured = path.join(work, 'captured.txt');
  fs.writeFileSync(path.join(conf, 'speechd.conf'), [
    'AddModule "capture" "sd_generic" "capture.conf"', 'DefaultModule capture',
    'AudioOutputMethod "pulse"', `LogDir "${path.join(work, 'speechd-log')}"`, 'LogLevel 3', ''].join('\n'));
  fs.writeFileSync(path.join(conf, 'modules', 'capture.conf'), [
    `GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> ${captured}"`,
    'AddVoice "en" "MALE1" "capture"', 'DefaultVoice "capture"', ''].join('\n'));
  fs.mkdirSync(path.join(work, 'speechd-log'));
  const socket = path.join(work, 'speechd.sock');
  const withSpeech = { ...env, ...sound.env, SPEECHD_ADDRESS: `unix_socket:${socket}` };
  const server = start('speech-dispatcher', ['-s', '-t', '0', '-C', conf, '-c', 'unix_socket', '-S', socket,
    '-P', path.join(work, 'speechd.pid')], withSpeech, 'speech-dispatcher');
  await waitFor('speech-dispatcher socket', () => takesConnections(socket), 30000, server);
  return { env: withSpeech, captured };
}

// What Orca spoke, in order, from its debug output: one entry an utterance. Orca writes its
// debug file through a buffer that is emptied only when full, so the file it is given is a
// terminal (util-linux's `script` makes one), where each line is written as it ends.
let orcaLog = '';
function spoken() {
  // An entry starts with its time; an utterance's further lines are indented under it.
  const entries = orcaLog.replace(/\r\n/g, '\n').split(/\n(?=\d\d:\d\d:\d\d\.\d+ - )/);
  return entries.flatMap((entry) => {
    const found = entry.match(/^[\d:.]+ - SPEECH OUTPUT: '([\s\S]*)' ?(?:\{[^}]*\})?\s*$/);
    return found ? [found[1].replace(/\n {10,}/g, '\n')] : [];
  });
}

async function startOrca(env) {
  const prefs = path.join(work, 'orca-prefs');
  fs.mkdirSync(prefs);
  // No --replace: it would kill every Orca of this user, on every display.
  const orca = start('script', ['--quiet', '--flush', '--return', '--command',
    `exec orca -u '${prefs}' --debug-file /dev/tty`, '/dev/null'], env, 'orca');
  orca.stdout.on('data', (chunk) => { orcaLog += chunk; });
  await waitFor('Orca\'s first words', () => spoken().includes('Screen reader on.'), 60000, orca);
  orca.inner = childOf(orca.pid);  // Orca itself, under the terminal
  return orca;
}

// Keys typed on the X server's keyboard, one X key event each, to the window with the focus.
function typeKeys(env, ...keys) {
  for (const key of keys) execFileSync('xdotool', ['key', '--clearmodifiers', key], { env });
}
const kKeyNames = { Return: 'Enter', Down: 'ArrowDown', Up: 'ArrowUp', BackSpace: 'Backspace' };

// The utterances from index `from` on until one matches `pattern`; gives that one's index.
async function heard(from, pattern, ms = 30000) {
  return waitFor(`"${pattern.source}" spoken by Orca (after: ${JSON.stringify(spoken().slice(from))})`,
    () => {
      const at = spoken().findIndex((line, i) => i >= from && pattern.test(line));
      return at >= 0 ? { at } : null;
    }, ms).then((found) => found.at);
}

const kTranscript = [];
let pageState = '';  // what a failure says of the page
function childOf(pid) {
  try {
    return Number(execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split('\n')[0]);
  } catch {
    return 0;
  }
}

// Ends the case's processes, the last started first, each waited for (Orca takes a moment to
// shut down, and the next case's Orca would not start beside it); one that outlives its SIGTERM
// by 10 s is killed.
const exited = (child, ms) => new Promise((resolve) => {
  if (child.exitCode !== null || child.signalCode !== null) return resolve(true);
  const timer = setTimeout(() => resolve(false), ms);
  child.once('exit', () => {
    clearTimeout(timer);
    resolve(true);
  });
});
async function stop() {
  for (const child of started.splice(0).reverse()) {
    // Orca itself, not the terminal it runs under, which would leave it shutting down alone.
    const inner = child.inner || 0;
    const signal = (name) => {
      try {
        process.kill(inner || child.pid, name);
      } catch { /* already gone */ }
    };
    signal('SIGTERM');
    const gone = async () => (await exited(child, 10000)) && (!inner || await waitFor('Orca to end',
      () => !otherOrca().split('\n').includes(String(inner)), 10000).then(() => true, () => false));
    if (!await gone()) {
      signal('SIGKILL');
      if (inner) child.kill('SIGKILL');
      await gone();
    }
  }
}

// The stack for one case: X, the buses, a window manager, sound and speech, then the browser on
// the page (its start page, as from a desktop's launcher: the focus is in it). Orca starts first
// unless `orcaLater`, when it starts once the page is up, as when a pupil turns it on then.
async function withStack(orcaLater, run) {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-orca-'));
  orcaLog = '';
  const display = await startX();
  const base = {
    ...process.env, DISPLAY: display, HOME: path.join(work, 'home'), XDG_RUNTIME_DIR: path.join(work, 'run'),
    XDG_CONFIG_HOME: path.join(work, 'config'), XDG_DATA_HOME: path.join(work, 'data'),
    XDG_CACHE_HOME: path.join(work, 'cache'), LANG: 'C.UTF-8',
  };
  delete base.DBUS_SESSION_BUS_ADDRESS;
  for (const dir of ['home', 'run', 'config', 'data', 'cache']) fs.mkdirSync(path.join(work, dir), { mode: 0o700 });
  const withBus = await startBuses(base);
  start('openbox', ['--sm-disable'], withBus, 'openbox');
  const sound = await startSoundServer();
  const speech = await startSpeech(withBus, sound);
  if (!orcaLater) await startOrca(speech.env);
  const { server, url, missing } = await serveSite(site, [], { 'keys-seen.js': `(${recordPage})();` });
  const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-gpu', '--force-renderer-accessibility', '--password-store=basic',
    `--user-data-dir=${path.join(work, 'chromium')}`, '--window-position=0,0', '--window-size=1280,900',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(`${url}?inject=keys-seen.js`);
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: false, args, env: withBus, defaultViewport: null,
  });
  try {
    const page = await waitFor('the page', async () => (await browser.pages()).find((p) => p.url().startsWith(url)));
    await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
    if (orcaLater) await startOrca(speech.env);
    try {
      await run(page, { ...withBus, captured: speech.captured });
    } catch (error) {
      pageState = await page.evaluate(() => JSON.stringify({
        said: Module.ptrevokPage.said.slice(-4), shown: Module.ptrevokPage.shown.text.split('\n')
          .map((line) => line.trim()).filter(Boolean).join(' | '),
        settled: Module.ptrevokPage.shown.settled, ended: Module.ptrevokPage.ended,
      })).catch((why) => String(why));
      throw error;
    }
    assert.deepEqual(missing, [], 'requests answered 404');
  } finally {
    await browser.close().catch(() => {});
    server.close();
    sound.stop();
  }
}

// Run in the page before its own scripts: every key the page was given (trusted events only),
// and the text of every paragraph its live region took, in order.
function recordPage() {
  window.ptrevokKeysSeen = [];
  window.ptrevokAnnounced = [];
  addEventListener('keydown', (event) => {
    if (event.isTrusted) window.ptrevokKeysSeen.push(event.key);
  }, true);
  addEventListener('DOMContentLoaded', () => {
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) window.ptrevokAnnounced.push(node.innerText);
      }
    }).observe(document.getElementById('spoken'), { childList: true });
  });
}

// A pupil who listens: each key typed once what it answers was heard whole. Every key is
// checked to have reached the page, in order.
function pupil(page, env) {
  const sent = [];
  let from = 0;
  let capturedFrom = 0;
  const flat = (text) => text.replace(/\s+/g, ' ').trim();
  const captured = () => (env.captured && fs.existsSync(env.captured) ? flat(fs.readFileSync(env.captured, 'utf8')) : '');
  return {
    // Heard whole: Orca spoke it, and speech-dispatcher's output was given all of it (a key typed
    // sooner would cut it off, as a pupil's would).
    async hear(pattern) {
      const at = await heard(from, pattern);
      from = at + 1;
      const words = flat(spoken()[at]);
      if (env.captured) {
        const found = await waitFor(`speech-dispatcher's output to be given "${words}"`, () => {
          const i = captured().indexOf(words, capturedFrom);
          return i >= 0 ? { i } : null;
        });
        capturedFrom = found.i + words.length;
      }
      return spoken()[at];
    },
    async type(...keys) {
      typeKeys(env, ...keys);
      sent.push(...keys.map((key) => kKeyNames[key] || key));
      // The key's own event in the page, before the next one is typed.
      await until(page, (count) => window.ptrevokKeysSeen.length >= count, [sent.length]);
    },
    async keysReached() {
      assert.deepEqual(await page.evaluate(() => window.ptrevokKeysSeen), sent, 'a key did not reach the page');
    },
  };
}

// Orca's words from the page's first screen on, with its echo of typed keys ("y ") left out.
const announcements = (all) => all.slice(all.findIndex((line) => line.includes('Dovrin-Sute Presents')))
  .filter((line) => !/^\S+ $/.test(line));

const kMenu = 'Pila Trevok\nAddition\nSubtraction\nMultiplication\nDivision\nToggle Sound\nEnd Program\n';
const kColumns = 'Type the answer from the right: units first, then tens, then hundreds; Enter ends an answer of fewer than three digits.';

// The answer to a problem as it is said: "What is 17 times 8?" is 136.
function solve(sentence) {
  const [, a, sign, b] = sentence.match(/What is (\d+) (plus|minus|times|divided by) (\d+)\?/);
  return { plus: (x, y) => x + y, minus: (x, y) => x - y, times: (x, y) => x * y,
    'divided by': (x, y) => x / y }[sign](Number(a), Number(b));
}

// Digits of a column answer: units first, Enter unless three digits ended it.
const columnKeys = (answer) => [...[...String(answer)].reverse(), ...(String(answer).length < 3 ? ['Return'] : [])];

// A whole session, Orca running before the browser: the instructions, the menu and its light
// bar, two problems (one wrong try), the results, the quit question, the end.
async function wholeSession(page, env) {
  const you = pupil(page, env);
  await you.hear(/^WOULD YOU LIKE INSTRUCTIONS Y or N\?$/);
  await you.type('y', 'Return');
  await you.hear(/^\*\*\* INSTRUCTIONS \*\*\*\n[\s\S]*\nPRESS THE ENTER KEY FOR THE MAIN MENU\.$/);
  await you.type('Return');
  await you.hear(new RegExp(`^${kMenu}Light bar on Addition\\.$`));
  await you.type('Down');
  await you.hear(/^Light bar on Subtraction\.$/);
  await you.type('Up');
  await you.hear(/^Light bar on Addition\.$/);
  await you.type('Return');
  await you.hear(/^HOW MANY PROBLEMS DO YOU WANT TO DO\?$/);
  await you.type('2', 'Return');
  let problem = await you.hear(/What is \d+ plus \d+\?/);
  assert.match(problem, new RegExp(`^PROBLEM # 1\\nWhat is \\d+ plus \\d+\\?\\n${kColumns.replace(/[.;:]/g, '\\$&')}$`));
  await you.type(...columnKeys(0));
  await you.hear(/^0\nSorry, You were wrong!$/);
  problem = await you.hear(/^PROBLEM # 1\nWhat is \d+ plus \d+\?$/);
  const sum = solve(problem);
  await you.type(...columnKeys(sum));
  await you.hear(new RegExp(`^${sum}\\nYou are Correct!$`));
  problem = await you.hear(/^PROBLEM # 2\nWhat is \d+ plus \d+\?$/);
  await you.type(...columnKeys(solve(problem)));
  await you.hear(/Correct/);
  await you.hear(/^DO YOU WANT TO PRACTICE AGAIN\?$/);
  await you.type('n', 'Return');
  await you.hear(new RegExp('^RESULTS\\nPROBLEM TYPE; CORRECT ANSWERS: 1st TRY, 2nd TRY, 3rd TRY; WRONG ANSWERS\\.\\n' +
    'ADDITION: 1st TRY 1, 2nd TRY 1, 3rd TRY 0, WRONG ANSWERS 0\\.\\n' +
    'SUBTRACTION: 1st TRY 0, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0\\.\\n' +
    'MULTIPLICATION: 1st TRY 0, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0\\.\\n' +
    'DIVISION: 1st TRY 0, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0\\.\\n' +
    'Press the Enter or Return key\\.$'));
  await you.type('Return');
  await you.hear(/^Are you sure you want to quit\?\nY for yes or N for no$/);
  await you.type('y');
  await you.hear(/The program has ended\. Press a key to start again\.$/);
  await you.keysReached();
  // Every screen reached Orca once, whole and in its order, and Orca said nothing else of the
  // page: no browse-mode navigation took a key.
  const announced = await page.evaluate(() => window.ptrevokAnnounced);
  assert.deepEqual(announcements(spoken()), announced);
  assert.ok(!spoken().includes('Browse mode'), 'Orca went to browse mode');
  // And speech-dispatcher's output module was given each of them, in the same order.
  // (Its generic module is handed a message a sentence at a time, each on lines of its own.)
  const flat = (text) => text.replace(/\s+/g, ' ').trim();
  const captured = flat(fs.readFileSync(env.captured, 'utf8'));
  let at = 0;
  for (const words of announced.map(flat)) {
    const found = captured.indexOf(words, at);
    assert.ok(found >= 0, `speech-dispatcher was not given, after what came before: ${words}`);
    at = found + words.length;
  }
  kTranscript.push(...spoken());
}

// Orca turned on while the page is open: the screen has the focus, and Orca hands keys on.
async function orcaTurnedOnLater(page, env) {
  const you = pupil(page, env);
  await you.type('n', 'Return');
  await you.hear(new RegExp(`^${kMenu}Light bar on Addition\\.$`));
  await you.type('Down');
  await you.hear(/^Light bar on Subtraction\.$/);
  await you.type('Return');
  await you.hear(/^HOW MANY PROBLEMS DO YOU WANT TO DO\?$/);
  await you.keysReached();
  assert.ok(!spoken().includes('Browse mode'), 'Orca went to browse mode');
}

const cases = [
  ['a whole session heard through Orca, by real keys, Orca never told to change its mode', false, wholeSession],
  ['Orca turned on with the page open: keys reach the program, the menu is heard', true, orcaTurnedOnLater],
];

// Orca refuses to start beside another Orca of the same user (scripts/orca_test.sh runs one of
// these tests at a time on the machine); a user's own Orca leaves these cases skipped, by name.
function otherOrca() {
  try {
    return execFileSync('pgrep', ['-u', String(process.getuid()), '-x', 'orca'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

let failures = 0;
for (const [name, orcaLater, run] of cases) {
  // PTREVOK_CASES=word runs only the cases whose names hold it.
  if (!name.includes(process.env.PTREVOK_CASES || '')) continue;
  const running = otherOrca();
  if (running) {
    console.log(`skipped (another Orca of this user runs, pid ${running.split('\n').join(', ')}): ${name}`);
    continue;
  }
  const began = Date.now();
  try {
    await withStack(orcaLater, run);
    console.log(`ok: ${name} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failures++;
    console.error(`FAILED: ${name}\n`, error);
    console.error('The page when it failed:', pageState);
  } finally {
    await stop();
    if (process.env.PTREVOK_KEEP) fs.writeFileSync(path.join(work, 'orca.log'), orcaLog);
    else fs.rmSync(work, { recursive: true, force: true });
  }
}
if (transcriptFile) fs.writeFileSync(transcriptFile, kTranscript.join('\n') + '\n');
process.exit(failures > 0 ? 1 : 0);
